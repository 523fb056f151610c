#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::GraphicsPc;
using bgi_test::Picture;
using pc_test::PrintTo;

constexpr uint16_t OutlineColour = 15, FillColour = 4;

class FillEllipses : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk);
    pc::SetColor(OutlineColour);
    pc::SetFillPattern(bgi_test::SolidFill, FillColour);
  }
  GraphicsPc testPc;
};

struct EllipseCase {
  const char* Name;
  uint16_t XRadius, YRadius;
  std::vector<std::string> Picture;  // centred on (20, 20)
};

class EllipsePictures : public FillEllipses, public testing::WithParamInterface<EllipseCase> {};

TEST_P(EllipsePictures, GivenSmallRadiiWhenFilledThenOutlineInDrawingColourAroundTheFill) {
  const EllipseCase& c = GetParam();
  int halfWidth = static_cast<int>(c.Picture[0].size() / 2), halfHeight = static_cast<int>(c.Picture.size() / 2);

  pc::FillEllipse(20, 20, c.XRadius, c.YRadius);

  EXPECT_EQ(Picture(testPc.Graphics(), 20 - halfWidth, 20 - halfHeight, 20 + halfWidth, 20 + halfHeight), c.Picture);
}

INSTANTIATE_TEST_SUITE_P(
    Radii, EllipsePictures,
    testing::Values(EllipseCase{"Zero", 0, 0, {"...", ".#.", "..."}},
                    EllipseCase{"FlatZeroHeight", 2, 0, {".......", ".#####.", "......."}},
                    EllipseCase{"UprightZeroWidth", 0, 2, {"...", ".#.", ".#.", ".#.", ".#.", ".#.", "..."}},
                    EllipseCase{"TwoByOne", 2, 1, {".......", "..###..", ".#444#.", "..###..", "......."}},
                    EllipseCase{"Circle3", 3, 3,
                                {".........", "...###...", "..#444#..", ".#44444#.", ".#44444#.", ".#44444#.",
                                 "..#444#..", "...###...", "........."}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct RadiiCase {
  const char* Name;
  uint16_t XRadius, YRadius;
};

class EllipseShapes : public FillEllipses, public testing::WithParamInterface<RadiiCase> {};

TEST_P(EllipseShapes, GivenRadiiWhenFilledThenSymmetricClosedAndExactlyAsWideAndHighAsAsked) {
  const RadiiCase& c = GetParam();
  const int x = 100, y = 100, rx = c.XRadius, ry = c.YRadius;

  pc::FillEllipse(x, y, c.XRadius, c.YRadius);

  EXPECT_EQ(bgi_test::LitBounds(testPc.Graphics()), (bgi_test::Box{x - rx, y - ry, x + rx, y + ry}));
  for (int dy = -ry - 1; dy <= ry + 1; ++dy)
    for (int dx = -rx - 1; dx <= rx + 1; ++dx) {
      uint8_t here = testPc.Pixel(x + dx, y + dy);
      ASSERT_EQ(here, testPc.Pixel(x - dx, y + dy)) << dx << ", " << dy;
      ASSERT_EQ(here, testPc.Pixel(x + dx, y - dy)) << dx << ", " << dy;
      if (rx == ry) {
        ASSERT_EQ(here, testPc.Pixel(x + dy, y + dx)) << dx << ", " << dy;
      }
      // The fill never touches the outside: each of its neighbours is fill or outline.
      if (here == FillColour) {
        for (auto [nx, ny] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          ASSERT_NE(testPc.Pixel(x + dx + nx, y + dy + ny), 0) << dx << ", " << dy;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Radii, EllipseShapes,
                         testing::Values(RadiiCase{"Circle1", 1, 1}, RadiiCase{"Circle5", 5, 5},
                                         RadiiCase{"Circle20", 20, 20}, RadiiCase{"Wide", 15, 11},
                                         RadiiCase{"Tall", 9, 10}, RadiiCase{"VeryFlat", 30, 2},
                                         RadiiCase{"BassClefDot", 2, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The whole note of a 640 x 480 screen: outer head 15 by 11, then the inner 9 by 10 in black.
TEST_F(FillEllipses, GivenNoteHeadDrawnAsTwoEllipsesThenAWhiteRingThickerAtTheSides) {
  const int x = 159, y = 200;
  pc::SetFillPattern(bgi_test::SolidFill, 15);
  pc::FillEllipse(x, y, 15, 11);
  pc::SetColor(0);
  pc::SetFillPattern(bgi_test::SolidFill, 0);

  pc::FillEllipse(x, y, 9, 10);

  EXPECT_EQ(testPc.Pixel(x, y), 0);
  EXPECT_EQ(testPc.Pixel(x, y - 10), 0);
  EXPECT_EQ(testPc.Pixel(x, y - 11), 15);
  EXPECT_EQ(testPc.Pixel(x, y + 11), 15);
  EXPECT_EQ(testPc.Pixel(x, y - 12), 0);
  for (int dx = 10; dx <= 15; ++dx) {
    EXPECT_EQ(testPc.Pixel(x - dx, y), 15) << dx;
    EXPECT_EQ(testPc.Pixel(x + dx, y), 15) << dx;
  }
  EXPECT_EQ(testPc.Pixel(x + 9, y), 0);
  EXPECT_EQ(testPc.Pixel(x + 16, y), 0);
}

TEST_F(FillEllipses, GivenCheckedPatternWhenFilledThenTheFillFollowsScreenCoordinatesAndTheOutlineStaysWhole) {
  pc::SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, FillColour);

  pc::FillEllipse(20, 20, 3, 3);

  EXPECT_EQ(Picture(testPc.Graphics(), 16, 16, 24, 24),
            (std::vector<std::string>{".........", "...###...", "..#.4.#..", ".#.4.4.#.", ".#4.4.4#.", ".#.4.4.#.",
                                      "..#.4.#..", "...###...", "........."}));
}

TEST_F(FillEllipses, GivenEllipseAtTheCornerWhenFilledThenItsOnScreenQuarterIsAsAwayFromTheEdge) {
  pc::FillEllipse(100, 100, 7, 5);
  auto whole = Picture(testPc.Graphics(), 100, 100, 107, 105);
  pc::ClearDevice();

  pc::FillEllipse(0, 0, 7, 5);

  EXPECT_EQ(Picture(testPc.Graphics(), 0, 0, 7, 5), whole);
  EXPECT_EQ(bgi_test::LitBounds(testPc.Graphics()), (bgi_test::Box{0, 0, 7, 5}));
}

TEST_F(FillEllipses, GivenLargestRadiiWhenFilledThenTheScreenIsInsideTheFill) {
  pc::FillEllipse(320, 240, 65535, 65535);

  EXPECT_EQ(testPc.Pixel(0, 0), FillColour);
  EXPECT_EQ(testPc.Pixel(639, 479), FillColour);
}

TEST_F(FillEllipses, GivenThickLineStyleWhenFilledThenTheOutlineIsStillOnePixel) {
  pc::SetLineStyle(pc::SolidLn, 0, pc::ThickWidth);

  pc::FillEllipse(20, 20, 2, 1);

  EXPECT_EQ(Picture(testPc.Graphics(), 17, 18, 23, 22),
            (std::vector<std::string>{".......", "..###..", ".#444#.", "..###..", "......."}));
}

}  // namespace
