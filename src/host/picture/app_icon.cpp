#include "host/picture/app_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {

namespace {

struct Colour {
  uint8_t R, G, B, A;
};
constexpr Colour Blue{0x00, 0x00, 0xAA, 0xFF}, White{0xFF, 0xFF, 0xFF, 0xFF}, Clear{0, 0, 0, 0};
// The drawing's own units, as the SVG's: 64 across.
constexpr double Units = 64;
constexpr double CornerRadius = 8;
constexpr int FirstLine = 16, LineGap = 8, LineCount = 5, LineLeft = 6, LineRight = 58;
constexpr double NoteX = 32, NoteY = 28;
// Samples each way in a pixel: enough that a 512-pixel icon's edges show no steps.
constexpr int Samples = 4;

// Whether a point lies in an ellipse of radii rx, ry about the note's centre, turned by degrees.
bool InEllipse(double x, double y, double rx, double ry, double degrees) {
  double angle = degrees * std::numbers::pi / 180, dx = x - NoteX, dy = y - NoteY;
  double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
  return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
}

// The staff and the note at a point in the drawing's units, on the blue.
Colour Drawn(double x, double y) {
  if (InEllipse(x, y, 9, 6, -20)) return InEllipse(x, y, 4.5, 2.8, 40) ? Blue : White;
  bool onLine = false;
  for (int line = 0; line < LineCount; ++line) {
    double middle = FirstLine + line * LineGap;
    onLine = onLine || (y >= middle - 1 && y <= middle + 1 && x >= LineLeft && x <= LineRight);
  }
  return onLine ? White : Blue;
}

// How far the maskable icon shrinks the drawing: the staff's corners, its furthest points from
// the centre, a line's half width and a little more inside the safe zone.
constexpr double SafeMargin = 1.5;
double MaskableScale() {
  double across = std::max(Units / 2 - LineLeft, LineRight - Units / 2);
  double down = std::max(Units / 2 - (FirstLine - 1), (FirstLine + (LineCount - 1) * LineGap + 1) - Units / 2);
  return (MaskableSafeRadius * Units - SafeMargin) / std::hypot(across, down);
}

// The icon at a point in the drawing's units.
Colour At(double x, double y, IconShape shape, double scale) {
  if (shape == IconShape::Maskable)
    return Drawn(Units / 2 + (x - Units / 2) / scale, Units / 2 + (y - Units / 2) / scale);
  // Rounded corners: outside the circle of each corner nothing is drawn.
  double cx = std::clamp(x, CornerRadius, Units - CornerRadius);
  double cy = std::clamp(y, CornerRadius, Units - CornerRadius);
  if (std::hypot(x - cx, y - cy) > CornerRadius) return Clear;
  return Drawn(x, y);
}

}  // namespace

std::vector<uint8_t> AppIconPixels(int size, IconShape shape) {
  std::vector<uint8_t> pixels;
  if (size <= 0) return pixels;
  pixels.reserve(size_t(size) * size * 4);
  double unit = Units / size, scale = MaskableScale();
  for (int row = 0; row < size; ++row)
    for (int column = 0; column < size; ++column) {
      // The mean of the drawn samples' colours, and the share of samples drawn as the alpha.
      int r = 0, g = 0, b = 0, drawn = 0;
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx) {
          Colour colour = At((column + (sx + 0.5) / Samples) * unit, (row + (sy + 0.5) / Samples) * unit, shape, scale);
          if (!colour.A) continue;
          r += colour.R, g += colour.G, b += colour.B, ++drawn;
        }
      auto mean = [drawn](int sum) { return uint8_t(drawn ? (sum + drawn / 2) / drawn : 0); };
      pixels.insert(pixels.end(), {mean(r), mean(g), mean(b), uint8_t((drawn * 255 + Samples * Samples / 2) / (Samples * Samples))});
    }
  return pixels;
}

}  // namespace host
