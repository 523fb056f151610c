// The picture's heights at which the staff's lines, one PC row each, all come out equally thick
// and fully bright.
#include "host/picture/even_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/picture_scaler.h"

namespace {

// The staff's rows on a screen of this many rows, as the question screen draws them: the treble
// staff's top line a quarter down, the lines a fifth of that apart, the bass staff seven gaps below.
std::vector<int> StaffRows(int height) {
  int top = (height - 1) / 4, gap = top / 5;
  std::vector<int> rows;
  for (int line : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}) rows.push_back(top + line * gap);
  return rows;
}

// The lines white on black, one column, scaled with whole rows: each line's run of rows, which
// must be white through.
std::vector<int> LineThickness(int source, const std::vector<int>& rows, int target) {
  constexpr int Bytes = 4;
  std::vector<uint8_t> picture(static_cast<size_t>(source) * Bytes, 0), scaled(static_cast<size_t>(target) * Bytes);
  for (int row : rows) std::fill_n(&picture[static_cast<size_t>(row) * Bytes], Bytes, uint8_t{255});
  host::PictureScaler(1, source, 1, target, true).Draw(picture.data(), Bytes, scaled.data(), Bytes, {0, 0, 1, target});
  std::vector<int> runs;
  int run = 0;
  for (int y = 0; y <= target; ++y) {
    uint8_t level = y < target ? scaled[static_cast<size_t>(y) * Bytes] : 0;
    EXPECT_TRUE(level == 0 || level == 255) << "a grey row at " << y;
    if (level == 255) ++run;
    else if (run > 0) runs.push_back(run), run = 0;
  }
  return runs;
}

struct HeightCase {
  const char* Name;
  int Source, Most, Least;
  int Whole;  // the whole-number scale chosen, 0 where an in-between height is
};

class EvenLines : public testing::TestWithParam<HeightCase> {};

TEST_P(EvenLines, GivenRoomThenTheHeightChosenShowsEveryStaffLineEquallyThickAndFullyBright) {
  const HeightCase& c = GetParam();
  std::vector<int> rows = StaffRows(c.Source);
  int height = host::EvenLinesHeight(c.Source, rows, c.Most, c.Least);
  ASSERT_GT(height, 0);
  EXPECT_LE(height, c.Most);
  EXPECT_GE(height, c.Least);
  if (c.Whole) EXPECT_EQ(height, c.Whole * c.Source);
  else EXPECT_GE(height * 100, c.Most * 95) << "an in-between height loses little of the room";
  std::vector<int> runs = LineThickness(c.Source, rows, height);
  ASSERT_EQ(runs.size(), rows.size());
  EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [&](int run) { return run == runs.front(); }))
      << "thicknesses from " << runs.front() << " at " << height << " rows";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EvenLines,
    testing::Values(HeightCase{"VgaOnAPhone", 480, 877, 240, 0}, HeightCase{"VgaTwiceWithRoomToSpare", 480, 1000, 240, 2},
                    HeightCase{"VgaLargerThanTwiceByMoreThanAnEighth", 480, 1100, 240, 0},
                    HeightCase{"VgaShrunkOnALaptop", 480, 400, 240, 0}, HeightCase{"EgaThreeTimesWithinAnEighth", 350, 1126, 175, 3},
                    HeightCase{"EgaInBetween", 350, 1240, 175, 0},
                    HeightCase{"EgaExactlyTwice", 350, 700, 175, 2}, HeightCase{"CgaOnAPhone", 200, 877, 100, 4}),
    [](const testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.Name); });

TEST(EvenLines, GivenAHeightWhereTheLinesDifferThenItIsNotEven) {
  std::vector<int> rows = StaffRows(480);
  // Two PC rows in three: some lines get two rows, others one.
  EXPECT_FALSE(host::LinesEven(480, 720, rows));
  EXPECT_TRUE(host::LinesEven(480, 960, rows));
}

TEST(EvenLines, GivenNoHeightInTheRoomThenNoneIsChosen) {
  std::vector<int> rows = StaffRows(480);
  EXPECT_EQ(host::EvenLinesHeight(480, rows, 200, 240), 0);
  EXPECT_EQ(host::EvenLinesHeight(480, rows, 0, 1), 0);
}

}  // namespace
