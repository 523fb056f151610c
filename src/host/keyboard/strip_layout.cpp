#include "host/keyboard/strip_layout.h"

#include <algorithm>
#include <cmath>

#include "host/picture/even_lines.h"
#include "host/picture/text_font.h"

namespace host {

namespace {

constexpr int Octave = 12, WhitesPerOctave = 7, LeastOctaves = 2;
// In CSS pixels: a white key is never narrower than a fingertip; its length is four and a half
// widths, shortened to no less than three for a picture of the PC's own rows; the row's text is
// readable, and where it holds the octave buttons, they are large enough to touch.
constexpr double NarrowestKeyCss = 24, KeyLengthCss = 108, ShortestKeyCss = 72, RowCss = 11, ButtonRowCss = 28,
                 ButtonWidthCss = 56;
constexpr int RowMargin = 1;  // a pixel of the scale above and below the row's text
// During the practice the picture shrinks for the strip down to half the PC's rows at most.
constexpr int LeastPictureShare = 2;

const char* const TooNarrow = "The strip of piano keys needs a wider page.";
const char* const TooLow = "The strip of piano keys needs a taller page, or a smaller zoom.";
const char* const WithThePractice = "The strip of piano keys comes with the practice.";

int Css(double css, double ratio) { return static_cast<int>(std::lround(css * ratio)); }

int Nearest(long long a, long long b) { return static_cast<int>((2 * a + b) / (2 * b)); }

// The picture with no strip: during the practice as large as the box holds with even staff lines.
CanvasLayout Alone(const CanvasRoom& room, const ShownPicture& picture) {
  CanvasLayout layout;
  if (room.Width <= 0 || room.Height <= 0) return layout;
  if (picture.Practice) {
    int height = EvenLinesHeight(picture.Height, picture.Lines, std::min(room.Height, room.Width * 3 / 4), 1);
    if (height > 0) {
      layout.Picture = {0, 0, Nearest(height * 4LL, 3), height};
      layout.WholeRows = true;
    }
  }
  if (layout.Picture.Width == 0) {
    layout.Picture = PlaceScreen(picture.Width, picture.Height, room.Width, room.Height);
    layout.Picture.X = layout.Picture.Y = 0;
  }
  layout.Canvas = {layout.Picture.Width, layout.Picture.Height};
  return layout;
}

}  // namespace

std::optional<SpanChoice> ChooseSpan(NoteSpan notes, int mostWhiteKeys, int shift) {
  int most = (mostWhiteKeys - 1) / WhitesPerOctave;
  if (most < 1) return std::nullopt;
  int low = notes.Lowest - ((notes.Lowest % Octave) + Octave) % Octave;
  int high = std::max(notes.Highest, low + 1);
  int needed = (high - low + Octave - 1) / Octave;
  // Two octaves at the least: the one more above the notes.
  needed = std::max(needed, LeastOctaves);
  SpanChoice choice;
  int shown = std::min(needed, most), spare = needed - shown;
  choice.Shift = std::clamp(shift, -(spare / 2), spare - spare / 2);
  int from = spare / 2 + choice.Shift;
  choice.Span = {low + from * Octave, shown};
  choice.Buttons = {from > 0, from < spare};
  return choice;
}

CanvasLayout LayOutCanvas(const CanvasRoom& room, const ShownPicture& picture, const StripWish& wish) {
  CanvasLayout alone = Alone(room, picture);
  if (!wish.Wanted || alone.Canvas.Width == 0) return alone;
  double ratio = room.Ratio > 0 ? room.Ratio : 1;
  std::optional<SpanChoice> choice =
      ChooseSpan(wish.Notes, static_cast<int>(room.Width / (NarrowestKeyCss * ratio)), wish.Shift);
  if (!choice) {
    alone.Why = TooNarrow;
    return alone;
  }
  int rowScale = std::max(1, static_cast<int>(std::ceil(RowCss * ratio / (TextGlyphHeight + 2 * RowMargin))));
  int row = (TextGlyphHeight + 2 * RowMargin) * rowScale;
  if (choice->Buttons.Any()) row = std::max(row, Css(ButtonRowCss, ratio));
  int longest = Css(KeyLengthCss, ratio), shortest = Css(ShortestKeyCss, ratio);

  ScreenRect place;
  int keys = 0;
  if (picture.Practice) {
    keys = std::clamp(room.Height - row - picture.Height, shortest, longest);
    int most = std::min(room.Height - row - keys, room.Width * 3 / 4);
    int height = EvenLinesHeight(picture.Height, picture.Lines, most, (picture.Height + 1) / LeastPictureShare);
    if (height == 0) {
      alone.Why = TooLow;
      return alone;
    }
    int width = Nearest(height * 4LL, 3);
    place = {(room.Width - width) / 2, 0, width, height};
  } else {
    place = alone.Picture;
    keys = std::min(longest, room.Height - place.Height - row);
    if (keys < shortest) {
      alone.Why = WithThePractice;
      return alone;
    }
    place.X = (room.Width - place.Width) / 2;
  }
  CanvasLayout layout;
  layout.Picture = place;
  layout.WholeRows = picture.Practice;
  layout.Shift = choice->Shift;
  layout.Strip = KeyboardStrip(KeyboardStrip::Place{room.Width, place.Height, keys, row, rowScale, choice->Span,
                                                    choice->Buttons, Css(ButtonWidthCss, ratio)});
  layout.Canvas = {room.Width, place.Height + keys + row};
  return layout;
}

}  // namespace host
