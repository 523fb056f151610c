#include "input/field_editors.h"

#include <string_view>

#include "console/text_console.h"
#include "input/line_editor.h"

namespace {

constexpr uint8_t WholeFieldLength = 11;
constexpr uint8_t FreeFieldLength = 20;
constexpr int FieldLengthBeyondDecimals = 10;

// Every character refused except those given, and code 0, which the line editor takes like a
// character.
CharacterSet RefusedExcept(std::string_view accepted) {
  CharacterSet refused;
  refused.set();
  refused.reset(0);
  for (char c : accepted) refused.reset(static_cast<uint8_t>(c));
  return refused;
}

uint8_t FieldLength(int16_t decimals) {
  if (decimals == FreeFormat) return FreeFieldLength;
  if (decimals == 0) return WholeFieldLength;
  return static_cast<uint8_t>(decimals + FieldLengthBeyondDecimals);  // only the low 8 bits count
}

}  // namespace

Real EditNumberField(Real x, int16_t decimals, HelpProcedure helpProc) {
  uint8_t column = CursorColumn();
  std::string text = NumberText(x, decimals);
  CharacterSet refused = RefusedExcept(decimals == 0 ? " +-0123456789" : " +-.0123456789Ee");
  EditLine(text, FieldLength(decimals), refused, helpProc);

  uint8_t row = CursorRow();
  MoveCursor(column, row);
  WriteText(std::string(text.size(), ' '));
  Real value = NumberFieldValue(text, decimals);
  MoveCursor(column, row);
  WriteNumber(value, decimals);
  return value;
}

std::string EditTextField(const std::string& text, uint8_t maxLength, CharacterSet refused, HelpProcedure helpProc) {
  std::string copy = text;
  EditLine(copy, maxLength, refused, helpProc);
  return copy;
}
