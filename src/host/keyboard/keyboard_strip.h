#pragma once
#include <cstdint>
#include <optional>

#include "host/picture/picture_scaler.h"
#include "host/picture/screen_frame.h"

namespace host {

// The window's strip of piano keys below the PC's picture: C2 to C7, 36 white keys of equal width
// across the whole window, the black keys on their upper part, and under the keys a row of one
// line of text in the text font.
class KeyboardStrip {
 public:
  static constexpr int LowestNote = 36, HighestNote = 96;  // C2, C7
  static constexpr int WhiteKeys = 36;

  // The strip in a window of this size; hidden when not `wanted`, and where the window is too
  // small for both it and a picture worth looking at.
  KeyboardStrip(int windowWidth, int windowHeight, bool wanted = true);

  bool Shown() const { return Height > 0; }
  int Top() const { return StripTop; }
  int StripHeight() const { return Height; }
  int WindowWidth() const { return Width; }
  // The window's rows above the strip, where the picture goes: all of them when it is hidden.
  int PictureHeight() const { return StripTop; }
  // The keys take the strip's upper part, the row of text the rest.
  int KeysHeight() const { return Height - RowPixels; }
  int RowTop() const { return StripTop + KeysHeight(); }
  int RowHeight() const { return RowPixels; }
  // The largest whole scale of the text font that the row holds.
  int RowScale() const { return Scale; }

  // The key under a point of the window, black keys first; none outside the strip.
  std::optional<int> KeyAt(int x, int y) const;
  // Where a key is drawn; empty for notes the strip does not have.
  PixelRect KeyRect(int note) const;
  static bool IsBlack(int note);

 private:
  int WhiteLeft(int index) const;  // the white key's left edge

  int Width = 0, Height = 0, StripTop = 0, BlackHeight = 0, RowPixels = 0, Scale = 1;
};

// The largest place in a box of this size (a page's room for its canvas) that holds a whole 4:3
// picture with the strip shown under it, the strip's own rule deciding; none where the strip
// would not show there.
std::optional<WindowSize> PictureAndStripSize(int boxWidth, int boxHeight);

}  // namespace host
