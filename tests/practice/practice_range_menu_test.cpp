#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_test_machine.h"
#include "host/script/script_host.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "settings/program_settings.h"

namespace {

using dialog_test::Corners;
using dialog_test::DialogMachine;
using dialog_test::Screen;
using pc_test::PrintTo;
namespace key = dialog_test::keys;

constexpr pc::Keystroke CtrlEnd{0, 117};

// With the default colours, 15 on 1: the box in white on blue, the bar's background 15 mod 8.
constexpr uint8_t WhiteOnBlue = 0x1F;
constexpr uint8_t BlueOnLightGrey = 0x71;
constexpr uint8_t BlankScreen = 0x07;

// The range menu: 57 columns of text (the help line), so columns 11 to 69 and rows 2 to 22.
constexpr int MenuLeft = 11, MenuRight = 69, MenuTop = 2, MenuBottom = 22;
constexpr int MenuColumns = MenuRight - MenuLeft + 1;
constexpr int MenuLineRow(int line) { return MenuTop + 1 + line; }

// The notice: 64 columns of its longest line and 3 of the menu's hot key, so columns 6 to 74;
// 5 lines, title and help line, so rows 8 to 17.
constexpr int NoticeLeft = 6, NoticeRight = 74, NoticeTop = 8, NoticeBottom = 17;
const std::string NoticeTitle = "Notes Below the Staff";

bool ChoiceReturned = false;

void ChooseRange() {
  ChoiceReturned = false;
  ChoosePracticeRange();
  ChoiceReturned = true;
}

// A run that still waits once the test's keys are used up gives this instead of an exit code.
constexpr int StillWaiting = -1;

int RunChoice(DialogMachine& testPc) {
  try {
    return testPc.Machine.Run(&ChooseRange);
  } catch (const pc::InputExhausted&) {
    return StillWaiting;
  }
}

std::string Padded(const std::string& text, int width) { return text + std::string(width - text.size(), ' '); }

TEST(RangeMenu, GivenDefaultColoursWhenShownThenBoxAtColumns11To69AndRows2To22) {
  DialogMachine testPc;
  testPc.AtWait(
      [&] {
        EXPECT_EQ(GetWindow(), Corners(MenuLeft, MenuTop, MenuRight, MenuBottom));
        for (auto [column, row] : {std::pair{MenuLeft, MenuTop}, {MenuRight, MenuTop}, {MenuLeft, MenuBottom},
                                   {MenuRight, MenuBottom}})
          EXPECT_EQ(testPc.Attribute(column, row), WhiteOnBlue) << column << "," << row;
        for (auto [column, row] : {std::pair{MenuLeft - 1, MenuTop}, {MenuRight + 1, MenuTop},
                                   {MenuLeft, MenuTop - 1}, {MenuRight, MenuBottom + 1}})
          EXPECT_EQ(testPc.Attribute(column, row), BlankScreen) << column << "," << row;
        EXPECT_TRUE(testPc.AllAttribute(MenuLeft, MenuLineRow(1), MenuColumns, BlueOnLightGrey));
        EXPECT_TRUE(testPc.AllAttribute(MenuLeft, MenuLineRow(2), MenuColumns, WhiteOnBlue));

        EXPECT_EQ(testPc.Text(MenuLeft, MenuTop, MenuColumns),
                  Padded(std::string(17, ' ') + "Clavimar by Orrin Tamsley", MenuColumns));
        EXPECT_EQ(testPc.Text(MenuLeft, MenuLineRow(1), MenuColumns), Padded(" C. C Position", MenuColumns));
        EXPECT_EQ(testPc.Text(MenuLeft, MenuLineRow(13), MenuColumns),
                  Padded(" 5. Notes on the staff and above and below the staff", MenuColumns));
        EXPECT_EQ(testPc.Text(MenuLeft, MenuLineRow(16), MenuColumns), Padded(" O. Options menu", MenuColumns));
        EXPECT_EQ(testPc.Text(MenuLeft, MenuBottom - 1, MenuColumns),
                  " Choose the notes to practice  <Enter> accepts, <Esc> ends ");
        EXPECT_TRUE(testPc.Machine.Video.CursorHidden());
      },
      key::Esc);

  EXPECT_EQ(RunChoice(testPc), 0);
}

struct ChoiceCase {
  std::string Name;
  std::vector<pc::Keystroke> Keys;
  uint8_t Range = 0;
  bool Notice = false;
};

class RangeChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(RangeChoice, GivenMenuWhenLineChosenThenItsRangeAndTheNoticeOnlyBelowTheStaff) {
  const ChoiceCase& c = GetParam();
  DialogMachine testPc;
  PracticeRange = c.Range == CPosition ? AllNotes : CPosition;
  testPc.Type(c.Keys);
  int notices = 0;
  if (c.Notice) {
    // The help line says space, but any key goes on.
    testPc.AtWait(
        [&] {
          notices += testPc.Text(1, NoticeTop, 80).find(NoticeTitle) != std::string::npos;
          EXPECT_TRUE(testPc.Machine.Video.CursorHidden());
        },
        key::Letter('x'));
  }

  EXPECT_EQ(RunChoice(testPc), 0);
  EXPECT_TRUE(ChoiceReturned);
  EXPECT_EQ(PracticeRange, c.Range);
  EXPECT_EQ(notices, c.Notice ? 1 : 0);
  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_FALSE(testPc.Machine.Video.CursorHidden());
}

ChoiceCase HotKey(char hotKey, uint8_t range, bool notice = false) {
  return {.Name = std::string("HotKey") + (hotKey >= 'a' ? "Lower" : "") + hotKey,
          .Keys = {key::Letter(hotKey)},
          .Range = range,
          .Notice = notice};
}

std::vector<pc::Keystroke> DownsThenEnter(int downs) {
  std::vector<pc::Keystroke> keys(downs, key::Down);
  keys.push_back(key::Enter);
  return keys;
}

INSTANTIATE_TEST_SUITE_P(
    RangeMenu, RangeChoice,
    testing::Values(HotKey('C', CPosition), HotKey('M', MiddleCPosition), HotKey('D', DPosition),
                    HotKey('E', EPosition), HotKey('F', FPosition), HotKey('G', GPosition), HotKey('A', APosition),
                    HotKey('B', BPosition), HotKey('1', OnStaff), HotKey('2', AboveStaff),
                    HotKey('3', BelowStaff, true), HotKey('4', AboveOrBelowStaff, true), HotKey('5', AllNotes, true),
                    HotKey('6', BassClefAndBelow, true), HotKey('7', TrebleClefAndAbove), HotKey('g', GPosition),
                    HotKey('d', DPosition), HotKey('m', MiddleCPosition), HotKey('b', BPosition),
                    ChoiceCase{.Name = "EnterOnFirstLine", .Keys = {key::Enter}, .Range = CPosition},
                    ChoiceCase{.Name = "DownTwiceIsLine3DPosition", .Keys = DownsThenEnter(2),
                               .Range = DPosition},
                    ChoiceCase{.Name = "UpFromLine1WrapsToOptionsThenLine15",
                               .Keys = {key::Up, key::Up, key::Enter}, .Range = TrebleClefAndAbove},
                    ChoiceCase{.Name = "SixteenDownsWrapToLine1",
                               .Keys = DownsThenEnter(16),
                               .Range = CPosition}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RangeMenu, GivenBelowStaffChosenWhenNoticeShownThenBoxKeepsTheMenusHotKeyColumns) {
  DialogMachine testPc;
  testPc.Type(key::Letter('3'));
  testPc.AtWait(
      [&] {
        for (auto [column, row] : {std::pair{NoticeLeft, NoticeTop}, {NoticeRight, NoticeTop},
                                   {NoticeLeft, NoticeBottom}, {NoticeRight, NoticeBottom}})
          EXPECT_EQ(testPc.Attribute(column, row), WhiteOnBlue) << column << "," << row;
        for (auto [column, row] : {std::pair{NoticeLeft - 1, NoticeTop}, {NoticeRight + 1, NoticeBottom},
                                   {NoticeLeft, NoticeTop - 1}, {NoticeRight, NoticeBottom + 1}})
          EXPECT_EQ(testPc.Attribute(column, row), BlankScreen) << column << "," << row;
        EXPECT_EQ(testPc.Text(NoticeLeft, NoticeTop, 69), Padded(std::string(24, ' ') + NoticeTitle, 69));
        EXPECT_EQ(testPc.Text(NoticeLeft, NoticeTop + 3, 69),
                  Padded("  electronic keyboard, because its keyboard doesn't go as low as a", 69));
        EXPECT_EQ(testPc.Text(NoticeLeft, NoticeTop + 4, 69),
                  Padded("   normal piano.  You can play these notes an octave higher on the", 69));
        EXPECT_EQ(testPc.Text(NoticeLeft, NoticeTop + 8, 69),
                  Padded(std::string(23, ' ') + "Press space to continue", 69));
        // The panel leaves the whole screen as the window, with the cursor at its top left.
        EXPECT_EQ(GetWindow(), Corners(1, 1, 80, 25));
      },
      key::Space);

  EXPECT_EQ(RunChoice(testPc), 0);
  EXPECT_EQ(PracticeRange, BelowStaff);
}

TEST(RangeMenu, GivenAnyLineHighlightedWhenEscThenProgramEndsWithCode0AndRangeStays) {
  DialogMachine testPc;
  PracticeRange = AllNotes;
  testPc.Type({key::Down, key::Down, key::Esc});

  EXPECT_EQ(RunChoice(testPc), 0);
  EXPECT_FALSE(ChoiceReturned);
  EXPECT_EQ(PracticeRange, AllNotes);
  EXPECT_TRUE(testPc.Host.Steps.empty());
}

TEST(RangeMenu, GivenOptionsChosenWhenOptionsLeftWithEscThenSameMenuAgain) {
  DialogMachine testPc;
  Screen firstMenu;
  bool optionsShown = false;
  testPc.AtWait([&] { firstMenu = testPc.Snapshot(); }, key::Letter('o'));
  testPc.AtWait([&] { optionsShown = testPc.Text(1, 1, 80).find("Set Program Options") != std::string::npos; },
                key::Esc);
  testPc.AtWait([&] { EXPECT_EQ(testPc.Snapshot(), firstMenu); }, key::Esc);

  EXPECT_EQ(RunChoice(testPc), 0);
  EXPECT_TRUE(optionsShown);
  EXPECT_FALSE(ChoiceReturned);
  EXPECT_TRUE(testPc.Host.Steps.empty());
}

TEST(RangeMenu, GivenColoursChangedInOptionsThenMenuShownAgainInTheNewColours) {
  DialogMachine testPc;
  // Yellow text on red: the foreground field becomes 14, the background field 4.
  testPc.Type({key::Letter('O'), CtrlEnd, key::Letter('1'), key::Letter('4'), key::Tab, CtrlEnd,
               key::Letter('4'), key::Enter});
  testPc.AtWait(
      [&] {
        EXPECT_EQ(testPc.Attribute(MenuLeft, MenuTop), 0x4E);
        EXPECT_EQ(testPc.Attribute(MenuRight, MenuBottom), 0x4E);
        // The bar: ForeColor 14 behind shows as 6.
        EXPECT_TRUE(testPc.AllAttribute(MenuLeft, MenuLineRow(1), MenuColumns, 0x64));
      },
      key::Letter('e'));

  EXPECT_EQ(RunChoice(testPc), 0);
  EXPECT_EQ(PracticeRange, EPosition);
  EXPECT_EQ(ProgramSettings.MenuForeColor, 14);
  EXPECT_EQ(ProgramSettings.MenuBackColor, 4);
}

// ---- The whole start-up, as a scripted session runs it

void FreshProgram() {
  ResetProgramState();
  ClavimarMain();
}

std::string Script(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) (text += line) += '\n';
  return text;
}

TEST(RangeMenu, GivenSettingsFileOnDriveCWhenProgramStartsThenFirstMenuInItsColours) {
  pc_test::TempFolder drive;
  // Yellow on red.
  pc_test::WriteHostFile(drive.Path / "CLAVIMAR.INI", "14\r\n4\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n");
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  auto run = host::RunScript(Script({R"(expect-cell 11 2 " " 4E)", R"(expect-cell 69 22 " " 4E)",
                                     R"(expect-cell 12 4 "C" 64)", R"(expect-cell 12 5 "M" 4E)", "key Esc"}),
                             &FreshProgram, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  // Esc in the menu writes nothing.
  EXPECT_EQ(pc_test::ReadHostFile(drive.Path / "CLAVIMAR.INI"),
            "14\r\n4\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n");
}

TEST(RangeMenu, GivenNoticeWhenMouseButtonPressedThenProgramGoesOn) {
  // Past the notice the drill starts; Esc and a key at the report end it.
  auto run = host::RunScript(Script({R"(key "4")", R"(expect-text "Notes Below the Staff")", "mouse click left",
                                     "key Esc", "key Space"}),
                             &FreshProgram);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(PracticeRange, AboveOrBelowStaff);
}

}  // namespace
