#include "practice/clavimar_main.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/script/script_host.h"
#include "midi/mpu_port.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/answer_test_support.h"
#include "practice/program_state.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"

namespace {

using answer_test::Script;
using pc_test::PrintTo;

constexpr uint8_t MpuVector = 8 + 2;  // the script's interface is on line 2
constexpr uint8_t MpuLineBit = 1 << 2;
constexpr uint16_t PicMask = 0x21;
constexpr std::string_view DefaultSettingsFile = "15\r\n1\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n";

std::string TextRow(int row) {
  const uint8_t* cells = pc::TextMemory(0xB800) + (row - 1) * 160;
  std::string text;
  for (int column = 0; column < 80; ++column) text += static_cast<char>(cells[column * 2]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What a routine installed before the program found when the program's exit chain reached it.
struct ExitSeen {
  bool Ran = false;
  std::string FirstRow;
  bool MpuHandlerOnVector = false;
  bool LineMasked = false;
  bool InTextMode = false;
};
ExitSeen Seen;

void EarlierExitRoutine() {
  Seen = {.Ran = true,
          .FirstRow = TextRow(1),
          .MpuHandlerOnVector = pc::GetVector(MpuVector) == pc::CodeAddress(&MpuInterruptHandler),
          .LineMasked = (pc::PortIn(PicMask) & MpuLineBit) != 0,
          .InTextMode = !pc::CurrentMachine().Graphics.OnShow()};
}

void ProgramAfterAnEarlierExitRoutine() {
  ResetProgramState();
  Seen = {};
  pc::SetExitProc(&EarlierExitRoutine);
  ClavimarMain();
}

// A host file's name as DOS sees it, in capitals.
std::string DosName(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(DosName(entry.path()));
  return names;
}

std::string ReadDosFile(const std::filesystem::path& folder, const std::string& dosName) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (DosName(entry.path()) == dosName) return pc_test::ReadHostFile(entry.path());
  return {};
}

// --- The ways the program ends ----------------------------------------------------------------

struct EndCase {
  const char* Name = "";
  std::vector<std::string> Lines{};
  std::optional<std::string> SettingsWritten{};  // none: no file on drive C: at the end
};

class ProgramEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, GivenRunWhenItEndsThenByeInTextModeInterfaceClosedAndEarlierRoutinesRunAfter) {
  pc_test::TempFolder drive;
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  auto run = host::RunScript(Script(GetParam().Lines), &ProgramAfterAnEarlierExitRoutine, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_TRUE(Seen.Ran);
  EXPECT_EQ(Seen.FirstRow, "Bye");
  EXPECT_TRUE(Seen.InTextMode);
  EXPECT_FALSE(Seen.MpuHandlerOnVector);
  EXPECT_TRUE(Seen.LineMasked);
  if (GetParam().SettingsWritten) {
    // With no question answered right there is no history beside the settings.
    EXPECT_EQ(FilesIn(drive.Path), (std::set<std::string>{"CLAVIMAR.INI"}));
    EXPECT_EQ(ReadDosFile(drive.Path, "CLAVIMAR.INI"), *GetParam().SettingsWritten);
  } else {
    EXPECT_TRUE(FilesIn(drive.Path).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramEnd,
    testing::Values(EndCase{.Name = "EscInRangeMenuSavesNothing", .Lines = {"key Esc"}},
                    // The report's key, then the settings as loaded: the defaults, with no file.
                    EndCase{.Name = "QuitAtFirstQuestionSavesTheSettings",
                            .Lines = {R"(key "C")", R"(key "q")", R"-(expect-gtext 319 17 "0 out of 0 (0 percent)")-",
                                      "key Space"},
                            .SettingsWritten = std::string(DefaultSettingsFile)},
                    EndCase{.Name = "EscAfterAWrongTrySavesTheSettings",
                            .Lines = {R"(key "C")", R"(key "x")", "key Esc", "key Enter"},
                            .SettingsWritten = std::string(DefaultSettingsFile)}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Start-up ---------------------------------------------------------------------------------

TEST(StartUp, GivenSettingsFileWithOtherEventsWhenProgramStartsThenChannel1ProgramAndVolumeAfterAllNotesOff) {
  pc_test::TempFolder drive;
  pc_test::WriteHostFile(drive.Path / "CLAVIMAR.INI", "14\r\n4\r\n3\r\n7\r\n60\r\n90\r\n16\r\n8\r\n61\r\n80\r\n");
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  auto run = host::RunScript(Script({"expect-midi-out 7B 00 C0 00 B0 07 7F", "key Esc", "expect-midi-out"}),
                             &ProgramAfterAnEarlierExitRoutine, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
}

struct MissingInterfaceCase {
  const char* Name = "";
  host::MpuKind Interface = host::MpuKind::None;
  std::string Message;
};

class MissingInterface : public testing::TestWithParam<MissingInterfaceCase> {};

TEST_P(MissingInterface, GivenInterfaceThatDoesNotWorkWhenProgramStartsThenMessageAfterEmptyLineAndWaitForEnter) {
  host::HostOptions options;
  options.Mpu = GetParam().Interface;

  // What is typed is shown and not used; the menu comes only after Enter.
  auto run = host::RunScript(Script({"expect-row 1 \"\"", "expect-row 2 \"" + GetParam().Message + "\"",
                                     R"(type "abc")", R"(expect-row 3 "abc")", "key Enter",
                                     R"(expect-text "Clavimar by Orrin Tamsley")", "key Esc"}),
                             &ProgramAfterAnEarlierExitRoutine, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.FirstRow, "Bye");
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, MissingInterface,
    testing::Values(MissingInterfaceCase{"NoInterface", host::MpuKind::None, "Unable to determine IRQ level."},
                    MissingInterfaceCase{"NoInterruptLine", host::MpuKind::NoIrq, "Unable to determine IRQ level."},
                    MissingInterfaceCase{"NoVersionAnswer", host::MpuKind::NoVersion,
                                         "Unable to open the MIDI interface."}),
    [](const auto& info) { return std::string(info.param.Name); });

// Keys still answer: every key but a quit key is a wrong try, which starts the clock.
TEST(StartUp, GivenNoInterfaceWhenKeysAnswerThenWrongTriesAndQuitShowsTheReport) {
  host::HostOptions options;
  options.Mpu = host::MpuKind::None;

  auto run = host::RunScript(Script({"clock 11:00:00.00", "key Enter", R"(key "C")", "wait 3s", R"(key "x")",
                                     "wait 4s", R"(key "y")", "key Esc",
                                     R"(expect-gtext 319 37 "It took you 0 minutes 4 seconds to do 0 questions,")",
                                     "key Space"}),
                             &ProgramAfterAnEarlierExitRoutine, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(SessionScore, SessionScoreRecord{});
  EXPECT_TRUE(SessionClock.ClockStarted);
}

}  // namespace
