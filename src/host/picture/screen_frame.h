#pragma once
// What a host shows of the PC's screen: where its 4:3 picture goes, the cursor's rows, and the
// picture of each blinking phase.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/picture/picture_scaler.h"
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

// The blinking phases shown at a moment: cells with the blink bit, and the cursor, turning as a
// VGA turns them, counted from when the host started showing.
struct BlinkPhases {
  bool BlinkShown = true, CursorShown = false;
  bool operator==(const BlinkPhases&) const = default;
  // Which of the four pictures of a screen this is.
  size_t Index() const { return static_cast<size_t>(BlinkShown) + 2 * static_cast<size_t>(CursorShown); }
};
BlinkPhases BlinkPhasesAt(const pc::Machine& machine, std::chrono::steady_clock::duration sinceStart);
// How long after the start the next phase on show turns; none while nothing blinks.
std::optional<std::chrono::steady_clock::duration> NextBlinkTurn(const pc::Machine& machine,
                                                                 std::chrono::steady_clock::duration sinceStart);

// The smallest rectangle holding every pixel in which two pictures of one size differ (rows
// `pitch` bytes apart, `bytesPerPixel` bytes a pixel); empty when none does. A blink then draws
// only that part.
PixelRect ChangedPart(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height,
                      int bytesPerPixel);

// What decides the picture besides the blinking phases: the screen's memory and, on a text
// screen, the mode and the cursor. A host keeps what it last showed, to tell whether the
// pictures it made are still those of the screen.
class ShownScreen {
 public:
  // Takes what the screen holds now; true when that differs from what was taken before.
  bool Take(const pc::Machine& machine);
  void Forget() { Shown.clear(); }

 private:
  std::span<const uint8_t> Describe(const pc::Machine& machine);
  std::vector<uint8_t> Header, Shown;
};

}  // namespace host
