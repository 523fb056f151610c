/*
 * Checks the path from screen contents to a PNG on disk: the text font, the drawing of text cells
 * and of indexed graphics into RGB pictures, and the writing of those pictures. Text tests fill a
 * small array of cells, render it and probe single pixels, using the font itself to find a spot of
 * ink and a spot of background. PNG tests write a picture to the temporary folder, read it back
 * through libpng and compare the pixels. The font checks support the later ones, which rely on
 * certain rows having ink or none.
 */
#include "host/picture/screen_picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/picture/png_file.h"
#include "host/picture/text_font.h"

namespace {

using host::Picture;
using host::TextCellHeight;
using host::TextCellRow;
using host::TextCellWidth;
using host::TextFontGlyphs;

constexpr int Columns = 80, Rows = 25;

// An 80 x 25 screen of cells, blank in light grey on black as the PC starts.
struct TextScreen {
  // Two bytes a cell, 80 * 25 * 2 = 4000 in all, with the character at the even offset and the
  // attribute after it, as in PC text memory.
  std::array<uint8_t, Columns * Rows * 2> Cells{};
  TextScreen() {
    for (int i = 0; i < Columns * Rows; ++i) Cells[i * 2] = ' ', Cells[i * 2 + 1] = 0x07;
  }
  // Column and row count from 0 and are not checked. Column 3 of row 2 is cell 2 * 80 + 3 = 163,
  // at bytes 326 and 327.
  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    Cells[(row * Columns + column) * 2] = character;
    Cells[(row * Columns + column) * 2 + 1] = attribute;
  }
};

// Gives 0xRRGGBB from three bytes a pixel with no row padding. The cast makes the offset a size_t
// before the multiplication.
uint32_t PixelAt(const Picture& picture, int x, int y) {
  const uint8_t* p = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
  return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

// A pixel of the glyph's ink and one of its background, inside the first eight columns.
struct GlyphPoints {
  int InkX = -1, InkY = -1, PaperX = -1, PaperY = -1;
};
// Scans rows from the top and pixels from the left, and keeps the first hit of each kind. A glyph
// that is all ink or all background leaves -1 in the other pair, so pass a character that has
// both, such as 'A'.
GlyphPoints FindPoints(uint8_t character) {
  GlyphPoints points;
  for (int y = 0; y < TextCellHeight; ++y)
    for (int x = 0; x < 8; ++x) {
      // Bit 7 is the leftmost pixel, hence the shift by 7 - x.
      bool ink = TextFontGlyphs[character][y] >> (7 - x) & 1;
      if (ink && points.InkX < 0) points.InkX = x, points.InkY = y;
      if (!ink && points.PaperX < 0) points.PaperX = x, points.PaperY = y;
    }
  return points;
}

// The process id keeps test programs running at the same time from sharing a file, and the name
// keeps apart the tests within one process.
std::string TempPngPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("clavimar_" + name + "_" + std::to_string(getpid()) + ".png"))
      .string();
}

// On failure the picture comes back without pixels, so the caller's comparison fails. Its size and
// pixels are filled in after the whole read has succeeded.
Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  // The format must be set between the two libpng calls: it decides the buffer size computed next
  // and makes libpng convert to three bytes a pixel. The row stride of 0 passed later means rows
  // without padding.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
  picture.Width = static_cast<int>(image.width);
  picture.Height = static_cast<int>(image.height);
  picture.Rgb = std::move(rgb);
  return picture;
}

TEST(TextFont, GivenTheBlankCharactersThenTheyHaveNoInk) {
  for (int character : {0x00, 0x20, 0xFF})
    for (uint8_t row : TextFontGlyphs[character]) EXPECT_EQ(row, 0) << "character " << character;
}

TEST(TextFont, GivenAnyOtherCharacterThenItHasInk) {
  // The counter is an int and stops before 0xFF; 0x00, the space and 0xFF are the blank characters
  // checked above.
  for (int character = 1; character < 0xFF; ++character) {
    if (character == ' ') continue;
    bool ink = false;
    for (uint8_t row : TextFontGlyphs[character]) ink |= row != 0;
    EXPECT_TRUE(ink) << "character " << character;
  }
}

TEST(TextFont, GivenLettersThenEachHasItsOwnShape) {
  EXPECT_NE(TextFontGlyphs['A'], TextFontGlyphs['B']);
  EXPECT_NE(TextFontGlyphs['a'], TextFontGlyphs['A']);
  EXPECT_NE(TextFontGlyphs['0'], TextFontGlyphs['O']);
}

// The block characters have one shape in every font, so they show that each character got the
// glyph of its own code point.
struct BlockCase {
  uint8_t Character;
  std::array<uint8_t, 2> Rows;  // rows 0 to 7, then rows 8 to 15
};
TEST(TextFont, GivenTheBlockCharactersThenTheyFillTheirPartOfTheCell) {
  const BlockCase cases[] = {
      {0xDB, {0xFF, 0xFF}},  // full block
      {0xDC, {0x00, 0xFF}},  // lower half
      {0xDF, {0xFF, 0x00}},  // upper half
      {0xDD, {0xF0, 0xF0}},  // left half
      {0xDE, {0x0F, 0x0F}},  // right half
  };
  for (const BlockCase& test : cases)
    for (int row = 0; row < 16; ++row)
      EXPECT_EQ(TextFontGlyphs[test.Character][row], test.Rows[row / 8])
          << "character " << int(test.Character) << " row " << row;
}

TEST(TextFont, GivenTheHorizontalLineThenOneRowIsLitAcrossTheWholeCell) {
  int strokes = 0;
  for (int row = 0; row < 16; ++row) {
    // A cell row has nine bits with the leftmost pixel in bit 8, so 0x1FF is a line across the
    // full cell. The test leaves open which row holds the stroke.
    uint16_t bits = TextCellRow(0xC4, row);
    EXPECT_TRUE(bits == 0 || bits == 0x1FF) << "row " << row;
    strokes += bits == 0x1FF;
  }
  EXPECT_GE(strokes, 1);
}

TEST(TextFont, GivenTheVerticalLineThenTheSameColumnIsLitInEveryRow) {
  for (int row = 0; row < 16; ++row) EXPECT_EQ(TextCellRow(0xB3, row), TextCellRow(0xB3, 0));
  // Sixteen equal rows could also all be empty, so the row they are compared with must have ink.
  EXPECT_NE(TextCellRow(0xB3, 0), 0);
}

// The ninth column repeats the eighth only for 0xC0 to 0xDF.
struct NinthColumnCase {
  uint8_t Character;
  bool Repeated;
};
TEST(TextFont, GivenACharacterWithInkInItsEighthColumnThenTheNinthFollowsTheLineDrawingRule) {
  const NinthColumnCase cases[] = {
      {0xC0, true}, {0xC4, true}, {0xDB, true}, {0xDF, true},
      {0xB1, false}, {0xB2, false}, {0xE5, false}, {0xFE, false},
  };
  for (const NinthColumnCase& test : cases) {
    // Bit 1 of a cell row is the eighth column and bit 0 the ninth. Counting both over the 16 rows
    // lets a repeated column be checked as equal totals, and an unrepeated one as zero.
    int eighth = 0, ninth = 0;
    for (int row = 0; row < 16; ++row) {
      eighth += TextCellRow(test.Character, row) >> 1 & 1;
      ninth += TextCellRow(test.Character, row) & 1;
    }
    // Without ink in the eighth column an empty ninth would prove nothing about the rule.
    ASSERT_GT(eighth, 0) << "character " << int(test.Character);
    EXPECT_EQ(ninth, test.Repeated ? eighth : 0) << "character " << int(test.Character);
  }
}

TEST(TextPicture, GivenATextScreenThenThePictureIsEightyByTwentyFiveCells) {
  TextScreen screen;
  // Both kinds of screen use cells of 9 x 16 pixels: 80 * 9 = 720 and 25 * 16 = 400.
  for (bool monochrome : {false, true}) {
    Picture picture = host::RenderTextScreen(screen.Cells.data(), monochrome);
    EXPECT_EQ(picture.Width, 720);
    EXPECT_EQ(picture.Height, 400);
    ASSERT_EQ(picture.Rgb.size(), 720u * 400 * 3);
  }
}

struct ColourCase {
  uint8_t Attribute;
  uint32_t Foreground, Background;
};
TEST(TextPicture, GivenACellThenItsInkIsTheForegroundAndTheRestTheBackground) {
  // The low four bits give the foreground and bits 4 to 6 the background. In 0x1E that is 14,
  // yellow, on 1, blue; 0xF6 is brown on light grey, since bit 7 is left out of the background.
  const ColourCase cases[] = {
      {0x07, 0xAAAAAA, 0x000000},
      {0x1E, 0xFFFF55, 0x0000AA},
      {0x70, 0x000000, 0xAAAAAA},
      {0x4F, 0xFFFFFF, 0xAA0000},
      {0x9E, 0xFFFF55, 0x0000AA},  // blinking: shown lit, and bit 7 does not brighten the background
      {0xF6, 0xAA5500, 0xAAAAAA},
  };
  GlyphPoints a = FindPoints('A');
  for (const ColourCase& test : cases) {
    TextScreen screen;
    screen.Put(3, 2, 'A', test.Attribute);
    Picture picture = host::RenderTextScreen(screen.Cells.data(), false);
    int left = 3 * TextCellWidth, top = 2 * TextCellHeight;
    EXPECT_EQ(PixelAt(picture, left + a.InkX, top + a.InkY), test.Foreground) << int(test.Attribute);
    EXPECT_EQ(PixelAt(picture, left + a.PaperX, top + a.PaperY), test.Background) << int(test.Attribute);
    // Offset 8 is the ninth column, which stays background for 'A' because that letter lies
    // outside the line-drawing range.
    EXPECT_EQ(PixelAt(picture, left + 8, top + 8), test.Background) << int(test.Attribute);
    EXPECT_EQ(PixelAt(picture, left - 1, top + a.InkY), 0x000000u) << "the cell to the left";
  }
}

TEST(TextPicture, GivenLineDrawingCellsThenTheirStrokesJoinAcrossTheNinthColumn) {
  TextScreen screen;
  for (int column = 10; column < 13; ++column) screen.Put(column, 5, 0xC4, 0x0A);
  screen.Put(79, 24, 0xDB, 0x0C);
  Picture picture = host::RenderTextScreen(screen.Cells.data(), false);
  // The loop stops at the first lit row of the horizontal line, so it depends on that glyph having
  // ink, which the font test above checks.
  int stroke = 0;
  while (TextCellRow(0xC4, stroke) == 0) ++stroke;
  // Three cells side by side cover x = 90 to 116. Each of these 27 pixels must be lit, including
  // the ninth column of each cell, or the line would show gaps.
  for (int x = 10 * TextCellWidth; x < 13 * TextCellWidth; ++x)
    EXPECT_EQ(PixelAt(picture, x, 5 * TextCellHeight + stroke), 0x55FF55u) << "x " << x;
  // The full block stands in the last cell, so its ninth column and last row are the picture's
  // bottom right corner. Its top left pixel is at 79 * 9 = 711, 24 * 16 = 384.
  EXPECT_EQ(PixelAt(picture, 719, 399), 0xFF5555u);
  EXPECT_EQ(PixelAt(picture, 79 * TextCellWidth, 24 * TextCellHeight), 0xFF5555u);
}

struct MonochromeCase {
  uint8_t Attribute;
  uint32_t Foreground, Background;
  bool Underline;
};
TEST(TextPicture, GivenAMonochromeScreenThenAttributesShowAsMode7) {
  // On monochrome, 0x70 is reversed, 0x00 is invisible, and 0x01 and 0x09 are underlined. Bit 3
  // brightens the foreground, and the blinking 0x87 is drawn in its lit phase on black.
  const MonochromeCase cases[] = {
      {0x07, 0xAAAAAA, 0x000000, false},
      {0x0F, 0xFFFFFF, 0x000000, false},
      {0x70, 0x000000, 0xAAAAAA, false},
      {0x01, 0xAAAAAA, 0x000000, true},
      {0x09, 0xFFFFFF, 0x000000, true},
      {0x00, 0x000000, 0x000000, false},
      {0x87, 0xAAAAAA, 0x000000, false},
      {0x1E, 0xFFFFFF, 0x000000, false},  // colours show as plain grey, bright with bit 3
  };
  GlyphPoints a = FindPoints('A');
  const int underlineRow = TextCellHeight - 1;
  // 'A' must have no ink in the last row; otherwise its own pixels there could be taken for an
  // underline.
  ASSERT_EQ(TextCellRow('A', underlineRow), 0);
  for (const MonochromeCase& test : cases) {
    TextScreen screen;
    screen.Put(40, 12, 'A', test.Attribute);
    Picture picture = host::RenderTextScreen(screen.Cells.data(), true);
    int left = 40 * TextCellWidth, top = 12 * TextCellHeight;
    EXPECT_EQ(PixelAt(picture, left + a.InkX, top + a.InkY), test.Foreground) << int(test.Attribute);
    EXPECT_EQ(PixelAt(picture, left + a.PaperX, top + a.PaperY), test.Background) << int(test.Attribute);
    // The left edge, the middle and the ninth column together show that the underline runs the
    // full width of the cell.
    for (int x : {0, 4, 8})
      EXPECT_EQ(PixelAt(picture, left + x, top + underlineRow),
                test.Underline ? test.Foreground : test.Background)
          << int(test.Attribute) << " underline at x " << x;
  }
}

// The same attribute 0x01 underlines on monochrome, so this guards against the monochrome rule
// leaking into colour screens.
TEST(TextPicture, GivenAColourScreenThenAttribute01IsBlueAndNotUnderlined) {
  TextScreen screen;
  screen.Put(0, 0, 'A', 0x01);
  Picture picture = host::RenderTextScreen(screen.Cells.data(), false);
  GlyphPoints a = FindPoints('A');
  EXPECT_EQ(PixelAt(picture, a.InkX, a.InkY), 0x0000AAu);
  EXPECT_EQ(PixelAt(picture, 4, TextCellHeight - 1), 0x000000u);
}

TEST(GraphicsPicture, GivenAGraphicsScreenThenThePictureHasItsOwnSizeAndColours) {
  const int width = 640, height = 350;
  // The picture is filled with colour 1 and each corner gets its own colour, so a flipped or
  // transposed picture, or a wrong row length, shows up at the corners. 0x1C keeps its low four
  // bits, 12, which is light red.
  std::vector<uint8_t> colours(width * height, 1);
  colours[0] = 14;
  colours[width - 1] = 4;
  colours[(height - 1) * width] = 0x1C;  // beyond 16 colours: the low four bits count
  colours[width * height - 1] = 15;
  Picture picture = host::RenderIndexed(width, height, colours.data(), host::StandardPalette(16));
  EXPECT_EQ(picture.Width, width);
  EXPECT_EQ(picture.Height, height);
  ASSERT_EQ(picture.Rgb.size(), size_t(width) * height * 3);
  EXPECT_EQ(PixelAt(picture, 0, 0), 0xFFFF55u);
  EXPECT_EQ(PixelAt(picture, width - 1, 0), 0xAA0000u);
  EXPECT_EQ(PixelAt(picture, 0, height - 1), 0xFF5555u);
  EXPECT_EQ(PixelAt(picture, width - 1, height - 1), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(picture, 1, 1), 0x0000AAu);
}

TEST(GraphicsPicture, GivenEachColourCountThenItsPaletteHasThatManyColours) {
  for (int count : {2, 4, 16, 256}) EXPECT_EQ(host::StandardPalette(count).size(), size_t(count));
  // A count without a standard palette gives an empty one rather than a shortened or padded one.
  for (int count : {0, 8, 255}) EXPECT_TRUE(host::StandardPalette(count).empty());
  auto two = host::StandardPalette(2);
  EXPECT_EQ(two[0], 0x000000u);
  EXPECT_EQ(two[1], 0xFFFFFFu);
  auto all = host::StandardPalette(256);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(all[i], host::TextPalette[i]) << "colour " << i;
}

TEST(GraphicsPicture, GivenAnEmptyPaletteThenThePictureIsBlack) {
  // Index 7 has no entry in an empty palette, so the renderer must not look it up; the 4 x 3
  // picture still gets its full 36 bytes, all zero.
  std::vector<uint8_t> colours(4 * 3, 7);
  Picture picture = host::RenderIndexed(4, 3, colours.data(), {});
  EXPECT_EQ(picture.Rgb, std::vector<uint8_t>(4 * 3 * 3, 0));
}

TEST(PngFile, GivenATextScreenWhenWrittenThenLibpngReadsBackTheSamePixels) {
  TextScreen screen;
  const std::string text = "Clavimar";
  for (size_t i = 0; i < text.size(); ++i) screen.Put(2 + int(i), 1, uint8_t(text[i]), 0x1F);
  screen.Put(0, 0, 0xC9, 0x4E);
  screen.Put(1, 0, 0xCD, 0x4E);
  Picture picture = host::RenderTextScreen(screen.Cells.data(), false);
  std::string path = TempPngPath("text");
  std::string error;
  ASSERT_TRUE(host::WritePng(picture, path, error)) << error;
  Picture back = ReadPng(path);
  // Removed before the comparisons, since the pixels are already in memory by then.
  std::filesystem::remove(path);
  EXPECT_EQ(back.Width, picture.Width);
  EXPECT_EQ(back.Height, picture.Height);
  // Compared inside EXPECT_TRUE so that a failure does not print two lists of 864000 bytes.
  EXPECT_TRUE(back.Rgb == picture.Rgb);
}

TEST(PngFile, GivenAGraphicsScreenWhenWrittenThenItKeepsItsOwnSize) {
  const int width = 320, height = 200;
  std::vector<uint8_t> colours(width * height);
  // The pattern repeats after 251 pixels, not after a row of 320, so each row starts 69 values
  // further on and a shifted or swapped row is noticed.
  for (int i = 0; i < width * height; ++i) colours[i] = uint8_t(i % 251);
  Picture picture = host::RenderIndexed(width, height, colours.data(), host::StandardPalette(256));
  std::string path = TempPngPath("graphics");
  std::string error;
  ASSERT_TRUE(host::WritePng(picture, path, error)) << error;
  Picture back = ReadPng(path);
  std::filesystem::remove(path);
  EXPECT_EQ(back.Width, width);
  EXPECT_EQ(back.Height, height);
  EXPECT_TRUE(back.Rgb == picture.Rgb);
}

TEST(PngFile, GivenAPathThatCannotBeWrittenThenItFailsWithAMessage) {
  TextScreen screen;
  Picture picture = host::RenderTextScreen(screen.Cells.data(), false);
  // The parent folder does not exist and must not be created by the writer; the message has to
  // name the path.
  std::string path = (std::filesystem::temp_directory_path() / "clavimar_no_such_folder" / "x.png").string();
  std::string error;
  EXPECT_FALSE(host::WritePng(picture, path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PngFile, GivenAPictureWhosePixelsDoNotMatchItsSizeThenItFails) {
  // A 2 x 2 picture needs 2 * 2 * 3 = 12 bytes and gets 11. The second picture has a byte count
  // that agrees with its size, but a picture without pixels is refused as well. Neither may leave
  // a file behind.
  const Picture pictures[] = {{2, 2, std::vector<uint8_t>(11)}, {0, 0, {}}};
  for (const Picture& picture : pictures) {
    std::string path = TempPngPath("bad");
    std::string error;
    EXPECT_FALSE(host::WritePng(picture, path, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

}  // namespace
