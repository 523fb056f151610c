// When the window's strip of piano keys shows: never at the cost of the smallest picture.
#include "host/keyboard/keyboard_strip.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct SizeCase {
  const char* Name;
  int Width, Height;
  bool Shown;
  int PictureHeight;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.Name; }

class StripSize : public testing::TestWithParam<SizeCase> {};

TEST_P(StripSize, GivenAWindowSizeThenTheStripShowsOnlyBelowAWholeSmallestPicture) {
  const SizeCase& c = GetParam();
  host::KeyboardStrip strip(c.Width, c.Height);

  EXPECT_EQ(strip.Shown(), c.Shown);
  EXPECT_EQ(strip.PictureHeight(), c.PictureHeight);
  EXPECT_GE(strip.PictureHeight(), host::SmallestPictureHeight);
}

// At 640 wide a white key's length, 80 pixels, is the strip's height.
INSTANTIATE_TEST_SUITE_P(
    Table, StripSize,
    testing::Values(SizeCase{"SmallestWindow", 640, 480, false, 480},
                    SizeCase{"OnePixelShortOfTheStrip", 640, 559, false, 559},
                    SizeCase{"JustRoomForTheStrip", 640, 560, true, 480},
                    SizeCase{"WideButLow", 1600, 590, false, 590},
                    SizeCase{"FifthOfTheWindowAtMost", 1600, 900, true, 720},
                    SizeCase{"Large", 1088, 816, true, 680}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.Name); });

struct BoxCase {
  const char* Name;
  int Width, Height;
  std::optional<host::WindowSize> Canvas;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.Name; }

class PictureAndStrip : public testing::TestWithParam<BoxCase> {};

// The page's canvas in a box: the whole 4:3 picture as wide as the canvas, the strip under it by
// the strip's own rule, as large as the box holds.
TEST_P(PictureAndStrip, GivenABoxThenTheLargestCanvasThatHoldsTheWholePictureAndTheStrip) {
  const BoxCase& c = GetParam();
  std::optional<host::WindowSize> canvas = host::PictureAndStripSize(c.Width, c.Height);
  ASSERT_EQ(canvas, c.Canvas);
  if (!canvas) return;
  host::KeyboardStrip strip(canvas->Width, canvas->Height);
  ASSERT_TRUE(strip.Shown());
  EXPECT_EQ(strip.PictureHeight(), canvas->Width * 3 / 4);
  EXPECT_EQ(host::PlaceScreen(640, 480, canvas->Width, strip.PictureHeight()).Height, strip.PictureHeight());
  // One pixel wider no longer fits.
  int wider = canvas->Width + 1;
  EXPECT_TRUE(wider > c.Width || wider * 3 / 4 + wider / 8 > c.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureAndStrip,
    testing::Values(BoxCase{"Exact", 1280, 1120, host::WindowSize{1280, 1120}},
                    BoxCase{"LowerThanThePictureAndStrip", 1280, 1100, host::WindowSize{1258, 1100}},
                    BoxCase{"NarrowAndTall", 800, 2000, host::WindowSize{800, 700}},
                    BoxCase{"SmallestPictureAndItsStrip", 640, 560, host::WindowSize{640, 560}},
                    BoxCase{"TooLowForAWholeSmallestPicture", 2000, 559, std::nullopt},
                    BoxCase{"TooNarrow", 639, 2000, std::nullopt},
                    BoxCase{"Empty", 0, 0, std::nullopt}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.Name); });

}  // namespace
