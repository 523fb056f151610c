#pragma once
// What a host shows of the PC's screen: where its 4:3 picture goes, the cursor's rows, and the
// picture of each blinking phase.
#include <cstdint>
#include <optional>

#include "host/picture/screen_picture.h"

namespace pc {
class Machine;
}

namespace host {

// Where the screen's picture goes in a host's place for it (a window, a canvas), in its pixels.
struct ScreenRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The screen's picture, text or graphics, as a 4:3 picture as large as fits, as a PC's monitor
// showed every mode; centred, the rest left black. A place with no pixels gets an empty
// rectangle.
ScreenRect PlaceScreen(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

// The size the window opens at on a desktop with this much usable room: 4:3, as large as fits
// comfortably beside the window's frame and the rest of the desktop.
struct WindowSize {
  int Width = 0, Height = 0;
  bool operator==(const WindowSize&) const = default;
};
WindowSize FirstWindowSize(int usableWidth, int usableHeight);

// The pixel rows [First, End) of a text cell that the cursor covers. The BIOS gives its shape in
// the scan lines of an 8-line colour cell or a 14-line monochrome cell, scaled here to the font's
// 16. None when bit 5 of the start line hides it, or the start is past the end or the cell.
struct CursorRows {
  int First = 0, End = 0;
  bool operator==(const CursorRows&) const = default;
};
std::optional<CursorRows> CursorPixelRows(uint8_t start, uint8_t end, bool monochrome);

// What a host shows: PictureOfScreen's picture, with the cells that blink drawn in their
// hidden phase when `blinkShown` is false, and the cursor drawn when `cursorShown` is true.
Picture FramePicture(const pc::Machine& machine, bool blinkShown, bool cursorShown);

// Whether the text screen on show has blinking cells, and a cursor a host would draw.
bool ScreenBlinks(const pc::Machine& machine);
bool CursorOnShow(const pc::Machine& machine);

}  // namespace host
