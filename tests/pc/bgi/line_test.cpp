#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::GraphicsPc;
using bgi_test::Picture;
using bgi_test::Point;
using pc_test::PrintTo;

class Lines : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk); }
  GraphicsPc testPc;
};

struct LineCase {
  const char* Name;
  uint16_t Thickness;
  int16_t X1, Y1, X2, Y2;
  std::vector<std::string> Picture;  // pixels 0..7 x 0..7
};

class LinePixels : public testing::TestWithParam<LineCase> {
 protected:
  void SetUp() override { ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk); }
  GraphicsPc testPc;
};

TEST_P(LinePixels, GivenLineWhenDrawnEitherWayThenTheseExactPixels) {
  const LineCase& c = GetParam();
  pc::SetLineStyle(pc::SolidLn, 0, c.Thickness);

  pc::Line(c.X1, c.Y1, c.X2, c.Y2);
  EXPECT_EQ(Picture(testPc.Graphics(), 0, 0, 7, 7), c.Picture);

  pc::ClearDevice();
  pc::Line(c.X2, c.Y2, c.X1, c.Y1);
  EXPECT_EQ(Picture(testPc.Graphics(), 0, 0, 7, 7), c.Picture);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinePixels,
    testing::Values(
        LineCase{"Point", pc::NormWidth, 3, 3, 3, 3,
                 {"........", "........", "........", "...#....", "........", "........", "........", "........"}},
        LineCase{"Horizontal", pc::NormWidth, 1, 2, 6, 2,
                 {"........", "........", ".######.", "........", "........", "........", "........", "........"}},
        LineCase{"Vertical", pc::NormWidth, 4, 1, 4, 5,
                 {"........", "....#...", "....#...", "....#...", "....#...", "....#...", "........", "........"}},
        LineCase{"Diagonal", pc::NormWidth, 1, 1, 5, 5,
                 {"........", ".#......", "..#.....", "...#....", "....#...", ".....#..", "........", "........"}},
        LineCase{"Shallow", pc::NormWidth, 0, 1, 6, 3,
                 {"........", "##......", "..###...", ".....##.", "........", "........", "........", "........"}},
        LineCase{"Steep", pc::NormWidth, 2, 0, 4, 6,
                 {"..#.....", "..#.....", "...#....", "...#....", "...#....", "....#...", "....#...", "........"}},
        LineCase{"ThickHorizontal", pc::ThickWidth, 1, 3, 5, 3,
                 {"........", "........", ".#####..", ".#####..", ".#####..", "........", "........", "........"}},
        LineCase{"ThickVertical", pc::ThickWidth, 3, 1, 3, 4,
                 {"........", "..###...", "..###...", "..###...", "..###...", "........", "........", "........"}},
        LineCase{"ThickShallow", pc::ThickWidth, 1, 2, 5, 4,
                 {"........", ".##.....", ".####...", ".#####..", "...###..", ".....#..", "........", "........"}},
        LineCase{"ThickSteep", pc::ThickWidth, 3, 1, 5, 5,
                 {"........", "..###...", "..###...", "...###..", "...###..", "....###.", "........", "........"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Lines, GivenLineRunningOffTheTopLeftWhenDrawnThenOnlyItsOnScreenPartShows) {
  pc::Line(-10, -10, 5, 5);

  std::vector<Point> expected;
  for (int i = 0; i <= 5; ++i) expected.push_back({i, i});
  EXPECT_EQ(bgi_test::LitPixels(testPc.Graphics()), expected);
}

TEST_F(Lines, GivenLineWiderThanTheScreenWhenDrawnThenEveryPixelOfItsRow) {
  pc::Line(-100, 479, 800, 479);

  EXPECT_EQ(bgi_test::LitPixels(testPc.Graphics()).size(), 640u);
  EXPECT_EQ(testPc.Pixel(0, 479), 15);
  EXPECT_EQ(testPc.Pixel(639, 479), 15);
}

TEST_F(Lines, GivenThickLineOnTheTopRowWhenDrawnThenTheRowAboveIsClipped) {
  pc::SetLineStyle(pc::SolidLn, 0, pc::ThickWidth);

  pc::Line(10, 0, 19, 0);

  EXPECT_EQ(bgi_test::LitBounds(testPc.Graphics()), (bgi_test::Box{10, 0, 19, 1}));
  EXPECT_EQ(bgi_test::LitPixels(testPc.Graphics()).size(), 20u);
}

TEST_F(Lines, GivenLinesAtTheCoordinateLimitsWhenDrawnThenOnlyTheDiagonalOnScreen) {
  pc::Line(-32768, -32768, 32767, 32767);
  pc::Line(-32768, 32767, -32768, -32768);
  pc::Line(700, 0, 32767, 0);

  auto lit = bgi_test::LitPixels(testPc.Graphics());
  ASSERT_EQ(lit.size(), 480u);
  EXPECT_EQ(lit.front(), (Point{0, 0}));
  EXPECT_EQ(lit.back(), (Point{479, 479}));
}

TEST_F(Lines, GivenColourSetWhenLineDrawnThenItsPixelsTakeThatColourOverOthers) {
  pc::Line(0, 5, 7, 5);
  pc::SetColor(4);

  pc::Line(3, 0, 3, 7);

  EXPECT_EQ(testPc.Pixel(3, 5), 4);
  EXPECT_EQ(testPc.Pixel(2, 5), 15);
}

TEST_F(Lines, GivenUserPatternWhenLineDrawnThenBitsRepeatFromTheFirstPoint) {
  pc::SetLineStyle(pc::UserBitLn, 0xF0F0, pc::NormWidth);

  pc::Line(0, 0, 19, 0);

  EXPECT_EQ(Picture(testPc.Graphics(), 0, 0, 19, 0), std::vector<std::string>{"####....####....####"});
}

TEST_F(Lines, GivenBadThicknessOrStyleWhenSetThenErrorAndTheLineStaysAsItWas) {
  pc::SetLineStyle(pc::SolidLn, 0, 2);
  EXPECT_EQ(pc::GraphResult(), pc::GrError);
  pc::SetLineStyle(5, 0, pc::ThickWidth);
  EXPECT_EQ(pc::GraphResult(), pc::GrError);

  pc::Line(0, 3, 4, 3);

  EXPECT_EQ(Picture(testPc.Graphics(), 0, 2, 4, 4), (std::vector<std::string>{".....", "#####", "....."}));
}

}  // namespace
