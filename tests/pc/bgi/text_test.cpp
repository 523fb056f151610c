#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::Box;
using bgi_test::GraphicsPc;
using pc_test::PrintTo;

class GraphicsText : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk); }
  // The 8 x 8 cell of one character drawn alone at (8, 8) on a cleared screen.
  std::vector<std::string> Cell(uint8_t character) {
    pc::ClearDevice();
    pc::OutTextXY(8, 8, std::string(1, static_cast<char>(character)));
    return bgi_test::Picture(testPc.Graphics(), 8, 8, 15, 15);
  }
  GraphicsPc testPc;
};

struct JustifyCase {
  const char* Name;
  uint16_t Horizontal, Vertical;
  int ShiftX, ShiftY;  // of the text's cells from where left/top text puts them
};

class TextJustification : public GraphicsText, public testing::WithParamInterface<JustifyCase> {};

// "Tempo" is 5 cells, 40 pixels wide.
TEST_P(TextJustification, GivenJustificationWhenTextDrawnThenItsPixelsMoveByHalfOrAllOfItsSize) {
  const JustifyCase& c = GetParam();
  pc::OutTextXY(320, 240, "Tempo");
  auto leftTop = bgi_test::LitBounds(testPc.Graphics());
  ASSERT_TRUE(leftTop);
  EXPECT_GE(leftTop->Left, 320);
  EXPECT_LE(leftTop->Right, 359);
  EXPECT_GE(leftTop->Top, 240);
  EXPECT_LE(leftTop->Bottom, 247);
  pc::ClearDevice();

  pc::SetTextJustify(c.Horizontal, c.Vertical);
  pc::OutTextXY(320, 240, "Tempo");

  EXPECT_EQ(bgi_test::LitBounds(testPc.Graphics()),
            (Box{leftTop->Left + c.ShiftX, leftTop->Top + c.ShiftY, leftTop->Right + c.ShiftX,
                 leftTop->Bottom + c.ShiftY}));
}

INSTANTIATE_TEST_SUITE_P(
    Justifications, TextJustification,
    testing::Values(JustifyCase{"LeftTop", pc::LeftText, pc::TopText, 0, 0},
                    JustifyCase{"CentreTop", pc::CenterText, pc::TopText, -20, 0},
                    JustifyCase{"RightTop", pc::RightText, pc::TopText, -39, 0},
                    JustifyCase{"LeftCentre", pc::LeftText, pc::CenterText, 0, -4},
                    JustifyCase{"CentreCentre", pc::CenterText, pc::CenterText, -20, -4},
                    JustifyCase{"RightCentre", pc::RightText, pc::CenterText, -39, -4},
                    JustifyCase{"LeftBottom", pc::LeftText, pc::BottomText, 0, -7},
                    JustifyCase{"CentreBottom", pc::CenterText, pc::BottomText, -20, -7},
                    JustifyCase{"RightBottom", pc::RightText, pc::BottomText, -39, -7}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GraphicsText, GivenBadJustificationWhenSetThenErrorAndTheOldOneStays) {
  pc::SetTextJustify(pc::CenterText, pc::TopText);
  pc::SetTextJustify(3, pc::TopText);
  EXPECT_EQ(pc::GraphResult(), pc::GrError);

  pc::OutTextXY(100, 100, "MM");

  auto box = bgi_test::LitBounds(testPc.Graphics());
  ASSERT_TRUE(box);
  EXPECT_LT(box->Left, 100);
  EXPECT_GT(box->Right, 100);
}

TEST_F(GraphicsText, GivenColourAndFilledBackgroundWhenTextDrawnThenGlyphsInColourAndTheRestUntouched) {
  pc::SetFillPattern(bgi_test::SolidFill, 1);
  pc::FillEllipse(30, 30, 25, 25);
  pc::SetColor(14);

  pc::OutTextXY(10, 26, "Bass");

  std::set<int> colours;
  for (int y = 26; y < 34; ++y)
    for (int x = 10; x < 42; ++x) colours.insert(testPc.Pixel(x, y));
  EXPECT_EQ(colours, (std::set<int>{1, 14}));
}

TEST_F(GraphicsText, GivenEveryPrintableCharacterThenEachHasAGlyphOfItsOwnInsideItsCell) {
  EXPECT_EQ(Cell(' '), std::vector<std::string>(8, "........"));
  std::set<std::vector<std::string>> glyphs;
  for (int c = 33; c <= 126; ++c) {
    std::vector<std::string> glyph = Cell(static_cast<uint8_t>(c));
    EXPECT_NE(glyph, std::vector<std::string>(8, "........")) << static_cast<char>(c);
    EXPECT_TRUE(glyphs.insert(glyph).second) << static_cast<char>(c) << " looks like another character";
    EXPECT_EQ(bgi_test::LitPixels(testPc.Graphics()).size(), [&] {
      size_t lit = 0;
      for (const auto& row : glyph) lit += static_cast<size_t>(std::count(row.begin(), row.end(), '#'));
      return lit;
    }()) << static_cast<char>(c) << " reaches out of its cell";
  }
}

TEST_F(GraphicsText, GivenCharactersWithoutGlyphsWhenDrawnThenBlankCellsThatStillTakeTheirPlace) {
  pc::OutTextXY(0, 0, std::string("\x01\x7F\xC4", 3) + "A");

  auto box = bgi_test::LitBounds(testPc.Graphics());
  ASSERT_TRUE(box);
  EXPECT_GE(box->Left, 24);
  EXPECT_LT(box->Right, 32);
}

TEST_F(GraphicsText, GivenTextPartlyOffTheScreenWhenDrawnThenItsVisiblePartOnly) {
  pc::SetTextJustify(pc::CenterText, pc::CenterText);
  pc::OutTextXY(0, 0, "HH");
  pc::OutTextXY(639, 479, "HH");

  auto lit = bgi_test::LitPixels(testPc.Graphics());
  ASSERT_FALSE(lit.empty());
  for (auto p : lit) EXPECT_TRUE((p.X < 8 && p.Y < 4) || (p.X >= 631 && p.Y >= 475)) << p;
}

TEST_F(GraphicsText, GivenTextsDrawnWhenScreenClearedThenTheRecordStartsAgain) {
  pc::SetTextJustify(pc::CenterText, pc::TopText);
  pc::OutTextXY(50, 60, "Asked: 3");
  pc::OutTextXY(50, 70, "Right: 2");
  EXPECT_EQ(testPc.Graphics().TextsDrawn(),
            (std::vector<pc::DrawnText>{{50, 60, "Asked: 3"}, {50, 70, "Right: 2"}}));

  pc::ClearDevice();
  pc::OutTextXY(5, 6, "Streak");

  EXPECT_EQ(testPc.Graphics().TextsDrawn(), (std::vector<pc::DrawnText>{{5, 6, "Streak"}}));
  EXPECT_EQ(bgi_test::LitBounds(testPc.Graphics())->Top, 6);
  ASSERT_EQ(testPc.Start(pc::VgaDriver, 1), pc::GrOk);
  EXPECT_TRUE(testPc.Graphics().TextsDrawn().empty());
}

TEST_F(GraphicsText, GivenTextsWipedInBlackOrCrossedWhenAskedThenOnlyTheWholeOnesAreOnShow) {
  pc::SetTextJustify(pc::CenterText, pc::TopText);
  pc::OutTextXY(100, 20, "1 out of 1");
  pc::OutTextXY(100, 40, "Time: 0:05");
  pc::OutTextXY(100, 60, "Streak 2");
  pc::SetColor(0);
  pc::OutTextXY(100, 20, "1 out of 1");
  pc::SetColor(4);
  pc::Line(60, 44, 140, 44);
  pc::SetColor(15);
  pc::OutTextXY(100, 80, "2 out of 2");

  std::vector<pc::DrawnText> shown = testPc.Graphics().TextsOnShow();

  EXPECT_EQ(shown, (std::vector<pc::DrawnText>{{100, 60, "Streak 2"}, {100, 80, "2 out of 2"}}));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].Left, 100 - 4 * 8);
  EXPECT_EQ(shown[0].Top, 60);
  EXPECT_EQ(shown[0].Colour, 15);
}

}  // namespace
