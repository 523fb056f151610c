// When the window's strip of piano keys shows: never at the cost of the smallest picture.
#include "host/keyboard/keyboard_strip.h"

#include <gtest/gtest.h>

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

}  // namespace
