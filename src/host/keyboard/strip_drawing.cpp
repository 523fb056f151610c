// The strip of piano keys in pixels.
#include "host/keyboard/strip_drawing.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "host/picture/text_font.h"
#include "host/shared/cp437.h"

namespace host {

namespace {

constexpr uint32_t WhiteKey = 0xF2F2F2, BlackKey = 0x151515, Edge = 0x505050, LitWhite = 0x78C8F0,
                   LitBlack = 0x2880C0, Label = 0x606060, Reach = 0xE0A030, RightKey = 0x30B040,
                   WrongKey = 0xD83030, HintKey = 0xF0D040, LetterOnWhite = 0x202020, LetterOnBlack = 0xE8E8E8,
                   RowBackground = 0x202020, RowText = 0xE8E8E8;
constexpr int PianoRowsReach = 28;  // semitones from Z to P
constexpr int LabelGap = 2;         // pixels of the scale between a key's texts and its edge
constexpr char Unshown = '?';

void FillWith(const StripPixels& target, PixelRect rect, uint32_t pixel) {
  int left = std::max(rect.X, 0), right = std::min(rect.X + rect.Width, target.Width);
  int top = std::max(rect.Y, target.FirstRow), bottom = std::min(rect.Y + rect.Height, target.FirstRow + target.Height);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = target.Pixels + static_cast<ptrdiff_t>(y - target.FirstRow) * target.Pitch;
    for (int x = left; x < right; ++x) std::memcpy(row + static_cast<ptrdiff_t>(x) * 4, &pixel, 4);
  }
}

void Fill(const StripPixels& target, PixelRect rect, uint32_t rgb) { FillWith(target, rect, target.Pixel(rgb)); }

// Text of the PC's characters in the text font at a whole scale, so that it stays crisp.
void Text(const StripPixels& surface, const std::string& text, int x, int y, int scale, uint32_t rgb) {
  uint32_t pixel = surface.Pixel(rgb);
  for (char c : text) {
    const TextGlyph& glyph = TextFontGlyphs[static_cast<uint8_t>(c)];
    for (int row = 0; row < TextGlyphHeight; ++row)
      for (int column = 0; column < TextGlyphWidth; ++column)
        if (glyph[static_cast<size_t>(row)] & (0x80 >> column))
          FillWith(surface, {x + column * scale, y + row * scale, scale, scale}, pixel);
    x += TextGlyphWidth * scale;
  }
}

// UTF-8 as the PC's characters; a character the PC lacks (in a port's name, say) shows as '?'.
std::string PcText(const std::string& utf8) {
  std::string pc;
  if (Utf8ToCp437(utf8, pc)) return pc;
  pc.clear();
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) pc += static_cast<unsigned char>(c) < 0x80 ? c : Unshown;
  return pc;
}

std::optional<uint32_t> MarkOn(int note, const StripMarks& marks) {
  if (marks.Verdict == note) return marks.VerdictRight ? RightKey : WrongKey;
  if (marks.Hint == note) return HintKey;
  return std::nullopt;
}

// The characters the row holds at a scale, with half a character free at either end.
int RowColumns(const KeyboardStrip& strip, int scale) {
  return (strip.WindowWidth() - TextGlyphWidth * scale) / (TextGlyphWidth * scale);
}

}  // namespace

uint32_t RgbaPixel(uint32_t rgb) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), 0xFF};
  uint32_t pixel = 0;
  std::memcpy(&pixel, bytes, 4);
  return pixel;
}

std::pair<int, std::string> StripRowText(const KeyboardStrip& strip, const StripRowFacts& facts) {
  std::string whole = StripRowLine(facts, INT_MAX);
  for (int scale = strip.RowScale(); scale > 1; --scale)
    if (Utf8Length(whole) <= RowColumns(strip, scale)) return {scale, whole};
  return {1, StripRowLine(facts, RowColumns(strip, 1))};
}

void DrawKeyboardStrip(const StripPixels& window, const KeyboardStrip& strip, const SoundingNotes& notes,
                       const PianoKeys& piano, const StripMarks& marks) {
  if (!strip.Shown()) return;
  Fill(window, {0, strip.Top(), strip.WindowWidth(), strip.KeysHeight()}, Edge);
  auto reached = [&](int note) { return piano.On && note >= piano.LowerC() && note <= piano.LowerC() + PianoRowsReach; };
  int blackBottom = strip.Top() + strip.KeyRect(KeyboardStrip::LowestNote + 1).Height;
  for (int note = KeyboardStrip::LowestNote; note <= KeyboardStrip::HighestNote; ++note) {
    if (KeyboardStrip::IsBlack(note)) continue;
    PixelRect key = strip.KeyRect(note);
    uint32_t colour = MarkOn(note, marks).value_or(notes.Sounds(note) ? LitWhite : WhiteKey);
    // A line of the edge colour between neighbours.
    Fill(window, {key.X + 1, key.Y, std::max(1, key.Width - 1), key.Height}, colour);
    int scale = std::max(1, key.Width / (TextGlyphWidth * 3));
    int line = (TextGlyphHeight + LabelGap) * scale;
    int bottom = key.Y + key.Height;
    if (reached(note) && bottom - blackBottom >= line && TextGlyphWidth * scale <= key.Width) {
      // The letter goes below the black keys, above the C's name where both fit.
      std::string letter(1, *piano.KeyOf(note));
      bool nameToo = note % 12 == 0 && bottom - blackBottom >= 2 * line;
      int y = bottom - (nameToo ? 2 : 1) * line;
      Text(window, letter, key.X + (key.Width - TextGlyphWidth * scale) / 2, y, scale, LetterOnWhite);
      if (note % 12 == 0 && !nameToo) continue;
    }
    if (note % 12 == 0) {
      std::string name = NoteName(note);
      int width = static_cast<int>(name.size()) * TextGlyphWidth * scale;
      if (width <= key.Width && TextGlyphHeight * scale * 3 <= key.Height)
        Text(window, name, key.X + (key.Width - width) / 2, bottom - line, scale, Label);
    }
  }
  for (int note = KeyboardStrip::LowestNote; note <= KeyboardStrip::HighestNote; ++note) {
    if (!KeyboardStrip::IsBlack(note)) continue;
    PixelRect key = strip.KeyRect(note);
    Fill(window, key, MarkOn(note, marks).value_or(notes.Sounds(note) ? LitBlack : BlackKey));
    if (reached(note) && key.Width >= TextGlyphWidth && key.Height >= 2 * (TextGlyphHeight + LabelGap))
      Text(window, std::string(1, *piano.KeyOf(note)), key.X + (key.Width - TextGlyphWidth) / 2,
           key.Y + key.Height - TextGlyphHeight - LabelGap, 1, LetterOnBlack);
  }
  if (piano.On) {
    int bar = std::max(2, strip.StripHeight() / 30);
    for (int note = piano.LowerC(); note <= piano.LowerC() + PianoRowsReach; ++note) {
      PixelRect key = strip.KeyRect(note);
      if (key.Width > 0 && !KeyboardStrip::IsBlack(note)) Fill(window, {key.X, key.Y, key.Width, bar}, Reach);
    }
  }
  Fill(window, {0, strip.RowTop(), strip.WindowWidth(), strip.RowHeight()}, RowBackground);
  auto [scale, line] = StripRowText(strip, marks.Row);
  std::string text = PcText(line);
  int top = strip.RowTop() + (strip.RowHeight() - TextGlyphHeight * scale) / 2;
  Text(window, text, TextGlyphWidth * scale / 2, top, scale, RowText);
}

}  // namespace host
