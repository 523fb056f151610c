#include "host/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "host/terminal/terminal_vt_model.h"

namespace {

using host::CursorLook;
using host::CursorLookOf;
using host::TextCursor;
using host::TextScreenWriter;
using terminal_test::VtModel;

constexpr int Columns = pc::TextColumns, Rows = pc::TextRows;

// An 80 x 25 screen of cells, character then attribute.
class TextScreen {
 public:
  explicit TextScreen(uint8_t character = ' ', uint8_t attribute = 0x07) {
    for (size_t i = 0; i < Cells.size(); i += 2) Cells[i] = character, Cells[i + 1] = attribute;
  }
  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    size_t at = static_cast<size_t>(row * Columns + column) * 2;
    Cells[at] = character, Cells[at + 1] = attribute;
  }
  const uint8_t* Data() const { return Cells.data(); }

  std::array<uint8_t, Columns * Rows * 2> Cells{};
};

// The writer's output shown on a model terminal of the screen's size.
struct Shown {
  VtModel Terminal{Columns, Rows};
  TextScreenWriter Writer;
  std::string Last;

  void Show(const TextScreen& screen, TextCursor cursor = {}, bool monochrome = false) {
    Last = Writer.Update(screen.Data(), monochrome, cursor);
    Terminal.Feed(Last);
  }
};

TEST(TerminalTextScreen, GivenScreenMemoryOfControlCodesWhenDrawnThenGlyphsAndNoControlByteReachesTerminal) {
  TextScreen screen;
  for (int i = 0; i < Columns * Rows; ++i) screen.Put(i / Columns, i % Columns, static_cast<uint8_t>(i % 32), 0x07);
  screen.Put(24, 79, 0x7F, 0x07);
  Shown shown;
  shown.Show(screen);

  for (char c : shown.Last) {
    auto byte = static_cast<uint8_t>(c);
    EXPECT_TRUE(byte >= 0x20 || byte == 0x1B) << "control byte " << int{byte};
    EXPECT_NE(byte, 0x7F);
  }
  EXPECT_EQ(shown.Terminal.StrayControlBytes, 0);
  EXPECT_TRUE(shown.Terminal.Unknown.empty());
  EXPECT_EQ(shown.Terminal.GlyphsWritten, Columns * Rows);
  EXPECT_EQ(shown.Terminal.At(0, 0).Glyph, U' ');      // character 0 shows as a blank
  EXPECT_EQ(shown.Terminal.At(0, 1).Glyph, U'\u263A');  // smiling face
  EXPECT_EQ(shown.Terminal.At(0, 13).Glyph, U'\u266A');  // carriage return's note
  EXPECT_EQ(shown.Terminal.At(0, 27).Glyph, U'\u2190');  // escape's arrow
  EXPECT_EQ(shown.Terminal.At(24, 79).Glyph, U'\u2302');  // house, character 127
}

TEST(TerminalTextScreen, GivenFirstFrameWhenDrawnThenTerminalShowsEveryCell) {
  TextScreen screen;
  const std::string title = "Clavimar \xB3 note \xDB";
  for (size_t i = 0; i < title.size(); ++i) screen.Put(1, 27 + static_cast<int>(i), static_cast<uint8_t>(title[i]), 0x1F);
  screen.Put(24, 79, 'Z', 0x4E);
  Shown shown;
  shown.Show(screen);

  EXPECT_EQ(shown.Terminal.Row(1), std::string(27, ' ') + "Clavimar \u2502 note \u2588");
  EXPECT_EQ(shown.Terminal.At(24, 79).Glyph, U'Z');
  EXPECT_EQ(shown.Terminal.Row(0), "");
  EXPECT_EQ(shown.Terminal.GlyphsWritten, Columns * Rows);
}

TEST(TerminalTextScreen, GivenOneCellChangedWhenUpdatedThenOnlyThatCellIsWritten) {
  TextScreen screen;
  Shown shown;
  shown.Show(screen);
  int before = shown.Terminal.GlyphsWritten;

  screen.Put(3, 10, 'X', 0x1F);
  shown.Show(screen);
  EXPECT_EQ(shown.Terminal.GlyphsWritten - before, 1);
  EXPECT_EQ(shown.Terminal.At(3, 10).Glyph, U'X');
  EXPECT_EQ(shown.Terminal.At(3, 10).Background, 44);

  screen.Put(3, 11, 'Y', 0x1F);
  screen.Put(20, 0, 'W', 0x07);
  before = shown.Terminal.GlyphsWritten;
  shown.Show(screen);
  EXPECT_EQ(shown.Terminal.GlyphsWritten - before, 2);
  EXPECT_EQ(shown.Terminal.Row(3), "          XY");
  EXPECT_EQ(shown.Terminal.Row(20), "W");
}

TEST(TerminalTextScreen, GivenAttributeOnlyChangedWhenUpdatedThenCellRewrittenInNewColours) {
  TextScreen screen;
  screen.Put(5, 5, 'A', 0x07);
  Shown shown;
  shown.Show(screen);
  screen.Put(5, 5, 'A', 0x70);
  int before = shown.Terminal.GlyphsWritten;
  shown.Show(screen);
  EXPECT_EQ(shown.Terminal.GlyphsWritten - before, 1);
  EXPECT_EQ(shown.Terminal.At(5, 5).Foreground, 30);
  EXPECT_EQ(shown.Terminal.At(5, 5).Background, 47);
}

// As the practice's picture does, the menus stand in the middle of a larger terminal.
TEST(TerminalTextScreen, GivenATerminalLargerThanTheScreenWhenDrawnThenTheScreenStandsInItsMiddle) {
  TextScreen screen;
  screen.Put(0, 0, 'A', 0x1F);
  screen.Put(24, 79, 'Z', 0x1F);
  VtModel terminal(100, 32);
  TextScreenWriter writer;
  terminal.Feed(writer.Update(screen.Data(), false, TextCursor{5, 2, 6, 7}, 100, 32));
  EXPECT_EQ(terminal.At(3, 10).Glyph, U'A');
  EXPECT_EQ(terminal.At(27, 89).Glyph, U'Z');
  EXPECT_EQ(terminal.At(0, 0).Glyph, U' ');
  EXPECT_EQ(terminal.CursorRow, 5);
  EXPECT_EQ(terminal.CursorColumn, 15);
  // Another size moves it: every cell again, in its new place.
  terminal.Feed(writer.Update(screen.Data(), false, TextCursor{5, 2, 6, 7}, 80, 25));
  EXPECT_EQ(terminal.At(0, 0).Glyph, U'A');
}

TEST(TerminalTextScreen, GivenNothingChangedWhenUpdatedThenNoBytes) {
  TextScreen screen('x', 0x1E);
  Shown shown;
  shown.Show(screen, {3, 4, 6, 7});
  EXPECT_EQ(shown.Writer.Update(screen.Data(), false, {3, 4, 6, 7}), "");
}

TEST(TerminalTextScreen, GivenInvalidatedWhenUpdatedThenEveryCellAgain) {
  TextScreen screen;
  Shown shown;
  shown.Show(screen);
  shown.Writer.Invalidate();
  int before = shown.Terminal.GlyphsWritten;
  shown.Show(screen);
  EXPECT_EQ(shown.Terminal.GlyphsWritten - before, Columns * Rows);
}

struct AttributeCase {
  const char* Name;
  uint8_t Attribute;
  bool Monochrome;
  int Foreground, Background;
  bool Blink = false, Underline = false;
};

void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.Name; }

class TerminalAttributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(TerminalAttributes, GivenAttributeWhenDrawnThenTerminalColours) {
  const AttributeCase& c = GetParam();
  TextScreen screen;
  screen.Put(5, 5, 'A', c.Attribute);
  Shown shown;
  shown.Show(screen, {}, c.Monochrome);
  const terminal_test::VtCell& cell = shown.Terminal.At(5, 5);
  EXPECT_EQ(cell.Foreground, c.Foreground);
  EXPECT_EQ(cell.Background, c.Background);
  EXPECT_EQ(cell.Blink, c.Blink);
  EXPECT_EQ(cell.Underline, c.Underline);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalAttributes,
    testing::Values(AttributeCase{"LightGreyOnBlack", 0x07, false, 37, 40},
                    AttributeCase{"WhiteOnBlue", 0x1F, false, 97, 44},
                    AttributeCase{"YellowOnRed", 0x4E, false, 93, 41},
                    AttributeCase{"BrownOnCyan", 0x36, false, 33, 46},
                    AttributeCase{"BlueOnLightGrey", 0x71, false, 34, 47},
                    AttributeCase{"LightRedBlinking", 0x8C, false, 91, 40, true},
                    AttributeCase{"GreenOnMagenta", 0x52, false, 32, 45},
                    AttributeCase{"MonoNormal", 0x07, true, 37, 40},
                    AttributeCase{"MonoIntense", 0x0F, true, 97, 40},
                    AttributeCase{"MonoUnderline", 0x01, true, 37, 40, false, true},
                    AttributeCase{"MonoIntenseUnderline", 0x09, true, 97, 40, false, true},
                    AttributeCase{"MonoReverse", 0x70, true, 30, 47},
                    AttributeCase{"MonoInvisible", 0x08, true, 30, 40},
                    AttributeCase{"MonoBlinking", 0x87, true, 37, 40, true}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.Name); });

struct ShapeCase {
  const char* Name;
  uint8_t Start, End;
  bool Monochrome;
  CursorLook Look;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.Name; }

class TerminalCursorShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(TerminalCursorShapes, GivenScanLinesWhenLookedAtThenHiddenBlockOrUnderline) {
  EXPECT_EQ(CursorLookOf(GetParam().Start, GetParam().End, GetParam().Monochrome), GetParam().Look);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalCursorShapes,
    testing::Values(ShapeCase{"Underline", 6, 7, false, CursorLook::Underline},
                    ShapeCase{"LowerHalf", 4, 7, false, CursorLook::Block},
                    ShapeCase{"FullBlock", 0, 7, false, CursorLook::Block},
                    ShapeCase{"HiddenByBit5", 0x20, 0, false, CursorLook::Hidden},
                    ShapeCase{"HiddenByBit5WithLines", 0x26, 7, false, CursorLook::Hidden},
                    ShapeCase{"HiddenStartBelowEnd", 7, 6, false, CursorLook::Hidden},
                    ShapeCase{"MonoUnderline", 12, 13, true, CursorLook::Underline},
                    ShapeCase{"MonoLowerLines", 11, 12, true, CursorLook::Underline},
                    ShapeCase{"MonoBlockOfColourLines", 4, 7, true, CursorLook::Block},
                    ShapeCase{"MonoFullBlock", 0, 13, true, CursorLook::Block}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.Name); });

TEST(TerminalTextCursor, GivenCursorMovedShapedAndHiddenWhenUpdatedThenTerminalCursorFollowsWithoutRedrawingCells) {
  TextScreen screen;
  Shown shown;
  shown.Show(screen, {12, 7, 6, 7});
  EXPECT_TRUE(shown.Terminal.CursorVisible);
  EXPECT_EQ(shown.Terminal.CursorRow, 7);
  EXPECT_EQ(shown.Terminal.CursorColumn, 12);
  EXPECT_EQ(shown.Terminal.CursorShape, 4);  // steady underline

  int glyphs = shown.Terminal.GlyphsWritten;
  shown.Show(screen, {0, 24, 0, 7});
  EXPECT_EQ(shown.Terminal.GlyphsWritten, glyphs);
  EXPECT_EQ(shown.Terminal.CursorRow, 24);
  EXPECT_EQ(shown.Terminal.CursorColumn, 0);
  EXPECT_EQ(shown.Terminal.CursorShape, 2);  // steady block

  shown.Show(screen, {0, 24, 0x20, 0});
  EXPECT_FALSE(shown.Terminal.CursorVisible);
  shown.Show(screen, {5, 5, 6, 7});
  EXPECT_TRUE(shown.Terminal.CursorVisible);
  shown.Show(screen, {0, 25, 6, 7});  // below the screen
  EXPECT_FALSE(shown.Terminal.CursorVisible);
}

TEST(TerminalTextCursor, GivenCellsWrittenWhenUpdatedThenCursorEndsWhereTheProgramPutIt) {
  TextScreen screen;
  Shown shown;
  shown.Show(screen, {40, 12, 6, 7});
  screen.Put(0, 0, 'Q', 0x07);
  shown.Show(screen, {40, 12, 6, 7});
  EXPECT_EQ(shown.Terminal.CursorRow, 12);
  EXPECT_EQ(shown.Terminal.CursorColumn, 40);
  EXPECT_TRUE(shown.Terminal.CursorVisible);
}

// Braille dots by row and column of a cell, as Unicode numbers them.
constexpr char32_t Braille(uint8_t bits) { return U'\u2800' + bits; }

std::string Utf8(std::initializer_list<char32_t> text) {
  std::string out;
  for (char32_t c : text) host::AppendUtf8(out, c);
  return out;
}

TEST(TerminalBraille, GivenTinyFramebufferWhenItFitsDotForDotThenEachLitPixelIsItsDot) {
  // 4 x 3 pixels in a 2 x 1 terminal: the 4:3 picture is 4 x 3 dots, one pixel each.
  std::vector<uint8_t> pixels = {
      15, 0, 0, 0,  //
      0,  1, 0, 0,  //
      0,  0, 0, 255,
  };
  host::BraillePicture picture = host::RenderBraille(pixels, 4, 3, 2, 1, 0.5);
  EXPECT_EQ(picture.Columns, 2);
  EXPECT_EQ(picture.Rows, 1);
  ASSERT_EQ(picture.Lines.size(), 1u);
  EXPECT_EQ(picture.Lines[0], Utf8({Braille(0x01 | 0x10), Braille(0x20)}));
}

TEST(TerminalBraille, GivenColourZeroEverywhereWhenRenderedThenBlankCells) {
  std::vector<uint8_t> pixels(4 * 3, 0);
  host::BraillePicture picture = host::RenderBraille(pixels, 4, 3, 2, 1, 0.5);
  ASSERT_EQ(picture.Lines.size(), 1u);
  EXPECT_EQ(picture.Lines[0], "  ");
}

TEST(TerminalBraille, GivenThinLinesOnLargeScreenWhenShrunkThenEveryLineSurvives) {
  constexpr int Width = 640, Height = 480;
  std::vector<uint8_t> pixels(Width * Height, 0);
  std::vector<int> staff = {120, 143, 166, 189, 212};  // one pixel high, a staff's gap apart
  for (int y : staff)
    for (int x = 0; x < Width; ++x) pixels[y * Width + x] = 15;
  pixels[Height * Width - 1] = 15;
  host::BraillePicture picture = host::RenderBraille(pixels, Width, Height, 80, 25, 0.5);
  ASSERT_EQ(picture.Rows, 25);

  // Count dot rows lit across the whole width: one for each staff line, apart from each other.
  std::vector<int> litDotRows;
  for (int row = 0; row < picture.Rows; ++row) {
    std::u32string cells;
    const std::string& line = picture.Lines[row];
    for (size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        cells += U' ';
        ++i;
      } else {
        cells += static_cast<char32_t>(((line[i] & 0x0F) << 12) | ((line[i + 1] & 0x3F) << 6) | (line[i + 2] & 0x3F));
        i += 3;
      }
    }
    ASSERT_EQ(static_cast<int>(cells.size()), picture.Columns);
    for (int dotRow = 0; dotRow < 4; ++dotRow) {
      uint8_t leftBit = std::array<uint8_t, 4>{0x01, 0x02, 0x04, 0x40}[dotRow];
      bool across = true;
      for (char32_t cell : cells) across = across && cell != U' ' && ((cell - 0x2800) & leftBit);
      if (across) litDotRows.push_back(row * 4 + dotRow);
    }
  }
  ASSERT_EQ(litDotRows.size(), staff.size());
  for (size_t i = 1; i < litDotRows.size(); ++i) EXPECT_GE(litDotRows[i] - litDotRows[i - 1], 2);
  EXPECT_NE(picture.Lines.back().back(), ' ');  // the corner pixel
}

struct FitCase {
  const char* Name;
  int Width, Height, Columns, Rows;
  double CellAspect;
  int PictureColumns, PictureRows;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.Name; }

class TerminalBrailleFit : public testing::TestWithParam<FitCase> {};

TEST_P(TerminalBrailleFit, GivenScreenAndTerminalWhenFittedThenLargestFourByThreePicture) {
  const FitCase& c = GetParam();
  std::vector<uint8_t> pixels(static_cast<size_t>(c.Width * c.Height), 1);
  host::BraillePicture picture = host::RenderBraille(pixels, c.Width, c.Height, c.Columns, c.Rows, c.CellAspect);
  EXPECT_EQ(picture.Columns, c.PictureColumns);
  EXPECT_EQ(picture.Rows, c.PictureRows);
  EXPECT_EQ(static_cast<int>(picture.Lines.size()), c.PictureRows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalBrailleFit,
    testing::Values(FitCase{"VgaIn80x25", 640, 480, 80, 25, 0.5, 67, 25},
                    FitCase{"EgaStillFourByThree", 640, 350, 80, 25, 0.5, 67, 25},
                    FitCase{"CgaInLargeTerminal", 320, 200, 200, 50, 0.5, 134, 50},
                    FitCase{"SquareCells", 640, 480, 80, 25, 1.0, 34, 25},
                    FitCase{"NarrowTallTerminal", 640, 480, 10, 40, 0.5, 10, 4},
                    FitCase{"OneCell", 640, 480, 1, 1, 0.5, 1, 1},
                    FitCase{"NoTerminal", 640, 480, 0, 0, 0.5, 0, 0},
                    FitCase{"NoScreen", 0, 0, 80, 25, 0.5, 0, 0}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.Name); });

TEST(TerminalGraphicsScreen, GivenGraphicsScreenWhenUpdatedThenCentredAndOnlyChangedLinesRewritten) {
  constexpr int Width = 640, Height = 480;
  std::vector<uint8_t> pixels(Width * Height, 0);
  pixels[0] = 15;
  host::GraphicsScreenWriter writer;
  VtModel terminal(80, 25);
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 25, 0.5));
  EXPECT_FALSE(terminal.CursorVisible);
  EXPECT_EQ(terminal.At(0, 6).Glyph, Braille(0x01));  // (80 - 67) / 2 columns in
  EXPECT_EQ(terminal.At(0, 5).Glyph, U' ');
  EXPECT_EQ(terminal.At(0, 6).Foreground, 39);  // the terminal's own colour

  EXPECT_EQ(writer.Update(pixels, Width, Height, 80, 25, 0.5), "");

  int glyphs = terminal.GlyphsWritten;
  pixels[Width * 240 + 320] = 3;
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 25, 0.5));
  EXPECT_EQ(terminal.GlyphsWritten - glyphs, 67);  // one line of the picture
  EXPECT_EQ(terminal.At(0, 6).Glyph, Braille(0x01));
}

struct StatusCase {
  const char* Name;
  int Columns, Rows;
  int StatusRow;  // -1: nowhere
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.Name; }

class TerminalGraphicsStatus : public testing::TestWithParam<StatusCase> {};

// A 4:3 picture in a terminal of more rows than it fills leaves rows free below it.
TEST_P(TerminalGraphicsStatus, GivenStatusLineWhenDrawnThenOnLastRowOnlyWhereThePictureLeavesItFree) {
  constexpr int Width = 640, Height = 480;
  const StatusCase& c = GetParam();
  std::vector<uint8_t> pixels(Width * Height, 15);  // every dot lit, so the picture shows where it is
  host::GraphicsScreenWriter writer;
  VtModel terminal(c.Columns, c.Rows);
  std::string out = writer.Update(pixels, Width, Height, c.Columns, c.Rows, 0.5, {}, "piano keys on");
  terminal.Feed(out);
  for (int row = 0; row < c.Rows; ++row) {
    if (row == c.StatusRow) {
      EXPECT_EQ(terminal.Row(row), "piano keys on");
    } else {
      EXPECT_NE(terminal.Row(row), "piano keys on") << row;
    }
  }
  EXPECT_TRUE(terminal.Unknown.empty());
  if (c.StatusRow < 0) {
    EXPECT_EQ(out.find("piano"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalGraphicsStatus,
                         testing::Values(StatusCase{"TallTerminal", 80, 40, 39}, StatusCase{"OneRowSpare", 80, 31, 30},
                                         StatusCase{"PictureFillsTheRows", 80, 30, -1},
                                         StatusCase{"WideTerminal", 80, 25, -1}),
                         [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.Name); });

TEST(TerminalGraphicsStatus, GivenStatusChangedWhenUpdatedThenOnlyItsRowRewrittenWithNothingOfTheOldLeft) {
  constexpr int Width = 640, Height = 480;
  std::vector<uint8_t> pixels(Width * Height, 0);
  pixels[0] = 15;
  host::GraphicsScreenWriter writer;
  VtModel terminal(80, 40);
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "piano keys on, Z is C3"));
  EXPECT_EQ(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "piano keys on, Z is C3"), "");

  int glyphs = terminal.GlyphsWritten;
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "piano keys off"));
  EXPECT_EQ(terminal.Row(39), "piano keys off");
  EXPECT_EQ(terminal.GlyphsWritten - glyphs, 80);  // the one row
  // Padded by characters: a line with a middle dot still covers the whole row.
  glyphs = terminal.GlyphsWritten;
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "F12 \u00B7 Esc ends"));
  EXPECT_EQ(terminal.Row(39), "F12 \u00B7 Esc ends");
  EXPECT_EQ(terminal.GlyphsWritten - glyphs, 80);
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5));
  EXPECT_EQ(terminal.Row(39), "");
  EXPECT_EQ(terminal.At(5, 1).Glyph, Braille(0x01));  // the picture stays
}

// Without a strip to light the key, the verdict is said in words for a moment: on the status row
// where the terminal has one, else at the right end of the picture's last row, which the question
// leaves empty; when the moment is over, what stood there is back.
TEST(TerminalGraphicsVerdict, GivenAVerdictThenItStandsInTheStatusRowOrThePicturesLastRowForItsMoment) {
  constexpr int Width = 640, Height = 480;
  std::vector<uint8_t> pixels(Width * Height, 0);
  pixels[(Height - 1) * Width + Width - 1] = 15;  // a dot in the picture's last cell
  {
    host::GraphicsScreenWriter writer;
    VtModel terminal(80, 40);
    terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "piano keys on"));
    terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "piano keys on", "wrong: you played E4"));
    EXPECT_EQ(terminal.Row(39), "wrong: you played E4");
    terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5, {}, "piano keys on"));
    EXPECT_EQ(terminal.Row(39), "piano keys on");
  }
  host::GraphicsScreenWriter writer;
  VtModel terminal(80, 25);
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 25, 0.5));
  const std::string before = terminal.Row(24);
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 25, 0.5, {}, {}, "right"));
  EXPECT_NE(terminal.Row(24).find(" right"), std::string::npos) << terminal.Row(24);
  // Over the picture's row, ending in its last column (6 + 67 - 1), not past it.
  EXPECT_EQ(terminal.At(24, 72).Glyph, U't');
  EXPECT_EQ(terminal.At(24, 73).Glyph, U' ');
  EXPECT_TRUE(terminal.Unknown.empty());
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 25, 0.5));
  EXPECT_EQ(terminal.Row(24), before);
}

// A picture as wide as the terminal would put the staff, which starts at the picture's edge, in
// the terminal's first column.
TEST(TerminalGraphicsScreen, GivenATerminalNarrowerThanThePictureWouldBeThenAColumnStaysFreeAtEitherSide) {
  constexpr int Width = 640, Height = 480;
  std::vector<uint8_t> pixels(Width * Height, 0);
  for (int y = 0; y < Height; ++y) pixels[y * Width] = pixels[y * Width + Width - 1] = 15;
  host::GraphicsScreenWriter writer;
  VtModel terminal(80, 40);
  terminal.Feed(writer.Update(pixels, Width, Height, 80, 40, 0.5));
  for (int row = 0; row < 40; ++row) {
    EXPECT_EQ(terminal.At(row, 0).Glyph, U' ') << row;
    EXPECT_EQ(terminal.At(row, 79).Glyph, U' ') << row;
  }
  EXPECT_NE(terminal.At(10, 1).Glyph, U' ');
  EXPECT_NE(terminal.At(10, 78).Glyph, U' ');
}

}  // namespace

namespace {

// Score lines drawn 10 pixels apart, closer than a terminal row: each keeps a row of its own,
// in order, as characters centred where the picture has them; the dots of the letters go.
TEST(BrailleTexts, GivenTextsCloserThanARowWhenRenderedThenEachReadsOnARowOfItsOwn) {
  constexpr int Width = 640, Height = 480;
  std::vector<uint8_t> pixels(Width * Height, 0);
  std::vector<pc::DrawnText> texts;
  for (auto [y, text] : {std::pair{17, "0 out of 0"}, std::pair{27, "Time: 0:00"}, std::pair{37, "Streak 0"}}) {
    int length = static_cast<int>(std::string(text).size()), left = 479 - 4 * length;
    texts.push_back({479, static_cast<int16_t>(y), text, left, y, 15});
    for (int row = y; row < y + 8; ++row)  // where the letters' dots are
      for (int x = left; x < left + 8 * length; ++x) pixels[row * Width + x] = 15;
  }

  host::BraillePicture picture = host::RenderBraille(pixels, Width, Height, 80, 25, 0.5, texts);

  std::vector<std::string> rows;
  for (const std::string& line : picture.Lines) {
    std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    if (!trimmed.empty()) rows.push_back(trimmed.substr(trimmed.find_first_not_of(' ')));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"0 out of 0", "Time: 0:00", "Streak 0"}));
}

}  // namespace
