#include "input/field_editors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "input/input_test_machine.h"
#include "input/keys.h"

namespace {

using input_test::Keys;
using input_test::TypedScanCode;
using input_test::TestMachine;
using input_test::Typing;

constexpr pc::Keystroke Enter{13, 28}, Esc{27, 1}, End{0, 79}, F1{0, 59}, CtrlEnd{0, 117}, Ctrl2{0, 3};

// A form's box: the field stands in its column 5 of row 2, on the screen column 25 of row 4.
constexpr uint8_t WindowLeft = 21, WindowTop = 3, WindowRight = 60, WindowBottom = 10;
constexpr uint8_t FieldColumn = 5, FieldRow = 2;
constexpr uint8_t ScreenFieldColumn = WindowLeft + FieldColumn - 1, ScreenFieldRow = WindowTop + FieldRow - 1;

class FieldEditorTest : public testing::Test {
 protected:
  FieldEditorTest() {
    SetWindow(WindowLeft, WindowTop, WindowRight, WindowBottom);
    MoveCursor(FieldColumn, FieldRow);
  }

  // One key per idle poll, as a person types.
  void Feed(const std::vector<pc::Keystroke>& keys) {
    for (pc::Keystroke key : keys) Pc.Host.Steps.push_back([this, key] { Pc.Machine.Keyboard.Push(key); });
  }

  // The field's row from its first cell to the window's edge, trailing blanks removed.
  std::string FieldText() {
    const uint8_t* cells = Pc.Machine.Video.VisiblePage();
    std::string text;
    for (int column = ScreenFieldColumn; column <= WindowRight; ++column)
      text += static_cast<char>(cells[((ScreenFieldRow - 1) * 80 + column - 1) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TestMachine Pc;
};

struct NumberCase {
  const char* Name;
  Real X;
  int16_t Decimals;
  std::vector<pc::Keystroke> Keys;
  Real Value;
  std::string Shown;  // the field after editing
  uint8_t Key = KeyEnter;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Name; }

class NumberFields : public FieldEditorTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberFields, GivenNumberWhenEditedThenValueOfTextWrittenBackIntoField) {
  const NumberCase& c = GetParam();
  Feed(c.Keys);

  Real value = EditNumberField(c.X, c.Decimals, nullptr);

  EXPECT_DOUBLE_EQ(value, c.Value);
  EXPECT_EQ(FieldText(), c.Shown);
  EXPECT_EQ(CursorColumn(), FieldColumn + static_cast<int>(c.Shown.size()));
  EXPECT_EQ(CursorRow(), FieldRow);
  EXPECT_EQ(LastKey, c.Key);
}

// The first key overwrites the value shown; Ctrl-End clears it first where a case types anew.
INSTANTIATE_TEST_SUITE_P(
    FieldEditors, NumberFields,
    testing::Values(
        NumberCase{.Name = "WholeNumberRefusesPointAndExponent", .X = 0, .Decimals = 0, .Keys = Keys({"1.5E2e", Enter}), .Value = 152, .Shown = "152"},
        NumberCase{.Name = "WholeNumberTakesSign", .X = 0, .Decimals = 0, .Keys = Keys({"+7", Enter}), .Value = 7, .Shown = "7"},
        NumberCase{.Name = "WholeNumberAboveLimitClamped", .X = 0, .Decimals = 0, .Keys = Keys({"99999999999", Enter}), .Value = 2147483647, .Shown = "2147483647"},
        NumberCase{.Name = "WholeNumberBelowLimitClamped", .X = 0, .Decimals = 0, .Keys = Keys({"-99999999999", Enter}), .Value = -2147483647, .Shown = "-2147483647"},
        NumberCase{.Name = "WholeNumberFieldHoldsEleven", .X = 0, .Decimals = 0, .Keys = Keys({"-12345678901", Enter}), .Value = -1234567891, .Shown = "-1234567891"},
        NumberCase{.Name = "ClearedFieldGivesZero", .X = 12345, .Decimals = 0, .Keys = Keys({CtrlEnd, Enter}), .Value = 0, .Shown = "0"},
        NumberCase{.Name = "NotANumberGivesZero", .X = 0, .Decimals = 2, .Keys = Keys({CtrlEnd, "1-2", Enter}), .Value = 0, .Shown = "0.00"},
        NumberCase{.Name = "SpacesInsideIgnored", .X = 0, .Decimals = 0, .Keys = Keys({"1 2 3", Enter}), .Value = 123, .Shown = "123"},
        NumberCase{.Name = "DecimalsTakeSignPointAndExponentOnly", .X = 0, .Decimals = 2, .Keys = Keys({CtrlEnd, "a+1x.5e2", Enter}), .Value = 150, .Shown = "150.00"},
        NumberCase{.Name = "TwoDecimalsFieldHoldsTwelve", .X = 0, .Decimals = 2, .Keys = Keys({CtrlEnd, "12345678.9012", Enter}), .Value = 12345678.902, .Shown = "12345678.90"},
        NumberCase{.Name = "FreeFormatFieldHoldsTwenty", .X = 0, .Decimals = FreeFormat, .Keys = Keys({"123456789012345678901", Enter}), .Value = 12345678901234567891.0, .Shown = "1.2345678901E+19"},
        NumberCase{.Name = "FreeFormatFraction", .X = 2.5, .Decimals = FreeFormat, .Keys = Keys({End, "25", Enter}), .Value = 2.525, .Shown = "2.525"},
        NumberCase{.Name = "OtherNegativeDecimalsFieldHoldsEight", .X = 0, .Decimals = -2, .Keys = Keys({"123456789", Enter}), .Value = 12345679, .Shown = "12345679"},
        NumberCase{.Name = "Code0TakenIntoTextMakesItNoNumber", .X = 5, .Decimals = 0, .Keys = Keys({End, Ctrl2, Enter}), .Value = 0, .Shown = "0"},
        NumberCase{.Name = "EscKeepsEditedValue", .X = 42, .Decimals = 0, .Keys = Keys({"5", Esc}), .Value = 52, .Shown = "52", .Key = KeyEsc}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.Name; });

int HelpCalls = 0;
void CountHelp() { ++HelpCalls; }

TEST_F(FieldEditorTest, GivenNumberFieldWhenF1ThenHelpCalledAndEditingGoesOn) {
  HelpCalls = 0;
  Feed(Keys({F1, "7", Enter}));

  EXPECT_DOUBLE_EQ(EditNumberField(3, 0, CountHelp), 7);
  EXPECT_EQ(HelpCalls, 1);
}

TEST_F(FieldEditorTest, GivenTextFieldWhenEditedThenEditedCopyReturnedAndCallersTextUnchanged) {
  const std::string text = "abc";
  CharacterSet refused;
  refused.set('z');
  Feed(Keys({"xz", End, "12345", Enter}));

  std::string edited = EditTextField(text, 5, refused, nullptr);

  EXPECT_EQ(edited, "xbc15");
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(FieldText(), "xbc15");
  EXPECT_EQ(LastKey, KeyEnter);
}

}  // namespace
