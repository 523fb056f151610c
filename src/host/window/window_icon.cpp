/*
 * Computes the window's icon pixel by pixel, with no image file. The loop asks At for each pixel's
 * colour, and At tests the layers from the front, so the first match wins: cleared corners, the
 * note with its hole, the staff lines, then the blue ground.
 */
#include "host/window/window_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {

namespace {

struct Colour {
  uint8_t R, G, B, A;
};
constexpr Colour Blue{0x00, 0x00, 0xAA, 0xFF}, White{0xFF, 0xFF, 0xFF, 0xFF}, Clear{0, 0, 0, 0};
constexpr double CornerRadius = 8;
constexpr int FirstLine = 16, LineGap = 8, LineCount = 5, LineLeft = 6, LineRight = 58;
constexpr double NoteX = 32, NoteY = 28;

// Whether a point lies in an ellipse of radii rx, ry about the note's centre, turned by degrees.
bool InEllipse(double x, double y, double rx, double ry, double degrees) {
  double angle = degrees * std::numbers::pi / 180, dx = x - NoteX, dy = y - NoteY;
  double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
  return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
}

Colour At(int column, int row) {
  double x = column + 0.5, y = row + 0.5;
  // Rounded corners: outside the circle of each corner nothing is drawn.
  double cx = std::clamp(x, CornerRadius, WindowIconSize - CornerRadius);
  double cy = std::clamp(y, CornerRadius, WindowIconSize - CornerRadius);
  // Along a straight edge the clamp moves one coordinate by at most 7.5, so the pixel stays. Pixel
  // (0, 0) is 7.5 off both ways, about 10.6 in all, and is cleared.
  if (std::hypot(x - cx, y - cy) > CornerRadius) return Clear;
  if (InEllipse(x, y, 9, 6, -20)) return InEllipse(x, y, 4.5, 2.8, 40) ? Blue : White;
  bool onLine = false;
  for (int line = 0; line < LineCount; ++line) {
    // Middles fall at 16, 24, 32, 40 and 48; the first line fills pixel rows 15 and 16, whose
    // centres are 15.5 and 16.5.
    double middle = FirstLine + line * LineGap;
    onLine = onLine || (y >= middle - 1 && y <= middle + 1 && x >= LineLeft && x <= LineRight);
  }
  return onLine ? White : Blue;
}

}  // namespace

std::vector<uint8_t> WindowIconPixels() {
  std::vector<uint8_t> pixels;
  pixels.reserve(WindowIconSize * WindowIconSize * 4);
  for (int row = 0; row < WindowIconSize; ++row)
    for (int column = 0; column < WindowIconSize; ++column) {
      Colour colour = At(column, row);
      pixels.insert(pixels.end(), {colour.R, colour.G, colour.B, colour.A});
    }
  return pixels;
}

}  // namespace host
