#include "host/picture/app_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using host::AppIconPixels;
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

}  // namespace
