#include "dialogs/menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_test_machine.h"
#include "dialogs/window_stack.h"
#include "host/script/script_host.h"
#include "pc/pc_test_support.h"
#include "input/keys.h"

namespace {

using dialog_test::CaseName;
using dialog_test::Corners;
using dialog_test::DialogMachine;
using dialog_test::Screen;
namespace key = dialog_test::keys;

using pc_test::PrintTo;

constexpr uint8_t WhiteOnBlue = 0x1F;
constexpr uint8_t BlueOnLightGrey = 0x71;  // the highlight: ForeColor 15 shows as 7 behind

// Four lines; the third has no hot key. Width 26 (the help line), Left 27, Top 8: the box spans
// columns 27 to 54 and rows 8 to 16, its lines stand on rows 10 to 13, the help line on row 15.
DialogRecord RangeMenu(uint8_t selected = 1, std::string hotKeys = "CG Q") {
  DialogRecord dialog;
  dialog.Title = "Practice range";
  dialog.HelpLine = "Arrows move, Enter chooses";
  std::vector<std::string> lines = {"C position", "G position", "Options", "Quit"};
  for (int i = 1; i <= 4; ++i) {
    dialog.Lines[i] = lines[i - 1];
    dialog.HotKeys[i] = hotKeys[i - 1];
  }
  dialog.LineCount = 4;
  dialog.Selected = selected;
  dialog.BackColor = 1;
  dialog.ForeColor = 15;
  FitMenuWidth(dialog);
  CenterLeft(dialog);
  CenterTop(dialog);
  return dialog;
}

constexpr int MenuLeft = 27, MenuColumns = 28;
constexpr int LineRowOnScreen(int line) { return 9 + line; }

struct MenuKeysCase {
  const char* Name;
  std::string HotKeys = "CG Q";
  uint8_t Selected = 1;
  std::vector<pc::Keystroke> Keys{};
  int16_t Result{};
  size_t KeysLeft = 0;
};

class MenuKeys : public testing::TestWithParam<MenuKeysCase> {};

TEST_P(MenuKeys, GivenMenuWhenKeysPressedThenChosenLine) {
  const MenuKeysCase& c = GetParam();
  DialogMachine testPc;
  DialogRecord dialog = RangeMenu(c.Selected, c.HotKeys);
  testPc.Type(c.Keys);

  EXPECT_EQ(RunMenu(dialog), c.Result);
  EXPECT_EQ(testPc.Host.Steps.size(), c.KeysLeft);
}

INSTANTIATE_TEST_SUITE_P(
    MenuSelection, MenuKeys,
    testing::Values(
        MenuKeysCase{.Name = "LowerCaseHotKeyChoosesWithoutEnter", .Keys = {key::Letter('g'), key::Esc}, .Result = 2,
                     .KeysLeft = 1},
        MenuKeysCase{.Name = "UpperCaseHotKeyChooses", .Selected = 2, .Keys = {key::Letter('Q'), key::Esc}, .Result = 4,
                     .KeysLeft = 1},
        MenuKeysCase{.Name = "LaterEqualHotKeyWins", .HotKeys = "CGCQ", .Keys = {key::Letter('c')}, .Result = 3},
        MenuKeysCase{.Name = "UpOnFirstLineGoesToLast", .Keys = {key::Up, key::Enter}, .Result = 4},
        MenuKeysCase{.Name = "DownOnLastLineGoesToFirst", .Selected = 4, .Keys = {key::Down, key::Enter}, .Result = 1},
        MenuKeysCase{.Name = "LeftAndShiftTabStepBack", .Selected = 4, .Keys = {key::Left, key::ShiftTab, key::Enter},
                     .Result = 2},
        MenuKeysCase{.Name = "RightAndTabStepOn", .Keys = {key::Right, key::Tab, key::Enter}, .Result = 3},
        MenuKeysCase{.Name = "ShiftTabOnFirstLineGoesToLast", .Keys = {key::ShiftTab, key::Enter}, .Result = 4},
        MenuKeysCase{.Name = "TabOnLastLineGoesToFirst", .Selected = 4, .Keys = {key::Tab, key::Enter}, .Result = 1},
        MenuKeysCase{.Name = "SpaceChoosesLikeEnter", .Selected = 2, .Keys = {key::Space}, .Result = 2},
        MenuKeysCase{.Name = "EscLeavesWithZero", .Selected = 2, .Keys = {key::Down, key::Esc}, .Result = 0},
        MenuKeysCase{.Name = "LineWithoutHotKeyReachedByMoving", .Keys = {key::Down, key::Down, key::Enter}, .Result = 3},
        MenuKeysCase{.Name = "OtherKeysIgnored", .Selected = 2,
                     .Keys = {key::Home, key::End, key::PgUp, key::PgDn, key::F1, key::Letter('x'), key::Letter('1'), key::Enter},
                     .Result = 2},
        MenuKeysCase{.Name = "SelectedZeroStartsOnLine1", .Selected = 0, .Keys = {key::Enter}, .Result = 1}),
    CaseName<MenuKeysCase>);

TEST(MenuSelection, GivenMenuWaitingThenCurrentLineInHighlightColoursAndTheOthersNormal) {
  DialogMachine testPc;
  DialogRecord dialog = RangeMenu(2);
  auto highlighted = [&](int line) {
    for (int i = 1; i <= 4; ++i) {
      uint8_t attribute = i == line ? BlueOnLightGrey : WhiteOnBlue;
      EXPECT_TRUE(testPc.AllAttribute(MenuLeft, LineRowOnScreen(i), MenuColumns, attribute)) << "line " << i;
    }
    EXPECT_EQ(ScreenColumn(), MenuLeft);
    EXPECT_EQ(ScreenRow(), LineRowOnScreen(line));
    EXPECT_TRUE(testPc.Machine.Video.CursorHidden());
  };
  testPc.AtWait([&] { highlighted(2); }, key::Down);
  testPc.AtWait([&] { highlighted(3); }, key::Letter('x'));
  testPc.AtWait([&] { highlighted(3); }, key::Enter);

  EXPECT_EQ(RunMenu(dialog), 3);
  EXPECT_TRUE(testPc.Host.Steps.empty());
}

TEST(MenuSelection, GivenSelectedPastLineCountWhenRunThenHighlightStartsOnLine1AndRecordHolds1) {
  DialogMachine testPc;
  DialogRecord dialog = RangeMenu(9);
  bool firstLineHighlighted = false;
  testPc.AtWait([&] { firstLineHighlighted = testPc.AllAttribute(MenuLeft, LineRowOnScreen(1), MenuColumns, BlueOnLightGrey); },
                key::Enter);

  EXPECT_EQ(RunMenu(dialog), 1);
  EXPECT_TRUE(firstLineHighlighted);
  EXPECT_EQ(dialog.Selected, 1);
}

TEST(MenuSelection, GivenChoiceWhenMenuEndsThenRecordKeepsItsSelectedAndPaddedLines) {
  DialogMachine testPc;
  DialogRecord dialog = RangeMenu(1);
  testPc.Type({key::Down, key::Enter});

  EXPECT_EQ(RunMenu(dialog), 2);
  EXPECT_EQ(dialog.Selected, 1);
  EXPECT_EQ(dialog.Lines[1], "C position" + std::string(13, ' '));
  EXPECT_EQ(dialog.Lines[3], "Options" + std::string(19, ' '));
}

TEST(MenuSelection, GivenSixteenLinesOf57WhenWaitingThenBoxAtColumns11To69AndRows2To22) {
  DialogMachine testPc;
  DialogRecord dialog;
  dialog.Title = "Practice range";
  dialog.HelpLine = "Use the arrow keys or a letter, then Enter";
  for (int i = 1; i <= 16; ++i) {
    dialog.Lines[i] = "Range " + std::to_string(i);
    dialog.HotKeys[i] = static_cast<char>('A' + i - 1);
  }
  dialog.Lines[7] = std::string(57, '=');
  dialog.HotKeys[7] = ' ';
  dialog.LineCount = 16;
  dialog.Selected = 1;
  dialog.BackColor = 1;
  dialog.ForeColor = 15;
  FitMenuWidth(dialog);
  CenterLeft(dialog);
  CenterTop(dialog);
  Screen before = testPc.Snapshot();
  testPc.AtWait(
      [&] {
        EXPECT_EQ(GetWindow(), Corners(11, 2, 69, 22));
        EXPECT_EQ(testPc.Text(11, 2, 59), std::string(22, ' ') + "Practice range" + std::string(23, ' '));
        EXPECT_EQ(testPc.Text(11, 3, 59), std::string(59, ' '));
        EXPECT_EQ(testPc.Text(11, 4, 59), " A. Range 1" + std::string(48, ' '));
        EXPECT_EQ(testPc.Text(11, 10, 59), " " + std::string(57, '=') + " ");
        EXPECT_EQ(testPc.Text(11, 19, 59), " P. Range 16" + std::string(47, ' '));
        EXPECT_EQ(testPc.Text(11, 21, 59),
                  std::string(8, ' ') + "Use the arrow keys or a letter, then Enter" + std::string(9, ' '));
        for (int row = 2; row <= 22; ++row) {
          uint8_t attribute = row == 4 ? BlueOnLightGrey : WhiteOnBlue;
          EXPECT_TRUE(testPc.AllAttribute(11, row, 59, attribute)) << "row " << row;
          EXPECT_TRUE(testPc.SameCells(before, 10, row, 1)) << "row " << row;
          EXPECT_TRUE(testPc.SameCells(before, 70, row, 1)) << "row " << row;
        }
        EXPECT_TRUE(testPc.SameCells(before, 1, 1, 80));
        EXPECT_TRUE(testPc.SameCells(before, 1, 23, 80));
      },
      key::Esc);

  EXPECT_EQ(RunMenu(dialog), 0);
}

struct EndingCase {
  const char* Name;
  pc::Keystroke Key{};
  int16_t Result{};
};

class MenuEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(MenuEnding, GivenMenuOverAWindowWhenItEndsThenScreenWindowCursorAndColoursAsBefore) {
  DialogMachine testPc;
  SetWindow(3, 2, 78, 24);
  MoveCursor(10, 5);
  SetCursorLines(4, 7);
  SetTextAttribute(0x4E);
  Screen before = testPc.Snapshot();
  DialogRecord dialog = RangeMenu(3);
  testPc.Type(GetParam().Key);

  EXPECT_EQ(RunMenu(dialog), GetParam().Result);

  EXPECT_EQ(testPc.Snapshot(), before);
  EXPECT_EQ(GetWindow(), Corners(3, 2, 78, 24));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(testPc.Machine.Video.CursorStart(), 4);
  EXPECT_EQ(testPc.Machine.Video.CursorEnd(), 7);
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(WindowStack.Depth, 0);
}

INSTANTIATE_TEST_SUITE_P(MenuSelection, MenuEnding,
                         testing::Values(EndingCase{"Enter", key::Enter, 3}, EndingCase{"Esc", key::Esc, 0},
                                         EndingCase{"HotKey", key::Letter('q'), 4}),
                         CaseName<EndingCase>);

TEST(MenuSelection, GivenThreeKeysWhenMenuRunsThenA25MsPauseBeforeEachReadAnd100MsAtTheEnd) {
  DialogMachine testPc;
  DialogRecord dialog = RangeMenu(1);
  testPc.Type({key::Down, key::Down, key::Enter});
  int64_t start = testPc.Now();

  RunMenu(dialog);

  EXPECT_EQ(testPc.Now() - start, (3 * 25 + 100) * 1000);
}

TEST(MenuSelection, GivenMonochromeScreenWhenWaitingThenBlackOnLightGreyAndHighlightLightGreyOnBlack) {
  DialogMachine testPc(pc::Adapter::Herc);
  DialogRecord dialog = RangeMenu(1);
  Screen before = testPc.Snapshot();
  testPc.AtWait(
      [&] {
        EXPECT_TRUE(testPc.AllAttribute(MenuLeft, LineRowOnScreen(1), MenuColumns, 0x07));
        EXPECT_TRUE(testPc.AllAttribute(MenuLeft, LineRowOnScreen(2), MenuColumns, 0x70));
        EXPECT_TRUE(testPc.AllAttribute(MenuLeft, 8, MenuColumns, 0x70));
      },
      key::Enter);

  EXPECT_EQ(RunMenu(dialog), 1);
  EXPECT_EQ(dialog.BackColor, 7);
  EXPECT_EQ(dialog.ForeColor, 0);
  EXPECT_EQ(testPc.Snapshot(), before);
}

TEST(MenuSelection, GivenNoLinesWhenRunThenBoxShownAndNothingChosen) {
  DialogMachine testPc;
  DialogRecord dialog = RangeMenu(1);
  dialog.LineCount = 0;
  Screen before = testPc.Snapshot();
  testPc.AtWait([&] { EXPECT_EQ(testPc.Text(MenuLeft, 8, MenuColumns), "       Practice range       "); }, key::Down);
  testPc.Type(key::Enter);

  EXPECT_EQ(RunMenu(dialog), 0);
  EXPECT_EQ(testPc.Snapshot(), before);
}

// ---- The mouse, as a scripted session drives it

DialogRecord ScriptedMenu;
int16_t ScriptedResult = -1;

void RunRangeMenu() {
  ResetProgramState();
  ResetDialogLayout();
  MouseReset();
  ScriptedMenu = RangeMenu(1);
  ScriptedResult = RunMenu(ScriptedMenu);
}

std::string Script(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) (text += line) += '\n';
  return text;
}

struct MouseCase {
  const char* Name;
  std::string Script{};
  int16_t Result{};
};

class MenuMouse : public testing::TestWithParam<MouseCase> {};

TEST_P(MenuMouse, GivenMouseWhenMovedAndClickedThenBarMovesAndButtonsChooseOrCancel) {
  ScriptedResult = -1;
  auto run = host::RunScript(GetParam().Script, &RunRangeMenu);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(ScriptedResult, GetParam().Result);
}

INSTANTIATE_TEST_SUITE_P(
    MenuSelection, MenuMouse,
    testing::Values(
        MouseCase{"FourPollsDownThenLeftClick",
                  Script({R"(expect-cell 27 10 " " 71)", "mouse move 1 x4", R"(expect-cell 27 10 " " 1F)",
                          R"(expect-cell 27 11 " " 71)", "mouse click left"}),
                  2},
        MouseCase{"FourPollsUpFromLine1ThenLeftClick",
                  Script({"mouse move -1 x4", R"(expect-cell 27 13 " " 71)", "mouse click left"}), 4},
        MouseCase{"RightClickCancels", Script({"mouse move 1 x4", "mouse click right"}), 0},
        MouseCase{"MiddleClickCancels", Script({"mouse click middle"}), 0},
        // The right button held with the left one cancels; the left alone would choose.
        MouseCase{"LeftAndRightTogetherCancel", Script({"mouse click left+right"}), 0}),
    CaseName<MouseCase>);

}  // namespace
