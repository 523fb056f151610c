#include "host/picture/text_font.h"

namespace host {

uint16_t TextCellRow(uint8_t character, int row) {
  uint16_t bits = static_cast<uint16_t>(TextFontGlyphs[character][row] << 1);
  // The VGA repeats the eighth column into the ninth for the line-drawing characters, so that
  // horizontal strokes join; every other character gets a blank ninth column.
  if (character >= 0xC0 && character <= 0xDF) bits |= (bits >> 1) & 1;
  return bits;
}

}  // namespace host
