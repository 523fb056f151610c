#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "input/input_test_machine.h"
#include "input/keys.h"
#include "input/mouse.h"

namespace {

using input_test::Keys;
using input_test::TestMachine;
using input_test::TypedScanCode;
using input_test::Typing;

constexpr pc::Keystroke Enter{13, 28}, Esc{27, 1}, Tab{9, 15}, ShiftTab{0, 15}, Backspace{8, 14};
constexpr pc::Keystroke Home{0, 71}, Up{0, 72}, PgUp{0, 73}, Left{0, 75}, Right{0, 77}, End{0, 79};
constexpr pc::Keystroke Down{0, 80}, PgDn{0, 81}, Ins{0, 82}, Del{0, 83};
constexpr pc::Keystroke F1{0, 59}, F2{0, 60}, F3{0, 61}, CtrlLeft{0, 115}, CtrlEnd{0, 117}, CtrlHome{0, 119};
constexpr pc::Keystroke CtrlA{1, 30}, CtrlG{7, 34}, CtrlJ{10, 36}, CtrlZ{26, 44}, Ctrl2{0, 3};

constexpr pc::Keystroke AltChar(uint8_t code) { return {code, 0}; }

constexpr uint8_t FieldColumn = 11, FieldRow = 5;

// What the screen showed while the last key was on its way.
struct Seen {
  std::string Row;  // the field's row from the field's first cell, trailing blanks removed
  uint8_t Column = 0;
  uint8_t RowNumber = 0;
  uint8_t ShapeFirst = 0, ShapeLast = 0;
};

class LineEditorTest : public testing::Test {
 protected:
  // One step per idle poll, as a person types; the last one looks at the screen first.
  void Feed(std::vector<std::function<void()>> steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      bool last = i + 1 == steps.size();
      Pc.Host.Steps.push_back([this, step = std::move(steps[i]), last] {
        if (last) Before = Look();
        step();
      });
    }
  }
  void Feed(const std::vector<pc::Keystroke>& keys) {
    std::vector<std::function<void()>> steps;
    for (pc::Keystroke key : keys) steps.push_back([this, key] { Pc.Machine.Keyboard.Push(key); });
    Feed(std::move(steps));
  }

  std::string RowText(uint8_t row, uint8_t fromColumn = FieldColumn) {
    const uint8_t* cells = Pc.Machine.Video.VisiblePage();
    std::string text;
    for (int column = fromColumn; column <= 80; ++column) text += static_cast<char>(cells[((row - 1) * 80 + column - 1) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  Seen Look() {
    pc::BiosVideo& video = Pc.Machine.Video;
    return {.Row = RowText(FieldRow),
            .Column = static_cast<uint8_t>(video.CursorColumn() + 1),
            .RowNumber = static_cast<uint8_t>(video.CursorRow() + 1),
            .ShapeFirst = video.CursorStart(),
            .ShapeLast = video.CursorEnd()};
  }

  void Edit(std::string& text, uint8_t maxLength, CharacterSet refused = {}, HelpProcedure help = nullptr) {
    PlaceCursor(FieldColumn, FieldRow);
    EditLine(text, maxLength, refused, help);
  }

  TestMachine Pc;
  Seen Before;
};

struct EditCase {
  const char* Name;
  bool Insert = false;  // Ins is pressed first
  std::string Text;
  uint8_t MaxLength = 10;
  std::vector<pc::Keystroke> Keys;  // the last one ends editing
  std::string Edited;
  std::string Row;      // the field's row before the last key
  uint8_t Column = 0;   // the cursor's column before the last key
  uint8_t Key = KeyEnter;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class EditKeys : public LineEditorTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, GivenTextWhenKeysPressedThenTextScreenAndCursorFollow) {
  const EditCase& c = GetParam();
  std::vector<pc::Keystroke> keys = c.Keys;
  if (c.Insert) keys.insert(keys.begin(), Ins);
  Feed(keys);
  std::string text = c.Text;

  Edit(text, c.MaxLength);

  EXPECT_EQ(text, c.Edited);
  EXPECT_EQ(Before.Row, c.Row);
  EXPECT_EQ(Before.Column, c.Column);
  EXPECT_EQ(Before.RowNumber, FieldRow);
  EXPECT_EQ(LastKey, c.Key);
}

// The field starts in column 11: the cursor stands in column 11 + the characters before it.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditKeys,
    testing::Values(
        EditCase{.Name = "TypingOverwritesFromFirstCharacter", .Text = "abc", .Keys = Keys({"xy", Enter}), .Edited = "xyc", .Row = "xyc", .Column = 13},
        EditCase{.Name = "TypingBehindLastCharacterAppends", .Text = "ab", .Keys = Keys({End, "cd", Enter}), .Edited = "abcd", .Row = "abcd", .Column = 15},
        EditCase{.Name = "FullFieldKeepsReplacingLastCharacter", .Text = "abc", .MaxLength = 3, .Keys = Keys({"wxyz", Enter}), .Edited = "wxz", .Row = "wxz", .Column = 13},
        EditCase{.Name = "FullFieldRefusesTypingBehindLastCharacter", .Text = "abc", .MaxLength = 3, .Keys = Keys({End, "x", Enter}), .Edited = "abc", .Row = "abc", .Column = 13},
        EditCase{.Name = "EmptyFieldFillsThenReplacesLast", .Text = "", .MaxLength = 3, .Keys = Keys({"abcd", Enter}), .Edited = "abd", .Row = "abd", .Column = 13},
        EditCase{.Name = "BackspaceDeletesCharacterBeforeCursor", .Text = "abcd", .Keys = Keys({Right, Right, Backspace, Enter}), .Edited = "acd", .Row = "acd", .Column = 12},
        EditCase{.Name = "BackspaceOnFirstCharacterChangesNothing", .Text = "abc", .Keys = Keys({Backspace, Enter}), .Edited = "abc", .Row = "abc", .Column = 11},
        EditCase{.Name = "LeftOnFirstCharacterChangesNothing", .Text = "abc", .Keys = Keys({Left, Enter}), .Edited = "abc", .Row = "abc", .Column = 11},
        EditCase{.Name = "LeftMovesBackOne", .Text = "abc", .Keys = Keys({End, Left, Enter}), .Edited = "abc", .Row = "abc", .Column = 13},
        EditCase{.Name = "RightStopsBehindLastCharacter", .Text = "ab", .Keys = Keys({Right, Right, Right, Enter}), .Edited = "ab", .Row = "ab", .Column = 13},
        EditCase{.Name = "DelDeletesCharacterUnderCursor", .Text = "abcd", .Keys = Keys({Right, Del, Enter}), .Edited = "acd", .Row = "acd", .Column = 12},
        EditCase{.Name = "DelBehindLastCharacterChangesNothing", .Text = "abc", .Keys = Keys({End, Del, Enter}), .Edited = "abc", .Row = "abc", .Column = 14},
        EditCase{.Name = "CtrlEndDeletesToEnd", .Text = "abcd", .Keys = Keys({Right, Right, CtrlEnd, Enter}), .Edited = "ab", .Row = "ab", .Column = 13},
        EditCase{.Name = "CtrlEndBehindLastCharacterChangesNothing", .Text = "abc", .Keys = Keys({End, CtrlEnd, Enter}), .Edited = "abc", .Row = "abc", .Column = 14},
        EditCase{.Name = "CtrlHomeDeletesToStart", .Text = "abcd", .Keys = Keys({Right, Right, CtrlHome, Enter}), .Edited = "cd", .Row = "cd", .Column = 11},
        EditCase{.Name = "CtrlHomeOnFirstCharacterChangesNothing", .Text = "abc", .Keys = Keys({CtrlHome, Enter}), .Edited = "abc", .Row = "abc", .Column = 11},
        EditCase{.Name = "HomeGoesToFirstCharacter", .Text = "abc", .Keys = Keys({End, Home, Enter}), .Edited = "abc", .Row = "abc", .Column = 11},
        EditCase{.Name = "F2AfterLengtheningRestoresAndBlanksTheRest", .Text = "ab", .Keys = Keys({End, "cde", F2, Enter}), .Edited = "ab", .Row = "ab", .Column = 11},
        EditCase{.Name = "F2AfterShorteningRestores", .Text = "abcd", .Keys = Keys({Right, CtrlEnd, F2, Enter}), .Edited = "abcd", .Row = "abcd", .Column = 11},
        EditCase{.Name = "UnusedKeysIgnored", .Text = "abc", .Keys = Keys({Right, PgUp, PgDn, F3, CtrlLeft, Enter}), .Edited = "abc", .Row = "abc", .Column = 12},
        EditCase{.Name = "UnusedKeyBehindFullTextStepsBackOnce", .Text = "abc", .MaxLength = 3, .Keys = Keys({End, PgUp, PgDn, F3, Enter}), .Edited = "abc", .Row = "abc", .Column = 13},
        EditCase{.Name = "UnusedKeyBehindShortTextStaysPut", .Text = "ab", .MaxLength = 3, .Keys = Keys({End, PgUp, Enter}), .Edited = "ab", .Row = "ab", .Column = 13},
        EditCase{.Name = "AltCharWithHomesCodeTyped", .Text = "abc", .Keys = Keys({AltChar(KeyHome), Enter}), .Edited = "\x80" "bc", .Row = "\x80" "bc", .Column = 12},
        EditCase{.Name = "AltCharsWithEditingKeysCodesTyped", .Text = "", .Keys = Keys({AltChar(KeyHome), AltChar(KeyLeft), AltChar(KeyRight), AltChar(KeyEnd), AltChar(KeyIns), AltChar(KeyDel), AltChar(KeyCtrlEnd), AltChar(KeyCtrlHome), Enter}), .Edited = "\x80\x83\x84\x85\x88\x89\xB5\xB7", .Row = "\x80\x83\x84\x85\x88\x89\xB5\xB7", .Column = 19},
        EditCase{.Name = "AltCharWithPgUpsCodeTyped", .Text = "abc", .Keys = Keys({AltChar(KeyPgUp), Enter}), .Edited = "\x82" "bc", .Row = "\x82" "bc", .Column = 12},
        EditCase{.Name = "AltCharWithF2sCodeRestores", .Text = "ab", .Keys = Keys({End, "cd", AltChar(KeyF1 + 1), Enter}), .Edited = "ab", .Row = "ab", .Column = 11},
        EditCase{.Name = "AltCharWithBackspacesCodeDeletes", .Text = "abc", .Keys = Keys({End, AltChar(KeyBackspace), Enter}), .Edited = "ab", .Row = "ab", .Column = 13},
        EditCase{.Name = "BellLineFeedAndCtrlZRefused", .Text = "abc", .Keys = Keys({CtrlG, CtrlJ, CtrlZ, AltChar(7), AltChar(10), AltChar(26), Enter}), .Edited = "abc", .Row = "abc", .Column = 11},
        EditCase{.Name = "OtherControlCharactersAndCode0Typed", .Text = "abc", .Keys = Keys({CtrlA, Ctrl2, Enter}), .Edited = std::string("\x01\0c", 3), .Row = std::string("\x01\0c", 3), .Column = 13},
        EditCase{.Name = "MaxLengthZeroTakenAsOne", .Text = "", .MaxLength = 0, .Keys = Keys({"ab", Enter}), .Edited = "b", .Row = "b", .Column = 11},
        EditCase{.Name = "MaxLengthZeroNeverStepsBeforeField", .Text = "", .MaxLength = 0, .Keys = Keys({PgUp, Backspace, Left, Enter}), .Edited = "", .Row = "", .Column = 11},
        EditCase{.Name = "EscEndsKeepingEdits", .Text = "abc", .Keys = Keys({"x", Esc}), .Edited = "xbc", .Row = "xbc", .Column = 12, .Key = KeyEsc},
        EditCase{.Name = "TabEnds", .Text = "abc", .Keys = Keys({Tab}), .Edited = "abc", .Row = "abc", .Column = 11, .Key = KeyTab},
        EditCase{.Name = "ShiftTabEnds", .Text = "abc", .Keys = Keys({ShiftTab}), .Edited = "abc", .Row = "abc", .Column = 11, .Key = KeyShiftTab},
        EditCase{.Name = "UpEnds", .Text = "abc", .Keys = Keys({Right, Up}), .Edited = "abc", .Row = "abc", .Column = 12, .Key = KeyUp},
        EditCase{.Name = "DownEnds", .Text = "abc", .Keys = Keys({Down}), .Edited = "abc", .Row = "abc", .Column = 11, .Key = KeyDown},
        EditCase{.Name = "AltCharWithUpsCodeEnds", .Text = "abc", .Keys = Keys({"x", AltChar(KeyUp)}), .Edited = "xbc", .Row = "xbc", .Column = 12, .Key = KeyUp},
        EditCase{.Name = "AltCharWithDownsCodeEnds", .Text = "abc", .Keys = Keys({AltChar(KeyDown)}), .Edited = "abc", .Row = "abc", .Column = 11, .Key = KeyDown},
        EditCase{.Name = "InsertTypingInsertsBeforeCursor", .Insert = true, .Text = "abc", .Keys = Keys({"xy", Enter}), .Edited = "xyabc", .Row = "xyabc", .Column = 13},
        EditCase{.Name = "InsertTypingInsideText", .Insert = true, .Text = "abc", .Keys = Keys({Right, "x", Enter}), .Edited = "axbc", .Row = "axbc", .Column = 13},
        EditCase{.Name = "InsertTypingBehindLastCharacterAppends", .Insert = true, .Text = "ab", .Keys = Keys({End, "cd", Enter}), .Edited = "abcd", .Row = "abcd", .Column = 15},
        EditCase{.Name = "InsertFullFieldRefusesCharacters", .Insert = true, .Text = "abc", .MaxLength = 3, .Keys = Keys({"x", Right, "y", End, "z", Enter}), .Edited = "abc", .Row = "abc", .Column = 13},
        EditCase{.Name = "InsertFillsFieldThenRefuses", .Insert = true, .Text = "a", .MaxLength = 3, .Keys = Keys({End, "bcd", Enter}), .Edited = "abc", .Row = "abc", .Column = 13},
        EditCase{.Name = "InsertBackspaceDeletes", .Insert = true, .Text = "abcd", .Keys = Keys({End, Backspace, Backspace, Enter}), .Edited = "ab", .Row = "ab", .Column = 13},
        EditCase{.Name = "InsertDelDeletes", .Insert = true, .Text = "abcd", .Keys = Keys({Right, Del, Enter}), .Edited = "acd", .Row = "acd", .Column = 12},
        EditCase{.Name = "InsertCtrlHomeThenTyping", .Insert = true, .Text = "abcd", .Keys = Keys({Right, Right, CtrlHome, "x", Enter}), .Edited = "xcd", .Row = "xcd", .Column = 12},
        EditCase{.Name = "InsertCtrlEndDeletesToEnd", .Insert = true, .Text = "abcd", .Keys = Keys({Right, CtrlEnd, Enter}), .Edited = "a", .Row = "a", .Column = 12},
        EditCase{.Name = "InsertF2AfterLengtheningRestoresAndBlanksTheRest", .Insert = true, .Text = "ab", .Keys = Keys({"xyz", F2, Enter}), .Edited = "ab", .Row = "ab", .Column = 11},
        EditCase{.Name = "InsertAgainBackToOverstrike", .Insert = true, .Text = "abc", .Keys = Keys({Ins, "x", Enter}), .Edited = "xbc", .Row = "xbc", .Column = 12},
        EditCase{.Name = "InsertAltCharWithHomesCodeInserted", .Insert = true, .Text = "abc", .Keys = Keys({AltChar(KeyHome), Enter}), .Edited = "\x80" "abc", .Row = "\x80" "abc", .Column = 12},
        EditCase{.Name = "InsertUnusedKeyBehindFullTextStepsBack", .Insert = true, .Text = "abc", .MaxLength = 3, .Keys = Keys({End, F3, Enter}), .Edited = "abc", .Row = "abc", .Column = 13}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.Name; });

TEST_F(LineEditorTest, GivenEditWhenEndedThenTextFromFieldStartCursorBehindAndCallersShapeBack) {
  SetCursorLines(2, 5);
  Feed(Keys({End, Left, Left, "x", Tab}));
  std::string text = "abc";

  Edit(text, 10);

  EXPECT_EQ(RowText(FieldRow), "axc");
  EXPECT_EQ(ScreenColumn(), FieldColumn + 3);
  EXPECT_EQ(ScreenRow(), FieldRow);
  uint8_t first = 0, last = 0;
  GetCursorLines(first, last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 5);
}

TEST_F(LineEditorTest, GivenCursorInScreensLastColumnWhenRightThenFirstColumnOfNextRow) {
  Feed(Keys({Right, Right, Right, Enter}));
  std::string text = "abcde";
  PlaceCursor(78, FieldRow);

  EditLine(text, 10, {}, nullptr);

  EXPECT_EQ(Before.Column, 1);
  EXPECT_EQ(Before.RowNumber, FieldRow + 1);
  EXPECT_EQ(RowText(FieldRow, 78), "abc");
  EXPECT_EQ(RowText(FieldRow + 1, 1), "de");
}

TEST_F(LineEditorTest, GivenRefusedCharactersWhenTypedThenNeverInText) {
  CharacterSet refused;
  refused.set('x').set('y').set(200);
  Feed(Keys({"xaya", AltChar(200), Enter}));
  std::string text = "abc";

  Edit(text, 10, refused);

  EXPECT_EQ(text, "aac");
}

int HelpCalls = 0;
void CountHelp() { ++HelpCalls; }

TEST_F(LineEditorTest, GivenHelpProcedureWhenF1ThenCalledAndEditingGoesOn) {
  HelpCalls = 0;
  Feed(Keys({F1, "x", AltChar(KeyF1), Enter}));
  std::string text = "abc";

  Edit(text, 10, {}, CountHelp);

  EXPECT_EQ(HelpCalls, 2);
  EXPECT_EQ(text, "xbc");
  EXPECT_EQ(LastKey, KeyEnter);
}

TEST_F(LineEditorTest, GivenTextLongerThan255WhenEditedThenCutTo255) {
  Feed(Keys({Enter}));
  std::string text(300, 'a');

  Edit(text, 255);

  EXPECT_EQ(text, std::string(255, 'a'));
}

struct MouseCase {
  const char* Name;
  std::vector<int16_t> Motions = {};  // one per poll
  uint8_t Buttons = 0;
  KeyCode Key;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.Name; }

class MouseEndings : public LineEditorTest, public testing::WithParamInterface<MouseCase> {};

TEST_P(MouseEndings, GivenEditWhenMouseMovesOrClicksThenEndsLikeItsKey) {
  const MouseCase& c = GetParam();
  Feed({[this] { Pc.Machine.Keyboard.Push({'x', TypedScanCode}); },
        [this, &c] {
          Pc.Mouse.Motions.assign(c.Motions.begin(), c.Motions.end());
          Pc.Mouse.Held = c.Buttons;
        }});
  std::string text = "abc";

  Edit(text, 10);

  EXPECT_EQ(LastKey, c.Key);
  EXPECT_EQ(text, "xbc");
  EXPECT_EQ(RowText(FieldRow), "xbc");
}

INSTANTIATE_TEST_SUITE_P(
    LineEditor, MouseEndings,
    testing::Values(MouseCase{.Name = "MovedUp", .Motions = {-1, -1, -1, -1}, .Key = KeyUp},
                    MouseCase{.Name = "MovedDown", .Motions = {2, 2, 2, 2}, .Key = KeyDown},
                    MouseCase{.Name = "LeftButton", .Buttons = LeftButtonMask, .Key = KeyEnter},
                    MouseCase{.Name = "RightButton", .Buttons = RightButtonMask, .Key = KeyEsc},
                    MouseCase{.Name = "MiddleButton", .Buttons = MiddleButtonMask, .Key = KeyEsc}),
    [](const testing::TestParamInfo<MouseCase>& info) { return info.param.Name; });

struct ShapeCase {
  const char* Name;
  uint8_t Mode;
  std::vector<pc::Keystroke> Keys;  // then Enter
  uint8_t First, Last;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.Name; }

class CursorShapes : public LineEditorTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(CursorShapes, GivenModeWhenKeysPressedThenCursorShapeByModeOrAfterRewrite) {
  const ShapeCase& c = GetParam();
  if (c.Mode == MonoTextMode) SetTextMode(MonoTextMode);
  ASSERT_EQ(CurrentMode(), c.Mode);
  std::vector<pc::Keystroke> keys = c.Keys;
  keys.push_back(Enter);
  Feed(keys);
  std::string text = "abcd";

  Edit(text, 10);

  EXPECT_EQ(Before.ShapeFirst, c.First);
  EXPECT_EQ(Before.ShapeLast, c.Last);
}

// On the monochrome screen each key that sets the shape by mode comes after a rewrite of the
// tail, which leaves 6 to 7, so that the case shows the key's own shape.
INSTANTIATE_TEST_SUITE_P(
    LineEditor, CursorShapes,
    testing::Values(
        ShapeCase{.Name = "ColourOverstrikeAtStart", .Mode = ColorTextMode, .Keys = {}, .First = 6, .Last = 7},
        ShapeCase{.Name = "ColourInsert", .Mode = ColorTextMode, .Keys = {Ins}, .First = 4, .Last = 7},
        ShapeCase{.Name = "ColourInsertTwiceOverstrike", .Mode = ColorTextMode, .Keys = {Ins, Ins}, .First = 6, .Last = 7},
        ShapeCase{.Name = "ColourInsertAfterRewrite", .Mode = ColorTextMode, .Keys = {Ins, Del}, .First = 4, .Last = 7},
        ShapeCase{.Name = "MonoOverstrikeAtStart", .Mode = MonoTextMode, .Keys = {}, .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoOverwritingKeepsShape", .Mode = MonoTextMode, .Keys = Keys({"xy"}), .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoAfterDel", .Mode = MonoTextMode, .Keys = {Del}, .First = 6, .Last = 7},
        ShapeCase{.Name = "MonoAfterBackspace", .Mode = MonoTextMode, .Keys = {Right, Backspace}, .First = 6, .Last = 7},
        ShapeCase{.Name = "MonoAfterCtrlEnd", .Mode = MonoTextMode, .Keys = {Right, CtrlEnd}, .First = 6, .Last = 7},
        ShapeCase{.Name = "MonoHome", .Mode = MonoTextMode, .Keys = {Right, Del, Home}, .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoEnd", .Mode = MonoTextMode, .Keys = {Del, End}, .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoF2", .Mode = MonoTextMode, .Keys = {Del, F2}, .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoCtrlHome", .Mode = MonoTextMode, .Keys = {Right, CtrlHome}, .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoInsThenIns", .Mode = MonoTextMode, .Keys = {Del, Ins, Ins}, .First = 12, .Last = 13},
        ShapeCase{.Name = "MonoInsert", .Mode = MonoTextMode, .Keys = {Ins}, .First = 4, .Last = 7}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.Name; });

}  // namespace
