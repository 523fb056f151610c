// A numeric field's text, whatever was typed: the value is a finite real, within the 32-bit
// range for whole-number fields, agrees with the C library where both read a number, and
// comes out as text of at most 28 characters that reads back to it within 11 digits.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "input/number_text.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

// Only texts made of a number's characters: strtod also reads hexadecimal, inf and nan.
bool NumberCharactersOnly(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

void CheckAgainstStrtod(const std::string& text, Real value) {
  if (!NumberCharactersOnly(text)) return;
  errno = 0;
  char* end = nullptr;
  Real expected = std::strtod(text.c_str(), &end);
  bool whole = end == text.c_str() + text.size();
  if (whole && errno == 0) Require(value == expected);
  if (value != 0) Require(whole);
}

void CheckText(Real value, int16_t decimals) {
  std::string text = NumberText(value, decimals);
  Require(!text.empty() && text.size() <= 28);
  if (decimals >= 0) return;
  // Eleven significant digits, or ten decimals for values below 1 shown in fixed form.
  Real back = ParseNumberText(text);
  Real magnitude = std::fabs(value);
  Real scale = magnitude > 0.01 && magnitude < 1 ? 1 : magnitude;
  // The digits are those of the shortest text for the value, which may lie half a binary
  // unit away from it.
  Real tolerance = 5e-11 * scale + 4 * std::numeric_limits<Real>::epsilon() * magnitude +
                   std::numeric_limits<Real>::denorm_min();
  Require(std::fabs(back - value) <= tolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::setlocale(LC_NUMERIC, "C");
  std::string typed(reinterpret_cast<const char*>(data), size);

  for (int16_t decimals : {int16_t{0}, int16_t{-1}, int16_t{2}}) {
    Real value = NumberFieldValue(typed, decimals);
    Require(std::isfinite(value));
    if (decimals == 0) Require(value >= -LongLimit && value <= LongLimit);
    int32_t whole = ClampRound(value);
    Require(whole >= -LongLimit);
    for (int16_t shown : {decimals, int16_t{11}, int16_t{-1}, int16_t{32767}}) CheckText(value, shown);
  }

  std::string spaceless = typed;
  RemoveSpaces(spaceless);
  Real parsed = ParseNumberText(spaceless);
  // The largest real stands for a number beyond the range, where strtod gives infinity.
  if (std::fabs(parsed) < std::numeric_limits<Real>::max()) CheckAgainstStrtod(spaceless, parsed);
  return 0;
}
