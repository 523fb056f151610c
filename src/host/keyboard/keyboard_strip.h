#pragma once
#include <cstdint>
#include <optional>

#include "host/picture/picture_scaler.h"
#include "host/picture/screen_frame.h"

namespace host {

// The keys a strip spans: whole octaves from a C up to the C above the last of them.
struct StripSpan {
  int Lowest = 36;  // a C
  int Octaves = 5;
  int Highest() const { return Lowest + 12 * Octaves; }
  int WhiteKeys() const { return 7 * Octaves + 1; }
  bool operator==(const StripSpan&) const = default;
};

// The row's buttons that move the strip an octave down and up, where it shows less than the
// practice needs; each shows only while it has somewhere to go.
struct OctaveButtons {
  bool Down = false, Up = false;
  bool Any() const { return Down || Up; }
  bool operator==(const OctaveButtons&) const = default;
};

// A strip of piano keys below the PC's picture: white keys of equal width across the whole
// width, the black keys on their upper part, and under the keys a row of one line of text in the
// text font, with the octave buttons at its ends where there are any.
class KeyboardStrip {
 public:
  // The window's strip: C2 to C7, 36 white keys.
  static constexpr StripSpan WindowSpan{36, 5};

  // Where a page's layout puts the strip, in its pixels.
  struct Place {
    int Width = 0, Top = 0, KeysHeight = 0, RowHeight = 0, RowScale = 1;
    StripSpan Span;
    OctaveButtons Buttons;
    int ButtonWidth = 0;
  };

  // No strip: the picture has every row.
  KeyboardStrip() = default;
  // The window's strip in a window of this size; hidden when not `wanted`, and where the window
  // is too small for both it and a picture worth looking at. Without `keys` (nothing for them to
  // play into) the row alone stands below the picture, to say why.
  KeyboardStrip(int windowWidth, int windowHeight, bool wanted = true, bool keys = true);
  explicit KeyboardStrip(const Place& place);

  bool Shown() const { return Height > 0; }
  int Top() const { return StripTop; }
  int StripHeight() const { return Height; }
  int WindowWidth() const { return Width; }
  // The window's rows above the strip, where the picture goes: all of them when it is hidden.
  int PictureHeight() const { return StripTop; }
  // The keys take the strip's upper part, the row of text the rest; a strip of the row alone
  // has no keys.
  int KeysHeight() const { return Height - RowPixels; }
  int RowTop() const { return StripTop + KeysHeight(); }
  int RowHeight() const { return RowPixels; }
  // The largest whole scale of the text font that the row holds.
  int RowScale() const { return Scale; }
  // The smallest that still reads: a page's layout sizes its row for it (its pixels may be a third
  // of a CSS pixel, where the font's own size is too small to read); the window's is the font's own.
  int ReadableRowScale() const { return ReadableScale; }
  // The row's text goes between the buttons.
  int RowTextLeft() const { return Buttons.Any() ? ButtonWidth : 0; }
  int RowTextWidth() const { return Width - 2 * RowTextLeft(); }

  const StripSpan& Span() const { return Keys; }
  int Lowest() const { return Keys.Lowest; }
  int Highest() const { return Keys.Highest(); }

  // The key under a point of the window, black keys first; none outside the strip's keys.
  std::optional<int> KeyAt(int x, int y) const;
  // Where a key is drawn; empty for notes the strip does not have.
  PixelRect KeyRect(int note) const;
  static bool IsBlack(int note);

  const OctaveButtons& Octave() const { return Buttons; }
  // The button that moves the strip down (-1) or up (+1): empty where it does not show.
  PixelRect ButtonRect(int direction) const;
  // The button under a point: -1 down, +1 up; none elsewhere.
  std::optional<int> ButtonAt(int x, int y) const;

 private:
  int WhiteLeft(int index) const;  // the white key's left edge
  int WhiteIndex(int note) const;

  StripSpan Keys = WindowSpan;
  OctaveButtons Buttons;
  int Width = 0, Height = 0, StripTop = 0, BlackHeight = 0, RowPixels = 0, Scale = 1, ReadableScale = 1, ButtonWidth = 0;
};

}  // namespace host
