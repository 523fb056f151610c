#include "host/picture/screen_frame.h"

#include <algorithm>
#include <array>

#include "host/picture/text_font.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr uint8_t BlinkBit = 0x80;
constexpr uint8_t CursorHiddenBit = 0x20;
constexpr uint8_t ScanLineBits = 0x1F;
constexpr int ColourCellLines = 8, MonochromeCellLines = 14;
constexpr int CellBytes = pc::TextColumns * pc::TextRows * 2;
// The share of the desktop's usable room that the first window takes, each way at most.
constexpr int ComfortablePercent = 85;

bool Monochrome(const pc::Machine& machine) { return machine.Video.Mode() == pc::MonoTextMode; }

// Rounds a / b to the nearest whole number, for positive a and b.
int Nearest(long long a, long long b) { return static_cast<int>((2 * a + b) / (2 * b)); }

// The largest rectangle of width:height shape inside the window, at least one pixel each way.
ScreenRect Shaped(long long width, long long height, int windowWidth, int windowHeight) {
  ScreenRect rect;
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
  switch (attribute & 0x77) {
    case 0x00:
    case 0x70: return 0x000000;
    default: return (attribute & 0x08) ? 0xFFFFFF : 0xAAAAAA;
  }
}

}  // namespace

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
  std::copy_n(machine.Video.VisiblePage(), CellBytes, cells.begin());
  if (!blinkShown)
    for (int i = 0; i < CellBytes; i += 2) {
      if (!(cells[i + 1] & BlinkBit)) continue;
      cells[i] = ' ';
      // A monochrome underline blinks with its character.
      if (monochrome && (cells[i + 1] & 0x07) == 0x01) cells[i + 1] |= 0x07;
    }
  Picture picture = RenderTextScreen(cells.data(), monochrome);

  const pc::BiosVideo& video = machine.Video;
  if (!cursorShown || !CursorOnShow(machine)) return picture;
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

}  // namespace host
