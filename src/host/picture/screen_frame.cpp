/*
 * Turns the machine's video state into what a host puts in its window: the placement, the pixels
 * of the current blink phase and the moment to redraw. Phases are computed from the time since the
 * start rather than kept, so only ShownScreen holds state between calls. FramePicture patches a
 * copy of the text cells, has it rendered, then paints the cursor over the result. On a graphics
 * screen nothing blinks and no cursor is drawn.
 */
#include "host/picture/screen_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/picture/text_font.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr uint8_t BlinkBit = 0x80;
constexpr uint8_t CursorHiddenBit = 0x20;
constexpr uint8_t ScanLineBits = 0x1F;
constexpr int ColourCellLines = 8, MonochromeCellLines = 14;
// Each cell is a character byte followed by its attribute byte, so attributes lie at odd offsets.
constexpr int CellBytes = pc::TextColumns * pc::TextRows * 2;
// A VGA blinks the cursor every 16 frames of its 70 Hz picture and blinking characters every 32.
constexpr std::chrono::microseconds CursorBlinkPhase{8 * 1'000'000 / 70};
// Each phase is half a blink, the time shown or the time hidden: about 229 ms here and 114 ms for
// the cursor.
constexpr std::chrono::microseconds TextBlinkPhase{16 * 1'000'000 / 70};
// The share of the desktop's usable room that the first window takes, each way at most.
constexpr int ComfortablePercent = 85;

bool Monochrome(const pc::Machine& machine) { return machine.Video.Mode() == pc::MonoTextMode; }

// Rounds a / b to the nearest whole number, for positive a and b.
int Nearest(long long a, long long b) { return static_cast<int>((2 * a + b) / (2 * b)); }

// The largest rectangle of width:height shape inside the window, at least one pixel each way.
ScreenRect Shaped(long long width, long long height, int windowWidth, int windowHeight) {
  ScreenRect rect;
  // Cross-multiplying compares the two shapes without division. For 4:3 in a 1000 x 600 window,
  // 3000 >= 2400, so the height limits and the result is 800 x 600.
  if (windowWidth * height >= windowHeight * width) {
    rect.Height = windowHeight;
    rect.Width = std::max(1, Nearest(windowHeight * width, height));
  } else {
    rect.Width = windowWidth;
    rect.Height = std::max(1, Nearest(windowWidth * height, width));
  }
  return rect;
}

// The colour the cursor is drawn in: the foreground of the cell under it.
uint32_t CursorColour(uint8_t attribute, bool monochrome) {
  if (!monochrome) return TextPalette[attribute & 0x0F];
  // The mask drops the blink and intensity bits, so black on black and reverse video give a black
  // cursor whatever those bits are.
  switch (attribute & 0x77) {
    case 0x00:
    case 0x70: return 0x000000;
    default: return (attribute & 0x08) ? 0xFFFFFF : 0xAAAAAA;
  }
}

}  // namespace

// The picture's own size is only tested for being empty; the shape is 4:3 regardless of its pixel
// count.
ScreenRect PlaceScreen(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
  ScreenRect rect = Shaped(4, 3, windowWidth, windowHeight);
  rect.X = (windowWidth - rect.Width) / 2;
  rect.Y = (windowHeight - rect.Height) / 2;
  return rect;
}

WindowSize FirstWindowSize(int usableWidth, int usableHeight) {
  // Room is left for the window's frame and for the rest of the desktop.
  int height = std::min(usableHeight * ComfortablePercent / 100, usableWidth * ComfortablePercent / 100 * 3 / 4);
  // The floor of 3 keeps the window at least 4 x 3. With 1920 x 1080 usable, the height is
  // min(918, 1224) = 918 and the width 1224.
  height = std::max(height, 3);
  return WindowSize{Nearest(height * 4LL, 3), height};
}

std::optional<CursorRows> CursorPixelRows(uint8_t start, uint8_t end, bool monochrome) {
  if (start & CursorHiddenBit) return std::nullopt;
  int lines = monochrome ? MonochromeCellLines : ColourCellLines;
  int first = start & ScanLineBits, last = std::min(end & ScanLineBits, lines - 1);
  if (first > last) return std::nullopt;
  return CursorRows{Nearest(first * TextCellHeight, lines), Nearest((last + 1) * TextCellHeight, lines)};
}

bool ScreenBlinks(const pc::Machine& machine) {
  if (machine.Graphics.OnShow()) return false;
  const uint8_t* cells = machine.Video.VisiblePage();
  for (int i = 1; i < CellBytes; i += 2)
    if (cells[i] & BlinkBit) return true;
  return false;
}

// The position check also keeps FramePicture's cell lookup and pixel writes inside the page, since
// it draws the cursor only after this returns true.
bool CursorOnShow(const pc::Machine& machine) {
  const pc::BiosVideo& video = machine.Video;
  return !machine.Graphics.OnShow() && video.CursorColumn() < pc::TextColumns &&
         video.CursorRow() < pc::TextRows &&
         CursorPixelRows(video.CursorStart(), video.CursorEnd(), Monochrome(machine));
}

Picture FramePicture(const pc::Machine& machine, bool blinkShown, bool cursorShown) {
  if (machine.Graphics.OnShow() || (blinkShown && !cursorShown)) return PictureOfScreen(machine);
  bool monochrome = Monochrome(machine);
  std::array<uint8_t, CellBytes> cells;
  // The hidden phase is made by editing cells, so it works on a copy and the machine's memory
  // stays untouched.
  std::copy_n(machine.Video.VisiblePage(), CellBytes, cells.begin());
  if (!blinkShown)
    for (int i = 0; i < CellBytes; i += 2) {
      if (!(cells[i + 1] & BlinkBit)) continue;
      // Only the character goes; the attribute still gives the cell its background.
      cells[i] = ' ';
      // A monochrome underline blinks with its character.
      if (monochrome && (cells[i + 1] & 0x07) == 0x01) cells[i + 1] |= 0x07;
    }
  Picture picture = RenderTextScreen(cells.data(), monochrome);

  const pc::BiosVideo& video = machine.Video;
  if (!cursorShown || !CursorOnShow(machine)) return picture;
  // CursorOnShow has just found rows for these same values, so the optional is never empty here.
  CursorRows rows = *CursorPixelRows(video.CursorStart(), video.CursorEnd(), monochrome);
  int column = video.CursorColumn(), row = video.CursorRow();
  uint32_t colour = CursorColour(cells[(row * pc::TextColumns + column) * 2 + 1], monochrome);
  for (int y = row * TextCellHeight + rows.First; y < row * TextCellHeight + rows.End; ++y)
    for (int x = column * TextCellWidth; x < (column + 1) * TextCellWidth; ++x) {
      uint8_t* pixel = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
      pixel[0] = static_cast<uint8_t>(colour >> 16);
      pixel[1] = static_cast<uint8_t>(colour >> 8);
      pixel[2] = static_cast<uint8_t>(colour);
    }
  return picture;
}

BlinkPhases BlinkPhasesAt(const pc::Machine& machine, std::chrono::steady_clock::duration sinceStart) {
  // At 300 ms, 300 / 228.6 gives 1, odd, so blinking text is hidden, while 300 / 114.3 gives 2,
  // even, so the cursor shows. Without blinking cells the text phase stays shown, so the phases
  // don't change for nothing.
  return {!ScreenBlinks(machine) || sinceStart / TextBlinkPhase % 2 == 0,
          CursorOnShow(machine) && sinceStart / CursorBlinkPhase % 2 == 0};
}

std::optional<std::chrono::steady_clock::duration> NextBlinkTurn(const pc::Machine& machine,
                                                                 std::chrono::steady_clock::duration sinceStart) {
  std::optional<std::chrono::steady_clock::duration> next;
  auto turn = [&](std::chrono::steady_clock::duration phase) {
    // The added 1 makes the turn strictly later than now, even exactly on a boundary. At 300 ms
    // the text turns at about 457 ms and the cursor at 343 ms, so the cursor's is returned,
    // counted from the start and not from now.
    std::chrono::steady_clock::duration at = (sinceStart / phase + 1) * phase;
    next = next ? std::min(*next, at) : at;
  };
  if (ScreenBlinks(machine)) turn(TextBlinkPhase);
  if (CursorOnShow(machine)) turn(CursorBlinkPhase);
  return next;
}

PixelRect ChangedPart(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height,
                      int bytesPerPixel) {
  const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
  int top = -1, bottom = -1, left = width, right = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t *ra = a + static_cast<ptrdiff_t>(y) * pitchA, *rb = b + static_cast<ptrdiff_t>(y) * pitchB;
    // Equal rows are dismissed whole; pixels are compared one by one only in rows that differ.
    // Padding beyond the width is never compared.
    if (std::memcmp(ra, rb, rowBytes) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = 0; x < width; ++x)
      if (std::memcmp(ra + x * bytesPerPixel, rb + x * bytesPerPixel, static_cast<size_t>(bytesPerPixel)) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The memory is looked at as it is, not copied first: a graphics screen's is a few hundred
// kilobytes, looked at for every frame that is due.
std::span<const uint8_t> ShownScreen::Describe(const pc::Machine& machine) {
  const pc::GraphicsLibrary& graphics = machine.Graphics;
  const pc::BiosVideo& video = machine.Video;
  Header.clear();
  if (graphics.OnShow()) {
    auto put16 = [&](int value) {
      Header.push_back(static_cast<uint8_t>(value));
      Header.push_back(static_cast<uint8_t>(value >> 8));
    };
    // The leading 1, against 0 for text, keeps the two kinds of screen from comparing equal. Sizes
    // take two bytes, low first, as 640 would not fit in one.
    Header.push_back(1);
    put16(graphics.Width());
    put16(graphics.Height());
    put16(graphics.Colours());
    return graphics.Framebuffer();
  }
  Header = {0, video.Mode(), video.CursorColumn(), video.CursorRow(), video.CursorStart(), video.CursorEnd()};
  return {video.VisiblePage(), static_cast<size_t>(CellBytes)};
}

bool ShownScreen::Take(const pc::Machine& machine) {
  std::span<const uint8_t> memory = Describe(machine);
  // The sizes are compared first so that neither std::equal reads past the end of Shown. After
  // Forget, Shown is empty while the header never is, so the next Take reports a change.
  if (Shown.size() == Header.size() + memory.size() && std::equal(Header.begin(), Header.end(), Shown.begin()) &&
      std::equal(memory.begin(), memory.end(), Shown.begin() + static_cast<std::ptrdiff_t>(Header.size())))
    return false;
  Shown.assign(Header.begin(), Header.end());
  Shown.insert(Shown.end(), memory.begin(), memory.end());
  return true;
}

}  // namespace host
