#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::GraphicsPc;
using pc::Adapter;
using pc_test::PrintTo;

struct RangeCase {
  const char* Name;
  int16_t Driver, Lo, Hi;
};

class ModeRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(ModeRanges, GivenNoDriverOpenWhenModeRangeAskedThenTheDriversLowestAndHighestMode) {
  const RangeCase& c = GetParam();
  GraphicsPc testPc(Adapter::Vga, false);
  int16_t lo = 99, hi = 99;

  pc::GetModeRange(c.Driver, lo, hi);

  EXPECT_EQ(lo, c.Lo);
  EXPECT_EQ(hi, c.Hi);
  EXPECT_EQ(pc::GraphResult(), c.Lo < 0 ? pc::GrInvalidDriver : pc::GrOk);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, ModeRanges,
    testing::Values(RangeCase{"Cga", 1, 0, 4}, RangeCase{"Mcga", 2, 0, 5}, RangeCase{"Ega", 3, 0, 1},
                    RangeCase{"Ega64", 4, 0, 1}, RangeCase{"EgaMono", 5, 3, 3}, RangeCase{"Ibm8514", 6, 0, 1},
                    RangeCase{"HercMono", 7, 0, 0}, RangeCase{"Att400", 8, 0, 5}, RangeCase{"Vga", 9, 0, 2},
                    RangeCase{"Pc3270", 10, 0, 0}, RangeCase{"Detect", 0, -1, -1},
                    RangeCase{"NotInstalled", 11, -1, -1}, RangeCase{"Negative", -4, -1, -1}),
    [](const auto& info) { return std::string(info.param.Name); });

struct ModeCase {
  const char* Name;
  Adapter Display;
  int16_t Driver, Mode;
  int16_t Width, Height;
  uint16_t Colours;
  int16_t MaxMode;
  uint16_t XAspect;
};

class Modes : public testing::TestWithParam<ModeCase> {};

TEST_P(Modes, GivenModeStartedThenScreenSizeColoursNameAndAspectFollowTheMode) {
  const ModeCase& c = GetParam();
  GraphicsPc testPc(c.Display);
  ASSERT_EQ(testPc.Start(c.Driver, c.Mode), pc::GrOk);

  EXPECT_EQ(pc::GetMaxX(), c.Width - 1);
  EXPECT_EQ(pc::GetMaxY(), c.Height - 1);
  EXPECT_EQ(pc::GetMaxColor(), c.Colours - 1);
  EXPECT_EQ(testPc.Graphics().Colours(), c.Colours);
  EXPECT_EQ(pc::GetMaxMode(), c.MaxMode);
  std::string size = std::to_string(c.Width) + " x " + std::to_string(c.Height) + " ";
  EXPECT_EQ(pc::GetModeName(c.Mode).rfind(size, 0), 0u) << pc::GetModeName(c.Mode);
  uint16_t xasp = 0, yasp = 0;
  pc::GetAspectRatio(xasp, yasp);
  EXPECT_EQ(yasp, 10000);
  EXPECT_EQ(xasp, c.XAspect);
  // A circle of x radius r drawn with y radius r * xasp / yasp is as high as wide on a 4:3
  // screen, to within a pixel: 2r * 4 / width against 2ry * 3 / height.
  const int r = 100, ry = r * xasp / yasp;
  EXPECT_LE(std::abs(4 * r * c.Height - 3 * ry * c.Width), 3 * c.Width);
  // The framebuffer is the mode's size: its last pixel takes a colour, the next does not exist.
  pc::Line(c.Width - 1, c.Height - 1, c.Width, c.Height);
  EXPECT_EQ(testPc.Pixel(c.Width - 1, c.Height - 1), c.Colours - 1);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, Modes,
    testing::Values(ModeCase{"CgaC0", Adapter::Cga, 1, 0, 320, 200, 4, 4, 8333},
                    ModeCase{"CgaC3", Adapter::Cga, 1, 3, 320, 200, 4, 4, 8333},
                    ModeCase{"CgaHi", Adapter::Cga, 1, 4, 640, 200, 2, 4, 4166},
                    ModeCase{"McgaC1", Adapter::Mcga, 2, 1, 320, 200, 4, 5, 8333},
                    ModeCase{"McgaMed", Adapter::Mcga, 2, 4, 640, 200, 2, 5, 4166},
                    ModeCase{"McgaHi", Adapter::Mcga, 2, 5, 640, 480, 2, 5, 10000},
                    ModeCase{"EgaLo", Adapter::Ega, 3, 0, 640, 200, 16, 1, 4166},
                    ModeCase{"EgaHi", Adapter::Ega, 3, 1, 640, 350, 16, 1, 7291},
                    ModeCase{"Ega64Lo", Adapter::Ega64, 4, 0, 640, 200, 16, 1, 4166},
                    ModeCase{"Ega64Hi", Adapter::Ega64, 4, 1, 640, 350, 4, 1, 7291},
                    ModeCase{"EgaMonoHi", Adapter::EgaMono, 5, 3, 640, 350, 2, 3, 7291},
                    ModeCase{"Ibm8514Lo", Adapter::Ibm8514, 6, 0, 640, 480, 256, 1, 10000},
                    ModeCase{"Ibm8514Hi", Adapter::Ibm8514, 6, 1, 1024, 768, 256, 1, 10000},
                    ModeCase{"HercMonoHi", Adapter::Herc, 7, 0, 720, 348, 2, 0, 6444},
                    ModeCase{"Att400C2", Adapter::Att400, 8, 2, 320, 200, 4, 5, 8333},
                    ModeCase{"Att400Med", Adapter::Att400, 8, 4, 640, 200, 2, 5, 4166},
                    ModeCase{"Att400Hi", Adapter::Att400, 8, 5, 640, 400, 2, 5, 8333},
                    ModeCase{"VgaLo", Adapter::Vga, 9, 0, 640, 200, 16, 2, 4166},
                    ModeCase{"VgaMed", Adapter::Vga, 9, 1, 640, 350, 16, 2, 7291},
                    ModeCase{"VgaHi", Adapter::Vga, 9, 2, 640, 480, 16, 2, 10000},
                    ModeCase{"Pc3270Hi", Adapter::Pc3270, 10, 0, 720, 350, 2, 0, 6481}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ModeNames, GivenOpenDriverWhenEveryModeNamedThenNamesDiffer) {
  GraphicsPc testPc(Adapter::Att400);
  ASSERT_EQ(testPc.Start(pc::Att400Driver, 0), pc::GrOk);
  std::set<std::string> names;

  for (int16_t mode = 0; mode <= pc::GetMaxMode(); ++mode) names.insert(pc::GetModeName(mode));

  EXPECT_EQ(names.size(), 6u);
}

}  // namespace
