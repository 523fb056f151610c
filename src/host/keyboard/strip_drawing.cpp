// The strip of piano keys in pixels.
#include "host/keyboard/strip_drawing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/picture/text_font.h"
#include "host/shared/cp437.h"

namespace host {

namespace {

constexpr uint32_t WhiteKey = 0xF2F2F2, BlackKey = 0x151515, Edge = 0x505050, LitWhite = 0x78C8F0,
                   LitBlack = 0x2880C0, Label = 0x606060, Reach = 0xE0A030, RightKey = 0x30B040,
                   WrongKey = 0xD83030, HintKey = 0xF0D040, LetterOnWhite = 0x202020, LetterOnBlack = 0xE8E8E8,
                   RowBackground = 0x202020, RowText = 0xE8E8E8, ButtonFace = 0x4A4A4A;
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
  return (strip.RowTextWidth() - TextGlyphWidth * scale) / (TextGlyphWidth * scale);
}

// A button of the row: an arrow pointing the way it moves the strip.
void DrawOctaveButton(const StripPixels& target, PixelRect button, int direction) {
  if (button.Width <= 0) return;
  Fill(target, {button.X + 1, button.Y + 1, button.Width - 2, button.Height - 2}, ButtonFace);
  int half = std::max(2, button.Height / 4), middle = button.Y + button.Height / 2;
  int tip = button.X + button.Width / 2 + (direction < 0 ? -half / 2 : half / 2);
  for (int dy = -half; dy <= half; ++dy) {
    int length = half - std::abs(dy);
    Fill(target, {direction < 0 ? tip + std::abs(dy) : tip - std::abs(dy) - length, middle + dy, length + 1, 1}, RowText);
  }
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
  const int readable = strip.ReadableRowScale();
  for (int scale = strip.RowScale(); scale > readable; --scale)
    if (Utf8Length(whole) <= RowColumns(strip, scale)) return {scale, whole};
  // Shorter, rather than too small to read.
  return {readable, StripRowLine(facts, RowColumns(strip, readable))};
}

namespace {

void DrawKeys(const StripPixels& window, const KeyboardStrip& strip, const SoundingNotes& notes, const PianoKeys& piano,
              const StripMarks& marks) {
  Fill(window, {0, strip.Top(), strip.WindowWidth(), strip.KeysHeight()}, Edge);
  auto reached = [&](int note) { return piano.On && note >= piano.LowerC() && note <= piano.LowerC() + PianoRowsReach; };
  int blackBottom = strip.Top() + strip.KeyRect(strip.Lowest() + 1).Height;
  int bar = std::max(2, strip.StripHeight() / 30);
  for (int note = strip.Lowest(); note <= strip.Highest(); ++note) {
    if (KeyboardStrip::IsBlack(note)) continue;
    PixelRect key = strip.KeyRect(note);
    uint32_t colour = MarkOn(note, marks).value_or(notes.Sounds(note) ? LitWhite : WhiteKey);
    // A line of the edge colour between neighbours.
    Fill(window, {key.X + 1, key.Y, std::max(1, key.Width - 1), key.Height}, colour);
    // A third of the key's width, and a third of its length for the two lines of a C.
    int scale = std::max(1, std::min(key.Width / (TextGlyphWidth * 3), key.Height / (TextGlyphHeight * 3)));
    int line = (TextGlyphHeight + LabelGap) * scale, glyph = TextGlyphWidth * scale;
    int bottom = key.Y + key.Height;
    bool isC = note % 12 == 0;
    std::string name = isC ? NoteName(note) : "";
    int nameWidth = static_cast<int>(name.size()) * glyph;
    bool named = isC && nameWidth <= key.Width && TextGlyphHeight * scale * 3 <= key.Height;
    if (named) Text(window, name, key.X + (key.Width - nameWidth) / 2, bottom - line, scale, Label);
    if (!reached(note) || glyph > key.Width) continue;
    // The letter goes below the black keys, above the C's name. Where that is higher than the
    // black keys reach, a C's letter goes in its left part, which no black key covers.
    int y = bottom - (named ? 2 : 1) * line, x = key.X + (key.Width - glyph) / 2;
    if (y < blackBottom) {
      PixelRect sharp = strip.KeyRect(note + 1);
      int clear = sharp.Width > 0 ? sharp.X - key.X : key.Width;
      if (!isC || y < key.Y + bar || clear < glyph + 2) continue;
      x = key.X + (clear - glyph + 1) / 2;
    }
    Text(window, std::string(1, *piano.KeyOf(note)), x, y, scale, LetterOnWhite);
  }
  for (int note = strip.Lowest(); note <= strip.Highest(); ++note) {
    if (!KeyboardStrip::IsBlack(note)) continue;
    PixelRect key = strip.KeyRect(note);
    Fill(window, key, MarkOn(note, marks).value_or(notes.Sounds(note) ? LitBlack : BlackKey));
    if (reached(note) && key.Width >= TextGlyphWidth && key.Height >= 2 * (TextGlyphHeight + LabelGap))
      Text(window, std::string(1, *piano.KeyOf(note)), key.X + (key.Width - TextGlyphWidth) / 2,
           key.Y + key.Height - TextGlyphHeight - LabelGap, 1, LetterOnBlack);
  }
  if (piano.On) {
    for (int note = piano.LowerC(); note <= piano.LowerC() + PianoRowsReach; ++note) {
      PixelRect key = strip.KeyRect(note);
      if (key.Width > 0 && !KeyboardStrip::IsBlack(note)) Fill(window, {key.X, key.Y, key.Width, bar}, Reach);
    }
  }
}

void DrawRow(const StripPixels& window, const KeyboardStrip& strip, const StripMarks& marks) {
  Fill(window, {0, strip.RowTop(), strip.WindowWidth(), strip.RowHeight()}, RowBackground);
  for (int direction : {-1, 1}) DrawOctaveButton(window, strip.ButtonRect(direction), direction);
  auto [scale, line] = StripRowText(strip, marks.Row);
  std::string text = PcText(line);
  int top = strip.RowTop() + (strip.RowHeight() - TextGlyphHeight * scale) / 2;
  Text(window, text, strip.RowTextLeft() + TextGlyphWidth * scale / 2, top, scale, RowText);
}

}  // namespace

void DrawKeyboardStrip(const StripPixels& window, const KeyboardStrip& strip, const SoundingNotes& notes,
                       const PianoKeys& piano, const StripMarks& marks) {
  if (!strip.Shown()) return;
  if (strip.KeysHeight() > 0) DrawKeys(window, strip, notes, piano, marks);
  DrawRow(window, strip, marks);
}

}  // namespace host
