#include "host/keyboard/keyboard_strip.h"

#include <algorithm>

#include "host/picture/text_font.h"

namespace host {

namespace {

// A white key is about four and a half times as long as it is wide; the window's strip takes at
// most a fifth of the window, and goes when a white key would be too narrow to hit or the picture
// smaller than SmallestPictureHeight.
constexpr int KeyLengthTenths = 45, MostOfTheWindow = 5, NarrowestKey = 8;
constexpr int BlackLengthPercent = 62, BlackWidthPercent = 60;
// The window's row of text grows a scale for each StripPerScale pixels of the strip, with a
// pixel of the scale above and below it.
constexpr int StripPerScale = 100, RowMargin = 1;

// White keys before each note of an octave, and whether it is black.
constexpr int WhitesBefore[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr bool Black[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

}  // namespace

KeyboardStrip::KeyboardStrip(int windowWidth, int windowHeight, bool wanted, bool keys)
    : Width(windowWidth), StripTop(windowHeight) {
  if (!wanted) return;
  int whites = Keys.WhiteKeys();
  int height = std::min(windowWidth * KeyLengthTenths / (10 * whites), windowHeight / MostOfTheWindow);
  if (windowWidth / whites < NarrowestKey || windowHeight - height < SmallestPictureHeight) return;
  Scale = std::max(1, height / StripPerScale);
  RowPixels = (TextGlyphHeight + 2 * RowMargin) * Scale;
  Height = keys ? height : RowPixels;
  StripTop = windowHeight - Height;
  BlackHeight = KeysHeight() * BlackLengthPercent / 100;
}

KeyboardStrip::KeyboardStrip(const Place& place)
    : Keys(place.Span),
      Buttons(place.Buttons),
      Width(place.Width),
      StripTop(place.Top),
      Scale(std::max(1, place.RowScale)),
      ReadableScale(Scale),
      ButtonWidth(place.Buttons.Any() ? place.ButtonWidth : 0) {
  if (place.Width <= 0 || place.KeysHeight <= 0 || place.Span.Octaves <= 0) return;
  Height = place.KeysHeight + place.RowHeight;
  RowPixels = place.RowHeight;
  BlackHeight = place.KeysHeight * BlackLengthPercent / 100;
}

bool KeyboardStrip::IsBlack(int note) { return Black[((note % 12) + 12) % 12]; }

int KeyboardStrip::WhiteIndex(int note) const {
  int fromLowest = note - Keys.Lowest;
  return fromLowest / 12 * 7 + WhitesBefore[fromLowest % 12];
}

int KeyboardStrip::WhiteLeft(int index) const {
  return static_cast<int>(static_cast<long long>(index) * Width / Keys.WhiteKeys());
}

PixelRect KeyboardStrip::KeyRect(int note) const {
  if (!Shown() || note < Lowest() || note > Highest()) return {};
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
  for (int note = Lowest(); note <= Highest(); ++note)
    if (IsBlack(note) && inside(KeyRect(note))) return note;
  for (int note = Lowest(); note <= Highest(); ++note)
    if (!IsBlack(note) && inside(KeyRect(note))) return note;
  return std::nullopt;
}

PixelRect KeyboardStrip::ButtonRect(int direction) const {
  if (!Shown() || !(direction < 0 ? Buttons.Down : Buttons.Up)) return {};
  return {direction < 0 ? 0 : Width - ButtonWidth, RowTop(), ButtonWidth, RowPixels};
}

std::optional<int> KeyboardStrip::ButtonAt(int x, int y) const {
  for (int direction : {-1, 1}) {
    PixelRect r = ButtonRect(direction);
    if (x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height) return direction;
  }
  return std::nullopt;
}

}  // namespace host
