#include "graphics/graphics_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/text_console.h"
#include "host/script/script_host.h"
#include "input/mouse.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/program_state.h"

static void PrintTo(const ScreenMetricsRecord& metrics, std::ostream* out) {
  *out << metrics.MaxX << " x " << metrics.MaxY;
}

namespace {

using pc_test::PrintTo;

// What StartGraphics left on the machine, read before the machine goes.
struct StartOutcome {
  bool Returned = false;
  bool TextScreenUntouched = false;
  bool OnShow = false;
  int16_t OpenDriver = 0;
  int16_t OpenMode = -1;
};
StartOutcome Outcome;

// First proposals other than the detected ones, so that a fallback to the detected values shows.
std::optional<int16_t> ProposedDriver, ProposedMode;

std::vector<uint8_t> TextCells() {
  const uint8_t* cells = pc::TextMemory(pc::ActiveMachine->Video.TextSegment());
  return {cells, cells + pc::TextColumns * pc::TextRows * 2};
}

// The start-up as far as graphics: start values, the mouse, the detected driver and mode as the
// first proposal, the text screen as the range menu leaves it, then StartGraphics.
void StartAfterStartUp() {
  ResetProgramState();
  ResetGraphicsStart();
  MouseReset();
  pc::DetectGraph(GraphDriver, GraphMode);
  if (ProposedDriver) GraphDriver = *ProposedDriver;
  if (ProposedMode) GraphMode = *ProposedMode;
  WriteText("The practice range is chosen.");
  const std::vector<uint8_t> before = TextCells();
  const uint8_t column = CursorColumn(), row = CursorRow();

  StartGraphics();

  const pc::GraphicsLibrary& graphics = pc::ActiveMachine->Graphics;
  Outcome = {.Returned = true,
             .TextScreenUntouched = TextCells() == before && CursorColumn() == column && CursorRow() == row,
             .OnShow = graphics.OnShow(),
             .OpenDriver = graphics.OpenDriver(),
             .OpenMode = graphics.OpenMode() ? graphics.OpenMode()->Number : int16_t{-1}};
}

host::ScriptRun RunStart(const std::string& script, pc::Adapter display, std::vector<std::string> words = {}) {
  Outcome = {};
  host::HostOptions options;
  options.Display = display;
  options.ProgramWords = std::move(words);
  return host::RunScript(script, &StartAfterStartUp, options);
}

class GraphicsStart : public testing::Test {
 protected:
  GraphicsStart() { ProposedDriver = ProposedMode = std::nullopt; }
  ~GraphicsStart() override { ProposedDriver = ProposedMode = std::nullopt; }

  // A script line that dumps the text screen into the test's folder.
  std::string Dump(const char* name) const { return "dump-text " + (Folder.Path / name).string() + "\n"; }
  std::string Dumped(const char* name) const { return pc_test::ReadHostFile(Folder.Path / name); }

  pc_test::TempFolder Folder;
};

// The library's own message for a code, which the error screens show.
std::string LibraryMessage(int16_t code) {
  pc::Machine machine;
  return machine.Graphics.GraphErrorMsg(code);
}

// The whole text screen as a dump shows it: 25 rows, each with its line end.
std::string ScreenOf(std::vector<std::string> rows) {
  rows.resize(pc::TextRows);
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

void ExpectStarted(int16_t driver, int16_t mode, ScreenMetricsRecord metrics) {
  EXPECT_TRUE(Outcome.Returned);
  EXPECT_TRUE(GraphicsStarted);
  EXPECT_TRUE(Outcome.OnShow);
  EXPECT_EQ(GraphDriver, driver);
  EXPECT_EQ(GraphMode, mode);
  EXPECT_EQ(Outcome.OpenDriver, driver);
  EXPECT_EQ(Outcome.OpenMode, mode);
  EXPECT_EQ(ScreenMetrics, metrics);
}

// ---- The automatic start

struct AutoStartCase {
  const char* Name = "";
  pc::Adapter Display = pc::Adapter::Vga;
  std::vector<std::string> Words = {};
  int16_t Driver = 0;
  int16_t Mode = 0;
  ScreenMetricsRecord Metrics = {};
};

class AutomaticStart : public GraphicsStart, public testing::WithParamInterface<AutoStartCase> {};

// An empty script: a screen that waited for a number would run it out.
TEST_P(AutomaticStart, GivenCommonAdapterWhenStartingThenDriverAndModeWithoutAnyScreen) {
  const AutoStartCase& c = GetParam();

  host::ScriptRun run = RunStart("", c.Display, c.Words);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ExpectStarted(c.Driver, c.Mode, c.Metrics);
  EXPECT_TRUE(Outcome.TextScreenUntouched);
  EXPECT_EQ(BgiDriverPath, "./bgi");
}

INSTANTIATE_TEST_SUITE_P(
    GraphicsStart, AutomaticStart,
    testing::Values(
        AutoStartCase{.Name = "VgaWithoutWords", .Driver = 9, .Mode = 1, .Metrics = {639, 349}},
        AutoStartCase{.Name = "Vga2", .Words = {"VGA2"}, .Driver = 9, .Mode = 2, .Metrics = {639, 479}},
        AutoStartCase{.Name = "LowerCaseVga0", .Words = {"vga0"}, .Driver = 9, .Mode = 0, .Metrics = {639, 199}},
        AutoStartCase{.Name = "Vga1", .Words = {"Vga1"}, .Driver = 9, .Mode = 1, .Metrics = {639, 349}},
        AutoStartCase{.Name = "CgaOnVga", .Words = {"cga"}, .Driver = 1, .Mode = 4, .Metrics = {639, 199}},
        AutoStartCase{.Name = "LastKeywordWins", .Words = {"VGA2", "EGA"}, .Driver = 3, .Mode = 1,
                      .Metrics = {639, 349}},
        AutoStartCase{.Name = "KeywordAfterManWins", .Words = {"MAN", "VGA"}, .Driver = 9, .Mode = 1,
                      .Metrics = {639, 349}},
        AutoStartCase{.Name = "OtherWordsIgnored", .Words = {"treble", "VGA2", "MANUAL", "vga3"}, .Driver = 9,
                      .Mode = 2, .Metrics = {639, 479}},
        AutoStartCase{.Name = "HercOnHerc", .Display = pc::Adapter::Herc, .Words = {"HERC"}, .Driver = 7,
                      .Mode = 0, .Metrics = {719, 347}},
        AutoStartCase{.Name = "HercWithoutWords", .Display = pc::Adapter::Herc, .Driver = 7, .Mode = 0,
                      .Metrics = {719, 347}},
        AutoStartCase{.Name = "CgaWithoutWords", .Display = pc::Adapter::Cga, .Driver = 1, .Mode = 4,
                      .Metrics = {639, 199}},
        AutoStartCase{.Name = "EgaWithoutWords", .Display = pc::Adapter::Ega, .Driver = 3, .Mode = 1,
                      .Metrics = {639, 349}},
        AutoStartCase{.Name = "CgaOnEga", .Display = pc::Adapter::Ega, .Words = {"CGA"}, .Driver = 1, .Mode = 4,
                      .Metrics = {639, 199}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- When the chooser opens

struct ChooserCase {
  const char* Name = "";
  pc::Adapter Display = pc::Adapter::Vga;
  std::vector<std::string> Words = {};
  const char* AdapterLine = "";
  const char* DriverTyped = "";  // before Enter at the driver prompt
  int16_t Driver = 0;
  int16_t Mode = 0;
  ScreenMetricsRecord Metrics = {};
};

class ChooserOpens : public GraphicsStart, public testing::WithParamInterface<ChooserCase> {};

// Enter at the mode prompt keeps the proposal: the detected mode, as the automatic start did
// not run.
TEST_P(ChooserOpens, GivenManOrUncommonAdapterWhenStartingThenChooserStartsTheChoice) {
  const ChooserCase& c = GetParam();
  std::string script = "expect-row 1 \"Initialize Graphics Screen; Choose Driver and Mode\"\n"
                       "expect-row 4 \"" + std::string(c.AdapterLine) + "\"\n";
  if (*c.DriverTyped) script += "type \"" + std::string(c.DriverTyped) + "\"\n";
  script += "key Enter\n"
            "expect-row 9 \"These graphics modes are available:\"\n"
            "key Enter\n";

  host::ScriptRun run = RunStart(script, c.Display, c.Words);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ExpectStarted(c.Driver, c.Mode, c.Metrics);
  EXPECT_EQ(BgiDriverPath, "");
}

INSTANTIATE_TEST_SUITE_P(
    GraphicsStart, ChooserOpens,
    testing::Values(
        ChooserCase{.Name = "ManOnVga", .Words = {"man"}, .AdapterLine = "Your computer has the VGA graphics adapter.",
                    .Driver = 9, .Mode = 2, .Metrics = {639, 479}},
        ChooserCase{.Name = "ManAfterVga", .Words = {"VGA", "MAN"},
                    .AdapterLine = "Your computer has the VGA graphics adapter.", .Driver = 9, .Mode = 2,
                    .Metrics = {639, 479}},
        ChooserCase{.Name = "Mcga", .Display = pc::Adapter::Mcga, .Words = {"VGA"},
                    .AdapterLine = "Your computer has the MCGA graphics adapter.", .Driver = 2, .Mode = 5,
                    .Metrics = {639, 479}},
        ChooserCase{.Name = "Ega64", .Display = pc::Adapter::Ega64, .Words = {"VGA"},
                    .AdapterLine = "Your computer has the EGA64 (EGA card with 64K of memory) graphics adapter.",
                    .Driver = 4, .Mode = 1, .Metrics = {639, 349}},
        ChooserCase{.Name = "EgaMono", .Display = pc::Adapter::EgaMono, .Words = {"VGA"},
                    .AdapterLine = "Your computer has the EGAmono graphics adapter.", .Driver = 5, .Mode = 3,
                    .Metrics = {639, 349}},
        ChooserCase{.Name = "Ibm8514", .Display = pc::Adapter::Ibm8514, .Words = {"VGA"},
                    .AdapterLine = "Your computer has the IBM8514 graphics adapter.", .Driver = 6, .Mode = 1,
                    .Metrics = {1023, 767}},
        ChooserCase{.Name = "Att400", .Display = pc::Adapter::Att400, .Words = {"VGA"},
                    .AdapterLine = "Your computer has the AT&T400 graphics adapter.", .Driver = 8, .Mode = 5,
                    .Metrics = {639, 399}},
        ChooserCase{.Name = "Pc3270", .Display = pc::Adapter::Pc3270, .Words = {"VGA"},
                    .AdapterLine = "Your computer has the PC3270 graphics adapter.", .Driver = 10, .Mode = 0,
                    .Metrics = {719, 349}},
        ChooserCase{.Name = "NoAdapterDetected", .Display = pc::Adapter::None, .Words = {"VGA"},
                    .AdapterLine = "No graphics adapter is detected.", .DriverTyped = "9", .Driver = 9, .Mode = 0,
                    .Metrics = {639, 199}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- The two screens

TEST_F(GraphicsStart, GivenMcgaWhenChooserOpensThenDriverScreenThenModeScreenOfTheStartedDriver) {
  std::string script = Dump("driver.txt") + "key Enter\n" + Dump("mode.txt") + "key Enter\n";

  host::ScriptRun run = RunStart(script, pc::Adapter::Mcga);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Dumped("driver.txt"), ScreenOf({
                                      "Initialize Graphics Screen; Choose Driver and Mode",
                                      "",
                                      "",
                                      "Your computer has the MCGA graphics adapter.",
                                      "",
                                      "These graphics adapters are supported:",
                                      "",
                                      "   1. CGA",
                                      "   2. MCGA",
                                      "   3. EGA",
                                      "   4. EGA64 (EGA card with 64K of memory)",
                                      "   5. EGAmono",
                                      "   6. IBM8514",
                                      "   7. HercMono (Hercules Monochrome)",
                                      "   8. AT&T400",
                                      "   9. VGA",
                                      "   10. PC3270",
                                      "",
                                      "Type number of Graphics Driver to use: 2",
                                  }));
  EXPECT_EQ(Dumped("mode.txt"), ScreenOf({
                                    "Initialize Graphics Screen; Choose Driver and Mode",
                                    "",
                                    "",
                                    "Your computer has the MCGA graphics adapter.",
                                    "",
                                    "Current graphics driver is MCGA.",
                                    "Current graphics mode is 640 x 480 MCGA.",
                                    "",
                                    "These graphics modes are available:",
                                    "",
                                    "   0. 320 x 200 MCGA C0",
                                    "   1. 320 x 200 MCGA C1",
                                    "   2. 320 x 200 MCGA C2",
                                    "   3. 320 x 200 MCGA C3",
                                    "   4. 640 x 200 MCGA",
                                    "   5. 640 x 480 MCGA",
                                    "",
                                    "Type number of Graphics Mode to use: 5",
                                }));
  ExpectStarted(2, 5, {639, 479});
}

// The typed number overwrites the proposal on the screen, where the cursor was put back.
TEST_F(GraphicsStart, GivenProposalOnScreenWhenNumberTypedThenItOverwritesTheProposal) {
  host::ScriptRun run = RunStart("expect-row 19 \"Type number of Graphics Driver to use: -2\"\n"
                                 "type \"9\"\n"
                                 "expect-row 19 \"Type number of Graphics Driver to use: 92\"\n"
                                 "key Enter\n"
                                 "expect-row 15 \"Type number of Graphics Mode to use: 0\"\n"
                                 "type \"12\"\n"
                                 "expect-row 15 \"Type number of Graphics Mode to use: 12\"\n"
                                 "key Backspace Enter\n",
                                 pc::Adapter::None);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ExpectStarted(9, 1, {639, 349});
}

// ---- Numbers typed at the prompts

struct TypedCase {
  const char* Name = "";
  const char* DriverTyped = "";  // empty: Enter alone
  const char* ModeTyped = "";
  int16_t Driver = 0;
  int16_t Mode = 0;
};

class TypedNumbers : public GraphicsStart, public testing::WithParamInterface<TypedCase> {};

// An 8514 (detected driver 6, mode 1) that also runs the VGA driver, with the proposals VGA and
// mode 0, so that keeping a proposal and falling back to the detected value differ.
TEST_P(TypedNumbers, GivenProposalsOtherThanDetectedWhenNumbersTypedThenKeptTakenOrFallenBack) {
  const TypedCase& c = GetParam();
  ProposedDriver = 9;
  ProposedMode = 0;
  std::string script;
  if (*c.DriverTyped) script += "type \"" + std::string(c.DriverTyped) + "\"\n";
  script += "key Enter\n";
  if (*c.ModeTyped) script += "type \"" + std::string(c.ModeTyped) + "\"\n";
  script += "key Enter\n";

  host::ScriptRun run = RunStart(script, pc::Adapter::Ibm8514);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(GraphDriver, c.Driver);
  EXPECT_EQ(GraphMode, c.Mode);
  EXPECT_TRUE(GraphicsStarted);
}

INSTANTIATE_TEST_SUITE_P(
    GraphicsStart, TypedNumbers,
    testing::Values(TypedCase{.Name = "EnterKeepsBothProposals", .Driver = 9, .Mode = 0},
                    TypedCase{.Name = "DriverTaken", .DriverTyped = "6", .Driver = 6, .Mode = 0},
                    TypedCase{.Name = "Driver0FallsBack", .DriverTyped = "0", .Driver = 6, .Mode = 0},
                    TypedCase{.Name = "Driver11FallsBack", .DriverTyped = "11", .Driver = 6, .Mode = 0},
                    TypedCase{.Name = "TrailingSpaceFallsBack", .DriverTyped = "3 ", .Driver = 6, .Mode = 0},
                    TypedCase{.Name = "TrailingSpaceAfterProposalFallsBack", .DriverTyped = "9 ", .Driver = 6},
                    TypedCase{.Name = "LeadingSpacesSkipped", .DriverTyped = "  9", .Driver = 9},
                    TypedCase{.Name = "LeadingZeros", .DriverTyped = "0009", .Driver = 9},
                    TypedCase{.Name = "PlusSign", .DriverTyped = "+9", .Driver = 9},
                    TypedCase{.Name = "NegativeFallsBack", .DriverTyped = "-9", .Driver = 6},
                    TypedCase{.Name = "LetterAfterDigitFallsBack", .DriverTyped = "9x", .Driver = 6},
                    TypedCase{.Name = "SpacesOnlyFallBack", .DriverTyped = "   ", .Driver = 6},
                    TypedCase{.Name = "SignOnlyFallsBack", .DriverTyped = "+", .Driver = 6},
                    // 65545 is 9 in 16 bits: a wrapped number would start the VGA driver.
                    TypedCase{.Name = "BeyondSixteenBitsFallsBack", .DriverTyped = "65545", .Driver = 6},
                    TypedCase{.Name = "ManyDigitsFallBack", .DriverTyped = "99999999999999999999", .Driver = 6},
                    TypedCase{.Name = "ModeTaken", .ModeTyped = "2", .Driver = 9, .Mode = 2},
                    TypedCase{.Name = "ModeAboveMaxFallsBackToDetected", .ModeTyped = "3", .Driver = 9, .Mode = 1},
                    TypedCase{.Name = "ModeBelowLowestFallsBack", .ModeTyped = "-1", .Driver = 9, .Mode = 1},
                    // Not a number counts as 0, which is a mode of the driver.
                    TypedCase{.Name = "ModeNotANumberIs0", .ModeTyped = "2x", .Driver = 9, .Mode = 0},
                    // 65538 is 2 in 16 bits.
                    TypedCase{.Name = "ModeBeyondSixteenBitsFallsBack", .ModeTyped = "65538", .Driver = 9,
                              .Mode = 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Failed starts

// A VGA cannot show the Hercules driver's screen; the detected values are proposed again.
TEST_F(GraphicsStart, GivenDriverAdapterCannotRunWhenChosenThenErrorScreenThenDriverScreenAgain) {
  std::string script = "type \"7\"\nkey Enter\n" + Dump("error.txt") +
                       "key \"x\"\n"
                       "expect-row 1 \"Initialize Graphics Screen; Choose Driver and Mode\"\n"
                       "expect-row 4 \"Your computer has the VGA graphics adapter.\"\n"
                       "expect-row 17 \"   10. PC3270\"\n"
                       "expect-row 19 \"Type number of Graphics Driver to use: 9\"\n"
                       "key Enter\n"
                       "expect-row 6 \"Current graphics driver is VGA.\"\n"
                       "key Enter\n";

  host::ScriptRun run = RunStart(script, pc::Adapter::Vga, {"MAN"});

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Dumped("error.txt"), ScreenOf({
                                     "Error loading graphics drivers",
                                     LibraryMessage(pc::GrNotDetected),
                                     "",
                                     "Press any key or mouse button to continue. . .",
                                 }));
  ExpectStarted(9, 2, {639, 479});
}

// With no adapter detected the proposal -2 is no driver: Enter alone fails, a number leads on.
TEST_F(GraphicsStart, GivenNoAdapterWhenEnterAloneThenNotAValidDriverUntilANumberIsTyped) {
  host::ScriptRun run = RunStart("key Enter\n"
                                 "expect-row 1 \"Error loading graphics drivers\"\n"
                                 "expect-row 2 \"" + LibraryMessage(pc::GrInvalidDriver) + "\"\n"
                                 "mouse click left\n"
                                 "expect-row 4 \"No graphics adapter is detected.\"\n"
                                 "expect-row 19 \"Type number of Graphics Driver to use: -2\"\n"
                                 "type \"1\"\nkey Enter\n"
                                 "expect-row 7 \"Current graphics mode is 320 x 200 CGA C0.\"\n"
                                 "key Enter\n",
                                 pc::Adapter::None);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ExpectStarted(1, 0, {319, 199});
}

// The automatic start of HERC fails on a VGA, so the chooser proposes driver 7 in mode 0; EGA
// in that mode starts, and a mode above its highest falls back to the VGA's detected mode 2,
// which the EGA driver lacks. The mode screen then lists the modes again without the current
// driver and mode.
TEST_F(GraphicsStart, GivenFailedModeStartWhenErrorConfirmedThenModeScreenAgainWithTheSameModes) {
  std::string script = "expect-row 19 \"Type number of Graphics Driver to use: 7\"\n"
                       "type \"3\"\nkey Enter\n" +
                       Dump("first_mode.txt") + "type \"5\"\nkey Enter\n" + Dump("error.txt") + "key Esc\n" +
                       Dump("second_mode.txt") + "type \"1\"\nkey Enter\n";

  host::ScriptRun run = RunStart(script, pc::Adapter::Vga, {"HERC"});

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Dumped("first_mode.txt"), ScreenOf({
                                          "Initialize Graphics Screen; Choose Driver and Mode",
                                          "",
                                          "",
                                          "Your computer has the VGA graphics adapter.",
                                          "",
                                          "Current graphics driver is EGA.",
                                          "Current graphics mode is 640 x 200 EGA.",
                                          "",
                                          "These graphics modes are available:",
                                          "",
                                          "   0. 640 x 200 EGA",
                                          "   1. 640 x 350 EGA",
                                          "",
                                          "Type number of Graphics Mode to use: 0",
                                      }));
  EXPECT_EQ(Dumped("error.txt"), ScreenOf({
                                     "Error loading graphics driver",
                                     LibraryMessage(pc::GrInvalidMode),
                                     "",
                                     "Press any key or mouse button to continue. . .",
                                 }));
  EXPECT_EQ(Dumped("second_mode.txt"), ScreenOf({
                                           "Initialize Graphics Screen; Choose Driver and Mode",
                                           "",
                                           "",
                                           "Your computer has the VGA graphics adapter.",
                                           "",
                                           "These graphics modes are available:",
                                           "",
                                           "   0. 640 x 200 EGA",
                                           "   1. 640 x 350 EGA",
                                           "",
                                           "Type number of Graphics Mode to use: 2",
                                       }));
  ExpectStarted(3, 1, {639, 349});
}

}  // namespace
