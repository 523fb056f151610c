#include "input/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "console/text_console.h"
#include "pc/pc.h"
#include "practice/program_state.h"

namespace {

struct NumberTextCase {
  const char* Name;
  Real X;
  int16_t Decimals;
  const char* Text;
};

void PrintTo(const NumberTextCase& c, std::ostream* os) { *os << c.Name; }

class NumberTexts : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTexts, GivenRealAndDecimalsWhenWrittenAsTextThenExactText) {
  const NumberTextCase& c = GetParam();
  EXPECT_EQ(NumberText(c.X, c.Decimals), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    FreeFormat, NumberTexts,
    testing::Values(
        NumberTextCase{.Name = "Zero", .X = 0, .Decimals = -1, .Text = "0"},
        NumberTextCase{.Name = "TwoAndAHalf", .X = 2.5, .Decimals = -1, .Text = "2.5"},
        NumberTextCase{.Name = "TwoHundredths", .X = 0.02, .Decimals = -1, .Text = "0.02"},
        NumberTextCase{.Name = "NineDigits", .X = 123456789, .Decimals = -1, .Text = "123456789"},
        NumberTextCase{.Name = "OneHundredthIsExponent", .X = 0.01, .Decimals = -1, .Text = "1.0000000000E-02"},
        NumberTextCase{.Name = "TenToTheNineIsExponent", .X = 1e9, .Decimals = -1, .Text = "1.0000000000E+09"},
        NumberTextCase{.Name = "MinusSeven", .X = -7, .Decimals = -1, .Text = "-7"},
        NumberTextCase{.Name = "MinusHalf", .X = -0.5, .Decimals = -1, .Text = "-0.5"},
        NumberTextCase{.Name = "JustAboveHundredth", .X = 0.0100000001, .Decimals = -1, .Text = "0.0100000001"},
        NumberTextCase{.Name = "BelowHundredth", .X = 0.009, .Decimals = -1, .Text = "9.0000000000E-03"},
        NumberTextCase{.Name = "JustBelowTenToTheNine", .X = 999999999.5, .Decimals = -1, .Text = "999999999.5"},
        NumberTextCase{.Name = "RoundsUpToTenToTheNine", .X = 999999999.999999, .Decimals = -1,
                       .Text = "1.0000000000E+09"},
        NumberTextCase{.Name = "ThirdHasTenDecimals", .X = 1.0 / 3, .Decimals = -1, .Text = "0.3333333333"},
        NumberTextCase{.Name = "TwoThirdsRoundsLastDecimal", .X = 2.0 / 3, .Decimals = -1, .Text = "0.6666666667"},
        NumberTextCase{.Name = "ElevenSignificantDigits", .X = 123456.123456789, .Decimals = -1,
                       .Text = "123456.12346"},
        NumberTextCase{.Name = "NegativeZeroHasNoSign", .X = -0.0, .Decimals = -1, .Text = "0"},
        NumberTextCase{.Name = "SmallIsExponent", .X = 1e-5, .Decimals = -1, .Text = "1.0000000000E-05"},
        NumberTextCase{.Name = "ExponentKeepsElevenDigits", .X = 12345678901234, .Decimals = -1,
                       .Text = "1.2345678901E+13"},
        NumberTextCase{.Name = "ExponentHalfRoundsUp", .X = 1.23456789015e-3, .Decimals = -1,
                       .Text = "1.2345678902E-03"},
        NumberTextCase{.Name = "ExponentCarryRaisesExponent", .X = 9.99999999996e20, .Decimals = -1,
                       .Text = "1.0000000000E+21"},
        NumberTextCase{.Name = "NegativeExponent", .X = -2.5e-7, .Decimals = -1, .Text = "-2.5000000000E-07"},
        NumberTextCase{.Name = "ThreeExponentDigits", .X = 1.5e300, .Decimals = -1, .Text = "1.5000000000E+300"}),
    [](const testing::TestParamInfo<NumberTextCase>& info) { return info.param.Name; });

INSTANTIATE_TEST_SUITE_P(
    FixedFormat, NumberTexts,
    testing::Values(
        NumberTextCase{.Name = "PiTwoDecimals", .X = 3.14159, .Decimals = 2, .Text = "3.14"},
        NumberTextCase{.Name = "HalfRoundsUp", .X = 2.5, .Decimals = 0, .Text = "3"},
        NumberTextCase{.Name = "NegativeHalfRoundsAwayFromZero", .X = -2.5, .Decimals = 0, .Text = "-3"},
        NumberTextCase{.Name = "TooSmallForTwoDecimals", .X = 0.0001, .Decimals = 2, .Text = "0.00"},
        NumberTextCase{.Name = "ExactTieRoundsUp", .X = 0.125, .Decimals = 2, .Text = "0.13"},
        NumberTextCase{.Name = "TypedTieRoundsUp", .X = 2.675, .Decimals = 2, .Text = "2.68"},
        NumberTextCase{.Name = "NegativeRoundedToZeroKeepsSign", .X = -0.001, .Decimals = 2, .Text = "-0.00"},
        NumberTextCase{.Name = "HalfToZeroDecimals", .X = 0.5, .Decimals = 0, .Text = "1"},
        NumberTextCase{.Name = "BelowHalfToZeroDecimals", .X = 0.49, .Decimals = 0, .Text = "0"},
        NumberTextCase{.Name = "CarryAddsIntegerDigit", .X = 99.95, .Decimals = 1, .Text = "100.0"},
        NumberTextCase{.Name = "ZerosFillDecimals", .X = 7, .Decimals = 3, .Text = "7.000"},
        NumberTextCase{.Name = "ZeroWithDecimals", .X = 0, .Decimals = 2, .Text = "0.00"},
        NumberTextCase{.Name = "PlacesBeyondElevenDigitsAreZero", .X = 123456789012345, .Decimals = 2,
                       .Text = "123456789010000.00"},
        NumberTextCase{.Name = "ElevenDecimals", .X = 1.0 / 3, .Decimals = 11, .Text = "0.33333333333"},
        NumberTextCase{.Name = "MoreThanElevenDecimalsGiveEleven", .X = 1.0 / 3, .Decimals = 20,
                       .Text = "0.33333333333"},
        NumberTextCase{.Name = "DecimalPlaceLimitsDigits", .X = 0.000012345678901234, .Decimals = 11,
                       .Text = "0.00001234568"},
        NumberTextCase{.Name = "LongestText", .X = -123456789012345.67, .Decimals = 11,
                       .Text = "-123456789010000.00000000000"},
        NumberTextCase{.Name = "TenToTheFifteenIsExponent", .X = 1e15, .Decimals = 0, .Text = "1.0000000000E+15"},
        NumberTextCase{.Name = "RoundingUpToTenToTheFifteenIsExponent", .X = -999999999999999.9,
                       .Decimals = 11, .Text = "-1.0000000000E+15"},
        NumberTextCase{.Name = "LargeWithDecimalsIsExponent", .X = -1e20, .Decimals = 3,
                       .Text = "-1.0000000000E+20"}),
    [](const testing::TestParamInfo<NumberTextCase>& info) { return info.param.Name; });

struct ClampRoundCase {
  const char* Name;
  Real X;
  int32_t Result;
};

void PrintTo(const ClampRoundCase& c, std::ostream* os) { *os << c.Name; }

class ClampRounds : public testing::TestWithParam<ClampRoundCase> {};

TEST_P(ClampRounds, GivenRealWhenClampRoundedThenNearestWithinLongRange) {
  EXPECT_EQ(ClampRound(GetParam().X), GetParam().Result);
}

INSTANTIATE_TEST_SUITE_P(
    NumberText, ClampRounds,
    testing::Values(ClampRoundCase{.Name = "HalfUp", .X = 2.5, .Result = 3},
                    ClampRoundCase{.Name = "NegativeHalfDown", .X = -2.5, .Result = -3},
                    ClampRoundCase{.Name = "NegativeHalfFromZero", .X = -0.5, .Result = -1},
                    ClampRoundCase{.Name = "BelowHalf", .X = 1.4999, .Result = 1},
                    ClampRoundCase{.Name = "LargestBelowHalf", .X = 0.49999999999999994, .Result = 0},
                    ClampRoundCase{.Name = "Huge", .X = 5e12, .Result = 2147483647},
                    ClampRoundCase{.Name = "HugeNegative", .X = -5e12, .Result = -2147483647},
                    ClampRoundCase{.Name = "LowestLongIsNotReached", .X = -2147483648.0, .Result = -2147483647},
                    ClampRoundCase{.Name = "JustBelowLimitRoundsToIt", .X = 2147483646.5, .Result = 2147483647}),
    [](const testing::TestParamInfo<ClampRoundCase>& info) { return info.param.Name; });

struct FieldTextCase {
  const char* Name;
  const char* Text;
  int16_t Decimals;
  Real Value;
};

void PrintTo(const FieldTextCase& c, std::ostream* os) { *os << c.Name; }

class NumberFieldValues : public testing::TestWithParam<FieldTextCase> {};

TEST_P(NumberFieldValues, GivenEditedTextWhenReadBackThenValue) {
  const FieldTextCase& c = GetParam();
  EXPECT_EQ(NumberFieldValue(c.Text, c.Decimals), c.Value);
}

constexpr Real LargestReal = std::numeric_limits<Real>::max();

INSTANTIATE_TEST_SUITE_P(
    NumberText, NumberFieldValues,
    testing::Values(
        FieldTextCase{.Name = "Cleared", .Text = "", .Decimals = 0, .Value = 0},
        FieldTextCase{.Name = "OnlySpaces", .Text = "   ", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "SpacesInside", .Text = "1 2 3", .Decimals = 0, .Value = 123},
        FieldTextCase{.Name = "MinusInside", .Text = "1-2", .Decimals = 0, .Value = 0},
        FieldTextCase{.Name = "PlusSign", .Text = "+7", .Decimals = 0, .Value = 7},
        FieldTextCase{.Name = "Negative", .Text = "-2.5", .Decimals = -1, .Value = -2.5},
        FieldTextCase{.Name = "NoIntegerDigits", .Text = ".5", .Decimals = 2, .Value = 0.5},
        FieldTextCase{.Name = "NoFractionDigits", .Text = "5.", .Decimals = 2, .Value = 5},
        FieldTextCase{.Name = "Exponent", .Text = "1e3", .Decimals = -1, .Value = 1000},
        FieldTextCase{.Name = "CapitalNegativeExponent", .Text = "2.5E-1", .Decimals = -1, .Value = 0.25},
        FieldTextCase{.Name = "SignedExponent", .Text = "2.5e+1", .Decimals = -1, .Value = 25},
        FieldTextCase{.Name = "ExponentWithoutDigits", .Text = "1e", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "ExponentWithoutMantissa", .Text = "e3", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "PointAlone", .Text = ".", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "SignAlone", .Text = "-", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "TwoPoints", .Text = "1.2.3", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "TwoSigns", .Text = "--1", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "Hexadecimal", .Text = "0x10", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "Infinity", .Text = "inf", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "NotANumber", .Text = "nan", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "NegativeZero", .Text = "-0", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "BeyondRealRange", .Text = "1e999", .Decimals = -1, .Value = LargestReal},
        FieldTextCase{.Name = "BelowRealRange", .Text = "-1e-999", .Decimals = -1, .Value = 0},
        FieldTextCase{.Name = "WholeFieldClampedHigh", .Text = "99999999999", .Decimals = 0, .Value = 2147483647},
        FieldTextCase{.Name = "WholeFieldClampedLow", .Text = "-99999999999", .Decimals = 0, .Value = -2147483647},
        FieldTextCase{.Name = "WholeFieldHugeExponent", .Text = "-1e999", .Decimals = 0, .Value = -2147483647},
        FieldTextCase{.Name = "WholeFieldNotRounded", .Text = "1234.5", .Decimals = 0, .Value = 1234.5},
        FieldTextCase{.Name = "FreeFieldNotClamped", .Text = "99999999999", .Decimals = -1, .Value = 99999999999}),
    [](const testing::TestParamInfo<FieldTextCase>& info) { return info.param.Name; });

TEST(NumberText, GivenWholeNumbersWhenWrittenThenDigitsAndMinusWithoutBlanks) {
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(IntegerText(-7), "-7");
  EXPECT_EQ(IntegerText(2147483647), "2147483647");
  EXPECT_EQ(IntegerText(-2147483647 - 1), "-2147483648");
}

TEST(NumberText, GivenMixedTextWhenUpperCasedThenOnlyAtoZChange) {
  std::string text = "vga1 Herc\x81\xE9{z}";
  UpperCaseText(text);
  EXPECT_EQ(text, "VGA1 HERC\x81\xE9{Z}");
}

TEST(NumberText, GivenSpacesEverywhereWhenRemovedThenNoneLeft) {
  std::string text = "  1 2\t3  ";
  RemoveSpaces(text);
  EXPECT_EQ(text, "12\t3");
}

TEST(NumberText, GivenCursorWhenNumberWrittenThenTextAtCursorWithoutLineEnd) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  ResetProgramState();
  MoveCursor(5, 3);

  WriteNumber(-2.5, 1);

  const uint8_t* row = machine.Video.Memory(0xB800) + (2 * 80 + 4) * 2;
  std::string written;
  for (int i = 0; i < 4; ++i) written += static_cast<char>(row[i * 2]);
  EXPECT_EQ(written, "-2.5");
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(CursorRow(), 3);
}

}  // namespace
