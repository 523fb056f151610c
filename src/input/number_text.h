#pragma once
// Numbers as text and back: whole numbers for the score lines, reals in a fixed or a free
// format for the data-entry form, and the conversions of an edited numeric field.
#include <cstdint>
#include <string>
#include <string_view>

// The program's real numbers, as the form's values hold them.
using Real = double;

// The largest magnitude a real converts to as a 32-bit whole number; the lower bound is
// its negative, so -2147483648 is never produced.
constexpr int32_t LongLimit = 2147483647;

// Decimals below 0 ask for the free format; the program uses -1.
constexpr int16_t FreeFormat = -1;

std::string IntegerText(int32_t n);
void UpperCaseText(std::string& text);

// At most 11 significant digits, the next one rounding halves away from zero; at most 28
// characters.
std::string NumberText(Real x, int16_t decimals);
void WriteNumber(Real x, int16_t decimals);

void RemoveSpaces(std::string& text);

// Limits x to -LongLimit..LongLimit without rounding.
Real ClampToLong(Real x);
// ClampToLong, then the nearest whole number, halves away from zero.
int32_t ClampRound(Real x);

// The number a numeric field's text denotes (optional sign, digits, optional point and
// fraction, optional E or e with an exponent), or 0 when it is not such a number.
Real ParseNumberText(std::string_view text);
// What an edited numeric field's text stands for: spaces removed, parsed, and limited to the
// 32-bit range when the field holds whole numbers (decimals 0).
Real NumberFieldValue(std::string text, int16_t decimals);
