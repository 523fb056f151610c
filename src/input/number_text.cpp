#include "input/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "console/text_console.h"
#include "input/real_chars.h"

namespace {

constexpr int SignificantDigits = 11;
constexpr int MaxDecimals = 11;
constexpr int FreeDecimals = 10;
constexpr int FixedPlacesBelow = 15;  // the fixed form holds values below 10^15
constexpr int FreeFixedBelow = 9;     // the free format writes values below 10^9 in fixed form
// Far beyond any exponent the real type reaches, and small enough not to overflow.
constexpr int64_t ExponentCap = 1'000'000;

// A real as decimal digits: 0.D1D2D3... times 10^PointPlace, with no leading or trailing
// zeros in Digits; no digits at all for zero.
struct DecimalNumber {
  bool Negative = false;
  std::string Digits;
  int PointPlace = 0;
};

// The digits are those of the shortest text that reads back as x, so the rounding below
// works on the decimal number the user typed (2.675 rounds to 2.68), not on its binary
// neighbour.
DecimalNumber Decimal(Real x) {
  DecimalNumber number;
  number.Negative = x < 0;
  if (x == 0) return number;
  char text[40];
  auto [end, error] = ShortestScientific(text, text + sizeof text, std::fabs(x));
  if (error != std::errc()) return number;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') number.Digits += *p;
  int exponent = 0;
  if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  number.PointPlace = exponent + 1;
  while (!number.Digits.empty() && number.Digits.back() == '0') number.Digits.pop_back();
  return number;
}

// Keeps the first keep digits; the next digit rounds, 5 or more away from zero.
void RoundToDigits(DecimalNumber& number, int keep) {
  std::string& digits = number.Digits;
  if (keep >= static_cast<int>(digits.size())) return;
  if (keep < 0) {
    digits.clear();
    return;
  }
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      ++number.PointPlace;
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

char DigitAt(const DecimalNumber& number, int place) {
  return place >= 0 && place < static_cast<int>(number.Digits.size()) ? number.Digits[place] : '0';
}

std::string FixedText(DecimalNumber number, int decimals) {
  RoundToDigits(number, std::min(SignificantDigits, number.PointPlace + decimals));
  std::string text = number.Negative ? "-" : "";
  if (number.Digits.empty() || number.PointPlace <= 0) text += '0';
  else
    for (int place = 0; place < number.PointPlace; ++place) text += DigitAt(number, place);
  if (decimals > 0) {
    text += '.';
    for (int place = 0; place < decimals; ++place) text += DigitAt(number, number.PointPlace + place);
  }
  return text;
}

std::string ExponentText(DecimalNumber number) {
  RoundToDigits(number, SignificantDigits);
  std::string text = number.Negative ? "-" : "";
  text += DigitAt(number, 0);
  text += '.';
  for (int place = 1; place < SignificantDigits; ++place) text += DigitAt(number, place);
  int exponent = number.Digits.empty() ? 0 : number.PointPlace - 1;
  text += exponent < 0 ? "E-" : "E+";
  // The real type reaches 10^308, so a third exponent digit appears where needed.
  int magnitude = std::abs(exponent);
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

bool BelowPowerOfTen(const DecimalNumber& number, int power) {
  return number.Digits.empty() || number.PointPlace <= power;
}

bool AboveHundredth(const DecimalNumber& number) {
  return number.PointPlace > -1 || (number.PointPlace == -1 && number.Digits != "1");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string IntegerText(int32_t n) { return std::to_string(n); }

void UpperCaseText(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string NumberText(Real x, int16_t decimals) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  DecimalNumber number = Decimal(x);
  // The thresholds are tested on the value as its 11 digits show it, so that a value just
  // below 10^15 that rounds up to it never gives a 16-digit fixed form.
  DecimalNumber shown = number;
  RoundToDigits(shown, SignificantDigits);
  if (decimals >= 0 && BelowPowerOfTen(shown, FixedPlacesBelow))
    return FixedText(number, std::min<int>(decimals, MaxDecimals));
  if (shown.Digits.empty() || (AboveHundredth(shown) && BelowPowerOfTen(shown, FreeFixedBelow))) {
    std::string text = FixedText(number, FreeDecimals);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }
  return ExponentText(number);
}

void WriteNumber(Real x, int16_t decimals) { WriteText(NumberText(x, decimals)); }

void RemoveSpaces(std::string& text) { std::erase(text, ' '); }

Real ClampToLong(Real x) {
  if (x > LongLimit) return LongLimit;
  if (x < -LongLimit) return -LongLimit;
  return x;
}

int32_t ClampRound(Real x) {
  if (std::isnan(x)) return 0;
  return static_cast<int32_t>(std::round(ClampToLong(x)));
}

Real ParseNumberText(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t mantissaStart = i;
  size_t integerDigits = 0, fractionDigits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++integerDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fractionDigits;
  }
  if (integerDigits + fractionDigits == 0) return 0;
  size_t mantissaEnd = i;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    size_t exponentStart = i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), ExponentCap);
    if (i == exponentStart) return 0;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != text.size()) return 0;

  Real value = 0;
  const char* first = text.data() + mantissaStart;
  auto [end, error] = ReadReal(first, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Where the first significant digit stands tells a number too large for the real type,
    // which becomes the largest real, from one too small, which becomes 0.
    std::string_view mantissa(first, mantissaEnd - mantissaStart);
    size_t firstSignificant = std::min(mantissa.find_first_not_of("0."), mantissa.size());
    size_t point = std::min(mantissa.find('.'), mantissa.size());
    auto place = static_cast<int64_t>(point) - static_cast<int64_t>(firstSignificant);
    if (firstSignificant > point) ++place;  // the point itself stands between them
    value = place + exponent > 0 ? std::numeric_limits<Real>::max() : 0;
  } else if (error != std::errc() || end != text.data() + text.size()) {
    return 0;
  }
  if (value == 0) return 0;  // "-0" is plain 0
  return negative ? -value : value;
}

Real NumberFieldValue(std::string text, int16_t decimals) {
  RemoveSpaces(text);
  Real value = text.empty() ? 0 : ParseNumberText(text);
  return decimals == 0 ? ClampToLong(value) : value;
}
