#pragma once
#include <array>
#include <cstdint>

namespace host {

// The text screen's font: one 8 x 16 glyph for each of the PC's 256 characters, generated at
// build time from GNU Unifont (licence: tools/fonts/UNIFONT-LICENSE).
constexpr int TextGlyphWidth = 8;
constexpr int TextGlyphHeight = 16;
// A VGA text cell is one dot wider than its glyph: 80 x 25 cells make 720 x 400 pixels.
constexpr int TextCellWidth = 9;
constexpr int TextCellHeight = TextGlyphHeight;

// One byte a row, top row first; bit 7 is the leftmost pixel.
using TextGlyph = std::array<uint8_t, TextGlyphHeight>;
extern const std::array<TextGlyph, 256> TextFontGlyphs;

// One row of a character's cell, TextCellWidth pixels, bit TextCellWidth - 1 leftmost.
uint16_t TextCellRow(uint8_t character, int row);

}  // namespace host
