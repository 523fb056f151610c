#include "dialogs/form.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_test_machine.h"
#include "dialogs/message_box.h"
#include "dialogs/window_stack.h"
#include "input/keys.h"
#include "pc/pc_test_support.h"

namespace {

using dialog_test::CaseName;
using dialog_test::Corners;
using dialog_test::DialogMachine;
using dialog_test::Screen;
namespace key = dialog_test::keys;

using pc_test::PrintTo;

constexpr uint8_t WhiteOnBlue = 0x1F;
constexpr uint8_t BlueOnLightGrey = 0x71;  // the highlight: ForeColor 15 shows as 7 behind

// Three fields: a whole number, a number with 2 decimals and a text of up to 12 characters.
// Width 7, FieldWidth 24, Left 24, Top 9: the box spans columns 24 to 57 and rows 9 to 16, the
// field column is columns 33 to 57, the fields stand on rows 11 to 13, the help line on row 15.
struct SetUpForm {
  explicit SetUpForm(uint8_t selected = 1, std::string name = "Clavimar") {
    Dialog.Title = "Set up";
    Dialog.HelpLine = "<Enter> accept, <Esc> abort";
    Dialog.Lines[1] = "Channel";
    Dialog.Lines[2] = "Tempo";
    Dialog.Lines[3] = "Name";
    Dialog.HotKeys[1] = 'C';  // a record reused from a menu; a form shows no hot keys
    Dialog.LineCount = 3;
    Dialog.Selected = selected;
    Dialog.BackColor = 1;
    Dialog.ForeColor = 15;
    SetFieldKinds(Fields, NumericField);
    Fields.Kinds[3] = TextField;
    Fields.Values[1] = 10;
    Fields.Sizes[1] = 0;
    Fields.Values[2] = 2.5;
    Fields.Sizes[2] = 2;
    Fields.Texts[3] = name;
    Fields.Sizes[3] = 12;
    Fields.HelpProc = ShowEditHelp;
    FitFormWidths(Dialog, Fields);
    CenterFormLeft(Dialog);
    CenterTop(Dialog);
  }

  DialogRecord Dialog;
  FormFields Fields;
};

constexpr int BoxLeft = 24, BoxTop = 9, BoxColumns = 34, BoxRight = 57, BoxBottom = 16;
constexpr int FieldLeft = 33, FieldWidth = 24;
constexpr int FieldRow(int field) { return 10 + field; }

const std::vector<std::string> SetUpRows = {
    "              Set up              ",
    "                                  ",
    " Channel 10                       ",
    " Tempo   2.50                     ",
    " Name    Clavimar                 ",
    "                                  ",
    "   <Enter> accept, <Esc> abort    ",
    "                                  ",
};

// True when field's row has FieldWidth cells in highlight colours from the field column's first
// column, and every other cell of the box is in normal colours.
bool HighlightOn(DialogMachine& testPc, int field) {
  for (int row = BoxTop; row <= BoxBottom; ++row) {
    bool current = row == FieldRow(field);
    if (!testPc.AllAttribute(BoxLeft, row, FieldLeft - BoxLeft, WhiteOnBlue)) return false;
    if (!testPc.AllAttribute(FieldLeft, row, FieldWidth, current ? BlueOnLightGrey : WhiteOnBlue)) return false;
    if (testPc.Attribute(BoxRight, row) != WhiteOnBlue) return false;
  }
  return true;
}

TEST(DataEntryForm, GivenFormWhenFirstFieldWaitsThenLabelsValuesAndHelpInTheBoxAndFieldColumnIsTheWindow) {
  DialogMachine testPc;
  SetUpForm form;
  Screen before = testPc.Snapshot();
  testPc.AtWait(
      [&] {
        for (int row = BoxTop; row <= BoxBottom; ++row) {
          EXPECT_EQ(testPc.Text(BoxLeft, row, BoxColumns), SetUpRows[row - BoxTop]) << "row " << row;
          EXPECT_TRUE(testPc.SameCells(before, BoxLeft - 1, row, 1)) << "row " << row;
          EXPECT_TRUE(testPc.SameCells(before, BoxRight + 1, row, 1)) << "row " << row;
        }
        EXPECT_TRUE(testPc.SameCells(before, 1, BoxTop - 1, 80));
        EXPECT_TRUE(testPc.SameCells(before, 1, BoxBottom + 1, 80));
        EXPECT_TRUE(HighlightOn(testPc, 1));
        EXPECT_EQ(GetWindow(), Corners(FieldLeft, BoxTop, BoxRight, BoxBottom));
        EXPECT_EQ(ScreenColumn(), FieldLeft);
        EXPECT_EQ(ScreenRow(), FieldRow(1));
        EXPECT_FALSE(testPc.Machine.Video.CursorHidden());
      },
      key::Esc);

  RunForm(form.Dialog, form.Fields);

  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(form.Dialog.HotKeys[1], ' ');
  EXPECT_EQ(form.Dialog.Lines[2], "Tempo  ");
}

TEST(DataEntryForm, GivenEmptyTextFieldWhenItsEditorStartsThenItsRowIsFieldWidthBlanksInHighlightColours) {
  DialogMachine testPc;
  SetUpForm form(3, "");
  bool blankHighlight = false, othersNormal = false;
  testPc.AtWait(
      [&] {
        blankHighlight = testPc.Text(FieldLeft, FieldRow(3), FieldWidth + 1) == std::string(FieldWidth + 1, ' ');
        othersNormal = HighlightOn(testPc, 3);
      },
      key::Esc);

  RunForm(form.Dialog, form.Fields);

  EXPECT_TRUE(blankHighlight);
  EXPECT_TRUE(othersNormal);
}

struct MoveCase {
  const char* Name;
  uint8_t Selected = 1;
  std::vector<pc::Keystroke> Keys{};
  int Field = 0;
};

class FormMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(FormMoves, GivenFieldWhenMovingKeyPressedThenTheFieldEditedNextIsHighlighted) {
  const MoveCase& c = GetParam();
  DialogMachine testPc;
  SetUpForm form(c.Selected);
  testPc.Type(c.Keys);
  int row = 0;
  bool highlighted = false;
  testPc.AtWait(
      [&] {
        row = ScreenRow();
        highlighted = HighlightOn(testPc, c.Field);
      },
      key::Esc);

  RunForm(form.Dialog, form.Fields);

  EXPECT_EQ(row, FieldRow(c.Field));
  EXPECT_TRUE(highlighted);
}

INSTANTIATE_TEST_SUITE_P(
    DataEntryForm, FormMoves,
    testing::Values(MoveCase{.Name = "TabOnLastFieldGoesToFirst", .Selected = 3, .Keys = {key::Tab}, .Field = 1},
                    MoveCase{.Name = "DownOnLastFieldGoesToFirst", .Selected = 3, .Keys = {key::Down}, .Field = 1},
                    MoveCase{.Name = "ShiftTabOnFirstFieldGoesToLast", .Keys = {key::ShiftTab}, .Field = 3},
                    MoveCase{.Name = "UpOnFirstFieldGoesToLast", .Keys = {key::Up}, .Field = 3},
                    MoveCase{.Name = "TabAndDownStepOn", .Keys = {key::Tab, key::Down}, .Field = 3},
                    MoveCase{.Name = "ShiftTabAndUpStepBack", .Selected = 3, .Keys = {key::ShiftTab, key::Up}, .Field = 1},
                    MoveCase{.Name = "RightAndLeftStayInTheField", .Selected = 2, .Keys = {key::Right, key::Left}, .Field = 2},
                    MoveCase{.Name = "SelectedPastLineCountStartsOnFirst", .Selected = 4, .Field = 1},
                    MoveCase{.Name = "SelectedZeroStartsOnFirst", .Selected = 0, .Field = 1}),
    CaseName<MoveCase>);

struct EndCase {
  const char* Name;
  std::vector<pc::Keystroke> Keys{};
  Real Channel = 0;
  Real Tempo = 0;
  std::string Text{};
  uint8_t LastKey = 0;
};

class FormEnds : public testing::TestWithParam<EndCase> {};

TEST_P(FormEnds, GivenEditsWhenFormEndsThenEnterKeepsEveryEditAndEscRestoresEveryField) {
  const EndCase& c = GetParam();
  DialogMachine testPc;
  SetUpForm form;
  testPc.Type(c.Keys);

  RunForm(form.Dialog, form.Fields);

  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(form.Fields.Values[1], c.Channel);
  EXPECT_DOUBLE_EQ(form.Fields.Values[2], c.Tempo);
  EXPECT_EQ(form.Fields.Texts[3], c.Text);
  EXPECT_EQ(LastKey, c.LastKey);
}

constexpr pc::Keystroke Seven = key::Letter('7'), Nine = key::Letter('9'), X = key::Letter('X');

INSTANTIATE_TEST_SUITE_P(
    DataEntryForm, FormEnds,
    testing::Values(
        EndCase{.Name = "EnterUneditedKeepsValues", .Keys = {key::Enter}, .Channel = 10, .Tempo = 2.5,
                .Text = "Clavimar", .LastKey = 13},
        EndCase{.Name = "EnterKeepsTheFieldJustEdited", .Keys = {Seven, key::Enter}, .Channel = 70, .Tempo = 2.5,
                .Text = "Clavimar", .LastKey = 13},
        EndCase{.Name = "EnterOnMiddleFieldKeepsEarlierAndCurrentEdits", .Keys = {Seven, key::Tab, Nine, key::Enter},
                .Channel = 70, .Tempo = 9.5, .Text = "Clavimar", .LastKey = 13},
        EndCase{.Name = "EnterOnLastFieldKeepsAllThree", .Keys = {Seven, key::Down, Nine, key::Down, X, key::Enter},
                .Channel = 70, .Tempo = 9.5, .Text = "Xlavimar", .LastKey = 13},
        EndCase{.Name = "EnterAfterWrappingKeepsTheFieldLeftEarlier", .Keys = {key::Up, X, key::Down, Seven, key::Enter},
                .Channel = 70, .Tempo = 2.5, .Text = "Xlavimar", .LastKey = 13},
        EndCase{.Name = "EscRestoresTheFieldBeingEdited", .Keys = {Seven, key::Esc}, .Channel = 10, .Tempo = 2.5,
                .Text = "Clavimar", .LastKey = 27},
        EndCase{.Name = "EscRestoresFieldsLeftEarlier", .Keys = {Seven, key::Tab, Nine, key::Tab, X, key::Up, key::Esc},
                .Channel = 10, .Tempo = 2.5, .Text = "Clavimar", .LastKey = 27},
        EndCase{.Name = "EscAfterWrappingRestoresAll", .Keys = {Seven, key::Up, X, key::Tab, key::Tab, Nine, key::Esc},
                .Channel = 10, .Tempo = 2.5, .Text = "Clavimar", .LastKey = 27}),
    CaseName<EndCase>);

TEST_P(FormEnds, GivenFormOverAWindowWhenItEndsThenScreenWindowAndColoursAsBeforeAndCursorShown) {
  DialogMachine testPc;
  SetWindow(3, 2, 78, 24);
  MoveCursor(10, 5);
  SetCursorLines(4, 7);
  SetTextAttribute(0x4E);
  Screen before = testPc.Snapshot();
  SetUpForm form;
  testPc.Type(GetParam().Keys);
  int64_t start = testPc.Now();

  RunForm(form.Dialog, form.Fields);

  EXPECT_EQ(testPc.Now() - start, 100 * 1000);
  EXPECT_EQ(testPc.Snapshot(), before);
  EXPECT_EQ(GetWindow(), Corners(3, 2, 78, 24));
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(testPc.Machine.Video.CursorStart(), 4);
  EXPECT_EQ(testPc.Machine.Video.CursorEnd(), 7);
  EXPECT_EQ(WindowStack.Depth, 0);
}

TEST(DataEntryForm, GivenF1InAFieldWhenHelpClosesThenEditingGoesOnInTheSameFieldAtTheSameCursorAndColours) {
  DialogMachine testPc;
  SetUpForm form;
  Screen beforeHelp;
  int column = 0, row = 0;
  uint8_t attribute = 0, cursorStart = 0, cursorEnd = 0;
  testPc.Type({key::Tab, key::Right, key::Right});
  testPc.AtWait(
      [&] {
        beforeHelp = testPc.Snapshot();
        column = ScreenColumn();
        row = ScreenRow();
        attribute = TextAttribute();
        cursorStart = testPc.Machine.Video.CursorStart();
        cursorEnd = testPc.Machine.Video.CursorEnd();
      },
      key::F1);
  testPc.AtWait(
      [&] {
        // The help box, white on black, covers the form; the cells beside it are not the form's.
        EXPECT_EQ(testPc.Text(16, 7, 49), "                 Edit Menu Help                  ");
        EXPECT_EQ(testPc.Text(16, 11, 49), "      <F2>        back to original value         ");
        EXPECT_EQ(testPc.Text(16, 17, 49), " Press any key or mouse button to continue . . . ");
        for (int r = 7; r <= 18; ++r) {
          EXPECT_TRUE(testPc.AllAttribute(16, r, 49, 0x0F)) << "row " << r;
          EXPECT_TRUE(testPc.SameCells(beforeHelp, 15, r, 1)) << "row " << r;
          EXPECT_TRUE(testPc.SameCells(beforeHelp, 65, r, 1)) << "row " << r;
        }
        EXPECT_EQ(WindowStack.Depth, 2);
      },
      key::Esc);
  testPc.AtWait(
      [&] {
        EXPECT_EQ(testPc.Snapshot(), beforeHelp);
        EXPECT_EQ(ScreenColumn(), column);
        EXPECT_EQ(ScreenRow(), row);
        EXPECT_EQ(TextAttribute(), attribute);
        EXPECT_EQ(testPc.Machine.Video.CursorStart(), cursorStart);
        EXPECT_EQ(testPc.Machine.Video.CursorEnd(), cursorEnd);
        EXPECT_EQ(GetWindow(), Corners(FieldLeft, BoxTop, BoxRight, BoxBottom));
      },
      Nine);
  testPc.Type(key::Enter);

  RunForm(form.Dialog, form.Fields);

  EXPECT_EQ(column, FieldLeft + 2);
  EXPECT_EQ(row, FieldRow(2));
  EXPECT_EQ(attribute, BlueOnLightGrey);
  EXPECT_DOUBLE_EQ(form.Fields.Values[2], 2.9);
  EXPECT_TRUE(testPc.Host.Steps.empty());
}

TEST(DataEntryForm, GivenTextFieldOf90WhenTypedPast80ThenTheResultIsCutTo80) {
  DialogMachine testPc;
  DialogRecord dialog;
  dialog.Lines[1] = "Name";
  dialog.LineCount = 1;
  dialog.Selected = 1;
  dialog.BackColor = 1;
  dialog.ForeColor = 15;
  FormFields fields;
  SetFieldKinds(fields, TextField);
  fields.Sizes[1] = 90;
  fields.Texts[1] = std::string(78, 'a');
  FitFormWidths(dialog, fields);
  CenterFormLeft(dialog);
  dialog.Top = 5;
  testPc.Type({key::End, key::Letter('x'), key::Letter('y'), key::Letter('z'), key::Enter});

  RunForm(dialog, fields);

  EXPECT_EQ(fields.Texts[1], std::string(78, 'a') + "xy");
  EXPECT_TRUE(testPc.Host.Steps.empty());
}

TEST(DataEntryForm, GivenMonochromeScreenWhenWaitingThenBlackOnLightGreyAndTheFieldLightGreyOnBlack) {
  DialogMachine testPc(pc::Adapter::Herc);
  SetUpForm form(2);
  bool inColours = false;
  testPc.AtWait(
      [&] {
        inColours = testPc.AllAttribute(BoxLeft, BoxTop, BoxColumns, 0x70) &&
                    testPc.AllAttribute(BoxLeft, FieldRow(2), FieldLeft - BoxLeft, 0x70) &&
                    testPc.AllAttribute(FieldLeft, FieldRow(2), FieldWidth, 0x07) &&
                    testPc.AllAttribute(FieldLeft, FieldRow(3), FieldWidth, 0x70);
      },
      key::Enter);

  RunForm(form.Dialog, form.Fields);

  EXPECT_TRUE(inColours);
  EXPECT_EQ(form.Dialog.BackColor, 7);
  EXPECT_EQ(form.Dialog.ForeColor, 0);
}

struct NoFieldsCase {
  const char* Name;
  std::vector<pc::Keystroke> Keys{};
  uint8_t LastKey = 0;
};

class FormWithoutFields : public testing::TestWithParam<NoFieldsCase> {};

TEST_P(FormWithoutFields, GivenNoLinesWhenKeysPressedThenBoxShownUntilEnterOrEscAndNothingEdited) {
  const NoFieldsCase& c = GetParam();
  DialogMachine testPc;
  SetUpForm form;
  form.Dialog.LineCount = 0;
  Screen before = testPc.Snapshot();
  testPc.AtWait([&] { EXPECT_EQ(testPc.Text(BoxLeft, BoxTop, BoxColumns), SetUpRows[0]); }, c.Keys.front());
  testPc.Type(std::vector<pc::Keystroke>(c.Keys.begin() + 1, c.Keys.end()));

  RunForm(form.Dialog, form.Fields);

  EXPECT_EQ(LastKey, c.LastKey);
  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(form.Fields.Values[1], 10);
  EXPECT_EQ(testPc.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    DataEntryForm, FormWithoutFields,
    testing::Values(NoFieldsCase{.Name = "EnterEnds", .Keys = {key::Tab, key::Letter('7'), key::Enter}, .LastKey = 13},
                    NoFieldsCase{.Name = "EscEnds", .Keys = {key::Down, key::Esc}, .LastKey = 27}),
    CaseName<NoFieldsCase>);

}  // namespace
