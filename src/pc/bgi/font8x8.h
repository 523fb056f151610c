#pragma once
// The graphics library's 8 x 8 text font, a design of our own.
#include <array>
#include <cstdint>

namespace pc {

constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 8;

// A character's rows, top row first, leftmost pixel in bit 7. Characters 32 to 126 have
// glyphs; every other character is blank.
const std::array<uint8_t, GlyphHeight>& Glyph(uint8_t character);

}  // namespace pc
