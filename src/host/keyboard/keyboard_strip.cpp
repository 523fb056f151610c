#include "host/keyboard/keyboard_strip.h"

#include <algorithm>

#include "host/picture/text_font.h"

namespace host {

namespace {

// A white key is about four and a half times as long as it is wide; the strip takes at most a
// fifth of the window, and goes when a white key would be too narrow to hit or the picture
// smaller than SmallestPictureHeight.
constexpr int KeyLengthTenths = 45, MostOfTheWindow = 5, NarrowestKey = 8;
constexpr int BlackLengthPercent = 62, BlackWidthPercent = 60;
// The row's text grows a scale for each StripPerScale pixels of the strip, with a pixel of the
// scale above and below it.
constexpr int StripPerScale = 100, RowMargin = 1;

// White keys before each note of an octave, and whether it is black.
constexpr int WhitesBefore[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr bool Black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

int WhiteIndex(int note) {
  int fromLowest = note - KeyboardStrip::LowestNote;
  return fromLowest / 12 * 7 + WhitesBefore[fromLowest % 12];
}

}  // namespace

KeyboardStrip::KeyboardStrip(int windowWidth, int windowHeight, bool wanted)
    : Width(windowWidth), StripTop(windowHeight) {
  if (!wanted) return;
  int height = std::min(windowWidth * KeyLengthTenths / (10 * WhiteKeys), windowHeight / MostOfTheWindow);
  if (windowWidth / WhiteKeys < NarrowestKey || windowHeight - height < SmallestPictureHeight) return;
  Height = height;
  StripTop = windowHeight - height;
  Scale = std::max(1, height / StripPerScale);
  RowPixels = (TextGlyphHeight + 2 * RowMargin) * Scale;
  BlackHeight = KeysHeight() * BlackLengthPercent / 100;
}

bool KeyboardStrip::IsBlack(int note) { return Black[((note % 12) + 12) % 12]; }

int KeyboardStrip::WhiteLeft(int index) const { return static_cast<int>(static_cast<long long>(index) * Width / WhiteKeys); }

PixelRect KeyboardStrip::KeyRect(int note) const {
  if (!Shown() || note < LowestNote || note > HighestNote) return {};
  int index = WhiteIndex(note);
  if (!IsBlack(note)) return {WhiteLeft(index), StripTop, WhiteLeft(index + 1) - WhiteLeft(index), KeysHeight()};
  // A black key sits across the line between the white keys on either side of it.
  int line = WhiteLeft(index), white = WhiteLeft(index + 1) - WhiteLeft(index);
  int width = std::max(1, white * BlackWidthPercent / 100);
  return {line - width / 2, StripTop, width, BlackHeight};
}

std::optional<int> KeyboardStrip::KeyAt(int x, int y) const {
  if (!Shown() || x < 0 || x >= Width || y < StripTop || y >= RowTop()) return std::nullopt;
  auto inside = [&](const PixelRect& r) { return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height; };
  for (int note = LowestNote; note <= HighestNote; ++note)
    if (IsBlack(note) && inside(KeyRect(note))) return note;
  for (int note = LowestNote; note <= HighestNote; ++note)
    if (!IsBlack(note) && inside(KeyRect(note))) return note;
  return std::nullopt;
}

std::optional<WindowSize> PictureAndStripSize(int boxWidth, int boxHeight) {
  // A white key's length under a picture as wide: an eighth of the width, just over a seventh of
  // the whole; the widest that fits first.
  int widest = std::min(boxWidth, boxHeight * 8 / 7 + 8);
  for (int width = widest; width > 0; --width) {
    int picture = width * 3 / 4;
    int height = picture + width * KeyLengthTenths / (10 * KeyboardStrip::WhiteKeys);
    if (height > boxHeight) continue;
    KeyboardStrip strip(width, height);
    if (!strip.Shown() || strip.PictureHeight() != picture) return std::nullopt;
    return WindowSize{width, height};
  }
  return std::nullopt;
}

}  // namespace host
