/*
 * Checks the plain text that a screen is turned into, from cells of text memory or from texts
 * drawn in graphics mode. The first tests hand cells or drawn texts straight to one reader. The
 * last goes through ScreenReading with a whole machine, first in text mode and then in graphics
 * mode. Rows that show something end in a newline, and blank ones leave no line.
 */
#include "host/shared/screen_reader_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pc/bgi/bgi_test_support.h"

namespace {

// The low four bits are the text's colour and the high ones its background, so 0x1F is 15 on 1,
// while 0x11 is 1 on 1 and can't be seen.
constexpr uint8_t Plain = 0x07, BrightOnBlue = 0x1F, BlueOnBlue = 0x11, Inverse = 0x70;

// A blank text screen to write rows of cells into.
struct TextScreen {
  std::array<uint8_t, pc::TextColumns * pc::TextRows * 2> Cells{};
  TextScreen() {
    for (size_t i = 0; i < Cells.size(); i += 2) {
      Cells[i] = ' ';
      Cells[i + 1] = Plain;
    }
  }
  // One call gives all its characters the same attribute, so a row of mixed colours takes several
  // calls. Nothing clips: text past the last column runs on into the next row.
  void Put(int row, int column, std::string_view text, uint8_t attribute = Plain) {
    for (char character : text) {
      uint8_t* cell = &Cells[static_cast<size_t>((row * pc::TextColumns + column++) * 2)];
      cell[0] = static_cast<uint8_t>(character);
      cell[1] = attribute;
    }
  }
};

TEST(TextScreenReading, GivenAFramedMenuThenItReadsTheWordsOfEachLineWithoutTheFrame) {
  TextScreen screen;
  screen.Put(3, 20, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", BrightOnBlue);
  screen.Put(4, 20, "\xBA C. C Position \xBA", BrightOnBlue);
  screen.Put(5, 20, "\xBA", BrightOnBlue);
  screen.Put(5, 21, " M. Middle C   ", Inverse);
  screen.Put(5, 35, "\xBA", BrightOnBlue);
  screen.Put(6, 20, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC", BrightOnBlue);
  screen.Put(24, 0, "\xB0\xB1\xB2\xDB");

  EXPECT_EQ(host::TextScreenReading(screen.Cells.data()), "C. C Position\nM. Middle C\n");
}

struct RowCase {
  const char* Name;
  std::string Row;
  uint8_t Attribute;
  std::string Reading;
};

class TextScreenRow : public testing::TestWithParam<RowCase> {};

TEST_P(TextScreenRow, GivenOneRowThenItReadsAsTheStudentSeesIt) {
  TextScreen screen;
  screen.Put(10, 2, GetParam().Row, GetParam().Attribute);
  EXPECT_EQ(host::TextScreenReading(screen.Cells.data()), GetParam().Reading);
}

// The NUL case gives its length, 4, because a string built from the bare literal would end at the
// first NUL.
INSTANTIATE_TEST_SUITE_P(
    Rows, TextScreenRow,
    testing::Values(RowCase{"BlanksInsideReadAsOne", "Right:      12     Wrong:   3", Plain, "Right: 12 Wrong: 3\n"},
                    RowCase{"TextInItsBackgroundsColourIsHidden", "Secret", BlueOnBlue, ""},
                    RowCase{"BrightOnBlueShows", "Press space to continue", BrightOnBlue, "Press space to continue\n"},
                    RowCase{"PcCharactersAsUnicode", "Caf\x82 \x0E", Plain, "Caf\u00E9 \u266B\n"},
                    RowCase{"NulCellsAreBlanks", std::string("A\0\0B", 4), Plain, "A B\n"}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.Name; });

// Two texts share Top 10, so Left orders them, 20 before 300, and they join into one line. The
// blank text at 50 adds none.
TEST(GraphicsScreenReading, GivenTextsDrawnInAnyOrderThenTheyReadFromTheTopDownAndFromTheLeft) {
  std::vector<pc::DrawnText> texts = {
      {.Text = "Streak 2", .Left = 40, .Top = 180},
      {.Text = "Wrong 1", .Left = 300, .Top = 10},
      {.Text = "Right 4", .Left = 20, .Top = 10},
      {.Text = "   ", .Left = 0, .Top = 50},
  };
  EXPECT_EQ(host::GraphicsScreenReading(texts), "Right 4 Wrong 1\nStreak 2\n");
}

TEST(ScreenReading, GivenAGraphicsScreenThenTextsWipedInBlackAreNoLongerRead) {
  bgi_test::GraphicsPc testPc;
  pc::Machine& machine = testPc.Machine;
  uint8_t* cells = machine.Video.Memory(pc::ColorTextSegment);
  cells[0] = 'A';
  EXPECT_EQ(host::ScreenReading(machine.Video, machine.Graphics), "A\n");

  ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk);
  pc::SetColor(15);
  pc::OutTextXY(100, 20, "1 out of 1");
  // Colour 0 over the same words at the same place wipes them; the third text then stands there
  // alone.
  pc::SetColor(0);
  pc::OutTextXY(100, 20, "1 out of 1");
  pc::SetColor(15);
  pc::OutTextXY(100, 20, "2 out of 2");

  EXPECT_EQ(host::ScreenReading(machine.Video, machine.Graphics), "2 out of 2\n");
}

}  // namespace
