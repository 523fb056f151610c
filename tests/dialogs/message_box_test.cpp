#include "dialogs/message_box.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_test_machine.h"
#include "dialogs/window_stack.h"
#include "host/script/script_host.h"
#include "input/keys.h"
#include "pc/pc_test_support.h"
#include "settings/program_settings.h"

namespace {

using dialog_test::CaseName;
using dialog_test::Corners;
using dialog_test::DialogMachine;
using dialog_test::Screen;
namespace key = dialog_test::keys;

using pc_test::PrintTo;

// Width 24, Left 28, Top 9: the box spans columns 28 to 53 and rows 9 to 15. The hot keys are
// set after fitting, as a record reused from a menu would hold them.
DialogRecord Notice() {
  DialogRecord dialog;
  dialog.Title = "Notice";
  dialog.HelpLine = "Press any key";
  dialog.Lines[1] = "MIDI interface not found";
  dialog.Lines[2] = "Running without MIDI";
  dialog.LineCount = 2;
  dialog.BackColor = 4;
  dialog.ForeColor = 14;
  FitMenuWidth(dialog);
  CenterLeft(dialog);
  CenterTop(dialog);
  dialog.HotKeys[1] = 'M';
  dialog.HotKeys[2] = 'R';
  dialog.HotKeys[3] = 'X';
  return dialog;
}

const std::vector<std::string> NoticeRows = {
    "          Notice          ",
    "                          ",
    " MIDI interface not found ",
    "   Running without MIDI   ",
    "                          ",
    "      Press any key       ",
    "                          ",
};

constexpr uint8_t YellowOnRed = 0x4E;

TEST(MessageBox, GivenMessageWhenWaitingThenCentredLinesInItsColoursOverTheScreen) {
  DialogMachine testPc;
  DialogRecord dialog = Notice();
  Screen before = testPc.Snapshot();
  testPc.AtWait(
      [&] {
        EXPECT_EQ(GetWindow(), Corners(28, 9, 53, 15));
        for (int row = 9; row <= 15; ++row) {
          EXPECT_EQ(testPc.Text(28, row, 26), NoticeRows[row - 9]) << "row " << row;
          EXPECT_TRUE(testPc.AllAttribute(28, row, 26, YellowOnRed)) << "row " << row;
          EXPECT_TRUE(testPc.SameCells(before, 27, row, 1));
          EXPECT_TRUE(testPc.SameCells(before, 54, row, 1));
        }
        EXPECT_TRUE(testPc.SameCells(before, 1, 8, 80));
        EXPECT_TRUE(testPc.SameCells(before, 1, 16, 80));
        EXPECT_TRUE(testPc.Machine.Video.CursorHidden());
      },
      key::Esc);

  ShowMessage(dialog);

  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(dialog.HotKeys[1], ' ');
  EXPECT_EQ(dialog.HotKeys[2], ' ');
  EXPECT_EQ(dialog.HotKeys[3], 'X');
  EXPECT_EQ(dialog.Lines[2], "Running without MIDI");
}

TEST(MessageBox, GivenMessageOverAWindowWhenKeyPressedThenScreenWindowCursorAndColoursAsBefore) {
  DialogMachine testPc;
  SetWindow(5, 3, 75, 22);
  MoveCursor(9, 9);
  SetCursorLines(4, 7);
  SetTextAttribute(0x2A);
  Screen before = testPc.Snapshot();
  DialogRecord dialog = Notice();
  testPc.Type(key::Enter);

  ShowMessage(dialog);

  EXPECT_EQ(testPc.Snapshot(), before);
  EXPECT_EQ(GetWindow(), Corners(5, 3, 75, 22));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(testPc.Machine.Video.CursorStart(), 4);
  EXPECT_EQ(testPc.Machine.Video.CursorEnd(), 7);
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(WindowStack.Depth, 0);
  EXPECT_EQ(LastKey, 13);
}

// ---- A mouse button ends the wait, as a scripted session shows

bool ScreenPutBack = false;
uint8_t LastKeyAfterMessage = 0;

void ShowNoticeOverText() {
  ResetProgramState();
  ResetDialogLayout();
  MouseReset();
  SetColors(2, 15);
  for (int i = 0; i < 25; ++i) WriteText("Practice range, options and the score, row after row.\r\n");
  const uint8_t* cells = pc::TextMemory(0xB800);
  Screen before(cells, cells + 4000);
  LastKey = 99;
  DialogRecord dialog = Notice();
  ShowMessage(dialog);
  ScreenPutBack = Screen(cells, cells + 4000) == before;
  LastKeyAfterMessage = LastKey;
}

struct ButtonCase {
  const char* Name;
  const char* Button;
  uint8_t LastKey{};
};

class MessageBoxButton : public testing::TestWithParam<ButtonCase> {};

TEST_P(MessageBoxButton, GivenMessageWhenMouseButtonClickedThenItEndsAndScreenPutBack) {
  ScreenPutBack = false;
  std::string script = std::string(R"(expect-row 11 "Practice range, options and MIDI interface not found")") +
                       "\nmouse click " + GetParam().Button + "\n";
  auto run = host::RunScript(script, &ShowNoticeOverText);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_TRUE(ScreenPutBack);
  EXPECT_EQ(LastKeyAfterMessage, GetParam().LastKey);
}

INSTANTIATE_TEST_SUITE_P(MessageBox, MessageBoxButton,
                         testing::Values(ButtonCase{"LeftKeepsLastKey", "left", 99},
                                         ButtonCase{"RightGivesEsc", "right", 27},
                                         ButtonCase{"MiddleGivesEsc", "middle", 27}),
                         CaseName<ButtonCase>);

// ---- Panels

TEST(MessageBox, GivenPanelWhenShownThenItStaysSavesNothingAndEarlierWindowIsActiveAtItsTopLeft) {
  DialogMachine testPc;
  SetWindow(5, 3, 75, 22);
  MoveCursor(9, 9);
  SetCursorLines(4, 7);
  Screen before = testPc.Snapshot();
  DialogRecord dialog;
  dialog.Lines[1] = "Options";
  dialog.Lines[2] = "Colours are numbers from 0 to 15";
  dialog.HotKeys[1] = 'O';
  dialog.LineCount = 2;
  dialog.Left = 1;
  dialog.Top = 1;
  dialog.Width = 78;
  dialog.BackColor = 1;
  dialog.ForeColor = 15;

  ShowPanel(dialog);

  // Without a title, line 1 stands on the box's first row.
  EXPECT_EQ(testPc.Text(1, 1, 80), std::string(36, ' ') + "Options" + std::string(37, ' '));
  EXPECT_EQ(testPc.Text(1, 2, 80), std::string(24, ' ') + "Colours are numbers from 0 to 15" + std::string(24, ' '));
  EXPECT_EQ(testPc.Text(1, 3, 80), std::string(80, ' '));
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(testPc.AllAttribute(1, row, 80, 0x1F)) << "row " << row;
  EXPECT_TRUE(testPc.SameCells(before, 1, 4, 80 * 22));
  EXPECT_EQ(WindowStack.Depth, 0);
  EXPECT_EQ(GetWindow(), Corners(5, 3, 75, 22));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(testPc.Machine.Video.CursorStart(), 4);
  EXPECT_EQ(testPc.Machine.Video.CursorEnd(), 7);
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(dialog.HotKeys[1], ' ');
}

struct MonochromeCase {
  const char* Name;
  bool Panel{};
};

class MonochromeBox : public testing::TestWithParam<MonochromeCase> {};

TEST_P(MonochromeBox, GivenMode7WhenBoxShownThenBlackOnLightGreyWhateverTheRecordHeld) {
  DialogMachine testPc(pc::Adapter::Herc);
  DialogRecord dialog = Notice();
  bool blackOnLightGrey = true;
  auto look = [&] {
    for (int row = 9; row <= 15; ++row) blackOnLightGrey = blackOnLightGrey && testPc.AllAttribute(28, row, 26, 0x70);
  };
  if (GetParam().Panel) {
    ShowPanel(dialog);
    look();
  } else {
    testPc.AtWait(look, key::Esc);
    ShowMessage(dialog);
  }

  EXPECT_TRUE(blackOnLightGrey);
  EXPECT_EQ(dialog.BackColor, 7);
  EXPECT_EQ(dialog.ForeColor, 0);
}

INSTANTIATE_TEST_SUITE_P(MessageBox, MonochromeBox,
                         testing::Values(MonochromeCase{"Panel", true}, MonochromeCase{"Message", false}),
                         CaseName<MonochromeCase>);

// ---- The field editors' help box

struct HelpColourCase {
  const char* Name;
  int16_t MenuForeColor{}, MenuBackColor{};
  uint8_t Attribute{};
};

class EditHelpColours : public testing::TestWithParam<HelpColourCase> {};

TEST_P(EditHelpColours, GivenMenuColoursWhenHelpShownThenBlueOrBlackBehindTheMenusTextColour) {
  const HelpColourCase& c = GetParam();
  DialogMachine testPc;
  ProgramSettings.MenuForeColor = c.MenuForeColor;
  ProgramSettings.MenuBackColor = c.MenuBackColor;
  bool inColours = true;
  testPc.AtWait(
      [&] {
        for (int row = 7; row <= 18; ++row) inColours = inColours && testPc.AllAttribute(16, row, 49, c.Attribute);
      },
      key::Esc);

  ShowEditHelp();

  EXPECT_TRUE(inColours);
}

INSTANTIATE_TEST_SUITE_P(
    MessageBox, EditHelpColours,
    testing::Values(
        HelpColourCase{.Name = "WhiteOnBlueGivesWhiteOnBlack", .MenuForeColor = 15, .MenuBackColor = 1, .Attribute = 0x0F},
        HelpColourCase{.Name = "BlueOnLightGreyGivesBlueOnGreen", .MenuForeColor = 1, .MenuBackColor = 7, .Attribute = 0x21},
        HelpColourCase{.Name = "BlackOnBlueGivesBlackOnBlue", .MenuForeColor = 0, .MenuBackColor = 1, .Attribute = 0x10},
        HelpColourCase{.Name = "YellowOnBlackGivesYellowOnBlue", .MenuForeColor = 14, .MenuBackColor = 0, .Attribute = 0x1E}),
    CaseName<HelpColourCase>);

TEST(MessageBox, GivenEditHelpWhenWaitingThenSevenKeyLinesInABoxAtColumns16To64Rows7To18) {
  DialogMachine testPc;
  Screen before = testPc.Snapshot();
  const std::vector<std::string> rows = {
      "                 Edit Menu Help                  ",
      "                                                 ",
      "      <Enter>     accepts all values             ",
      "      <Esc>       aborts                         ",
      "      <F2>        back to original value         ",
      "      <Ctrl-End>  delete to end                  ",
      "      <Ctrl-Home> delete to beginning            ",
      "      <Insert>    toggles insert/overstrike      ",
      "      <F1>        brings up help screen          ",
      "                                                 ",
      " Press any key or mouse button to continue . . . ",
      "                                                 ",
  };
  testPc.AtWait(
      [&] {
        EXPECT_EQ(GetWindow(), Corners(16, 7, 64, 18));
        for (int row = 7; row <= 18; ++row) {
          EXPECT_EQ(testPc.Text(16, row, 49), rows[row - 7]) << "row " << row;
          EXPECT_TRUE(testPc.SameCells(before, 15, row, 1));
          EXPECT_TRUE(testPc.SameCells(before, 65, row, 1));
        }
        EXPECT_TRUE(testPc.SameCells(before, 1, 6, 80));
        EXPECT_TRUE(testPc.SameCells(before, 1, 19, 80));
      },
      key::Esc);

  ShowEditHelp();

  EXPECT_EQ(testPc.Snapshot(), before);
}

TEST(MessageBox, GivenFieldBeingEditedWhenHelpClosesThenScreenWindowCursorColoursAndLayoutAsFound) {
  DialogMachine testPc;
  // A form's box is open and its field column is the window, as when a field editor runs.
  PushWindow(7, 5, 73, 19);
  SetWindow(51, 5, 73, 19);
  MoveCursor(5, 3);
  SetTextAttribute(0x71);
  SetCursorLines(4, 7);
  BoxHeight = 14;
  TitleOffset = -1;
  Screen before = testPc.Snapshot();
  testPc.Type(key::F1);

  ShowEditHelp();

  EXPECT_EQ(testPc.Snapshot(), before);
  EXPECT_EQ(GetWindow(), Corners(51, 5, 73, 19));
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(TextAttribute(), 0x71);
  EXPECT_EQ(testPc.Machine.Video.CursorStart(), 4);
  EXPECT_EQ(testPc.Machine.Video.CursorEnd(), 7);
  EXPECT_EQ(BoxHeight, 14);
  EXPECT_EQ(TitleOffset, -1);
  EXPECT_EQ(WindowStack.Depth, 1);
}

}  // namespace
