#include "host/window/window_strip.h"

#include <algorithm>
#include <string>

#include "host/picture/text_font.h"

namespace host {

namespace {

constexpr uint32_t WhiteKey = 0xF2F2F2, BlackKey = 0x151515, Edge = 0x505050, LitWhite = 0x78C8F0,
                   LitBlack = 0x2880C0, Label = 0x606060, Reach = 0xE0A030;
constexpr int PianoRowsReach = 28;  // semitones from Z to P

void Fill(SDL_Surface& surface, PixelRect rect, uint32_t rgb) {
  SDL_Rect target{rect.X, rect.Y, rect.Width, rect.Height};
  SDL_FillRect(&surface, &target, SDL_MapRGB(surface.format, static_cast<uint8_t>(rgb >> 16),
                                             static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)));
}

// Text in the text font at a whole scale, so that it stays crisp.
void Text(SDL_Surface& surface, const std::string& text, int x, int y, int scale, uint32_t rgb) {
  for (char c : text) {
    const TextGlyph& glyph = TextFontGlyphs[static_cast<uint8_t>(c)];
    for (int row = 0; row < TextGlyphHeight; ++row)
      for (int column = 0; column < TextGlyphWidth; ++column)
        if (glyph[static_cast<size_t>(row)] & (0x80 >> column))
          Fill(surface, {x + column * scale, y + row * scale, scale, scale}, rgb);
    x += TextGlyphWidth * scale;
  }
}

}  // namespace

void DrawKeyboardStrip(SDL_Surface& window, const KeyboardStrip& strip, const SoundingNotes& notes,
                       const PianoKeys& piano) {
  if (!strip.Shown()) return;
  Fill(window, {0, strip.Top(), strip.WindowWidth(), strip.StripHeight()}, Edge);
  for (int note = KeyboardStrip::LowestNote; note <= KeyboardStrip::HighestNote; ++note) {
    if (KeyboardStrip::IsBlack(note)) continue;
    PixelRect key = strip.KeyRect(note);
    // A line of the edge colour between neighbours.
    Fill(window, {key.X + 1, key.Y, std::max(1, key.Width - 1), key.Height}, notes.Sounds(note) ? LitWhite : WhiteKey);
    if (note % 12 == 0) {
      std::string name = NoteName(note);
      int scale = std::max(1, key.Width / (TextGlyphWidth * 3));
      int width = static_cast<int>(name.size()) * TextGlyphWidth * scale;
      if (width <= key.Width && TextGlyphHeight * scale * 3 <= key.Height)
        Text(window, name, key.X + (key.Width - width) / 2, key.Y + key.Height - (TextGlyphHeight + 2) * scale, scale,
             Label);
    }
  }
  for (int note = KeyboardStrip::LowestNote; note <= KeyboardStrip::HighestNote; ++note)
    if (KeyboardStrip::IsBlack(note)) Fill(window, strip.KeyRect(note), notes.Sounds(note) ? LitBlack : BlackKey);
  if (!piano.On) return;
  int bar = std::max(2, strip.StripHeight() / 30);
  for (int note = piano.LowerC(); note <= piano.LowerC() + PianoRowsReach; ++note) {
    PixelRect key = strip.KeyRect(note);
    if (key.Width > 0 && !KeyboardStrip::IsBlack(note)) Fill(window, {key.X, key.Y, key.Width, bar}, Reach);
  }
}

}  // namespace host
