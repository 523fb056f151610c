#include "host/picture/app_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using host::AppIconPixels;
using host::IconShape;
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba Blue{0x00, 0x00, 0xAA, 0xFF}, White{0xFF, 0xFF, 0xFF, 0xFF}, Clear{0, 0, 0, 0};

Rgba PixelAt(const std::vector<uint8_t>& pixels, int size, int column, int row) {
  size_t at = (size_t(row) * size + column) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// Points of the drawing in its own units (64 across), each inside one region: the pixel holding
// it is that region's colour whole at every size.
struct RegionCase {
  const char* Name;
  double X, Y;
  Rgba Colour;
};
const RegionCase Regions[] = {
    {"the blue between two staff lines", 12, 20, Blue},
    {"the middle staff line", 12, 32, White},
    {"the note's ring right of its hole", 38.6, 30.4, White},
    {"the note's ring left of its hole", 25, 26, White},
    {"the note's hole", 32, 28, Blue},
    {"the corner past its rounding", 0.2, 0.2, Clear},
    {"the far corner past its rounding", 63.8, 63.8, Clear},
};

TEST(AppIcon, EachRegionKeepsItsPlaceAtEverySize) {
  for (int size : {64, 192, 512}) {
    std::vector<uint8_t> pixels = AppIconPixels(size);
    ASSERT_EQ(pixels.size(), size_t(size) * size * 4) << size;
    for (const RegionCase& region : Regions) {
      int column = int(region.X * size / 64), row = int(region.Y * size / 64);
      EXPECT_EQ(PixelAt(pixels, size, column, row), region.Colour) << region.Name << " at " << size;
    }
  }
}

// A pixel the corner's rounding crosses is partly drawn: the blue itself, not darkened by the
// clear side, at an alpha between.
TEST(AppIcon, TheRoundingSmoothsItsEdge) {
  std::vector<uint8_t> pixels = AppIconPixels(512);
  Rgba edge = PixelAt(pixels, 512, 18, 18);
  EXPECT_EQ(edge[0], Blue[0]);
  EXPECT_EQ(edge[1], Blue[1]);
  EXPECT_EQ(edge[2], Blue[2]);
  EXPECT_GT(edge[3], 0);
  EXPECT_LT(edge[3], 255);
}

// A system cuts the maskable icon into its own shape, keeping at least the safe zone: the whole
// square is blue and opaque, and the staff and the note lie inside the zone, yet fill most of it.
TEST(AppIcon, MaskableDrawingStaysInsideTheSafeZoneAndFillsIt) {
  for (int size : {192, 512}) {
    std::vector<uint8_t> pixels = AppIconPixels(size, IconShape::Maskable);
    ASSERT_EQ(pixels.size(), size_t(size) * size * 4) << size;
    double centre = size / 2.0, safe = host::MaskableSafeRadius * size, furthestDrawn = 0;
    int outsideNotBlue = 0, seeThrough = 0;
    for (int row = 0; row < size; ++row)
      for (int column = 0; column < size; ++column) {
        Rgba pixel = PixelAt(pixels, size, column, row);
        seeThrough += pixel[3] != 0xFF;
        if (pixel == Blue) continue;
        // The pixel's corner furthest from the centre.
        double dx = std::max(std::abs(column - centre), std::abs(column + 1 - centre));
        double dy = std::max(std::abs(row - centre), std::abs(row + 1 - centre));
        double distance = std::hypot(dx, dy);
        furthestDrawn = std::max(furthestDrawn, distance);
        outsideNotBlue += distance > safe;
      }
    EXPECT_EQ(seeThrough, 0) << size;
    EXPECT_EQ(outsideNotBlue, 0) << "drawn pixels past the safe zone at " << size;
    EXPECT_GT(furthestDrawn, 0.85 * safe) << "the drawing shrunk to a corner of the zone at " << size;
    // The middle staff line runs through the centre, white, and the note's hole stays blue.
    EXPECT_EQ(PixelAt(pixels, size, size / 2 - size / 4, size / 2), White) << size;
    EXPECT_EQ(PixelAt(pixels, size, size / 2, size / 2 - size / 16), Blue) << size;
  }
}

}  // namespace
