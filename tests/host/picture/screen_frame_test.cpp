/*
 * Checks how a PC screen becomes the contents of a window: where the picture goes, how large the
 * window first opens, which pixel rows the cursor covers, what blinking does to a frame, and which
 * part of two pixel buffers differs. The pure calculations run over tables, one parameterized body
 * comparing each result with its expected value. The screen tests use a fixture holding an
 * emulated machine: a test writes cells into its screen memory, sets the cursor through the BIOS,
 * and compares frames for chosen blink and cursor phases with a plain dump of the same machine.
 */
#include "host/picture/screen_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/picture/text_font.h"
#include "pc/machine.h"
#include "pc/pc_test_support.h"

namespace {

using host::CursorPixelRows;
using host::CursorRows;
using host::Picture;
using host::PlaceScreen;
using host::ScreenRect;
using host::TextCellHeight;
using host::TextCellWidth;
using pc_test::PrintTo;

// Both sides of a placement check go through this text, so a failure reads like "1200x900 at
// 150,0" and one comparison covers all four fields.
std::string Describe(const ScreenRect& rect) {
  return std::to_string(rect.Width) + "x" + std::to_string(rect.Height) + " at " + std::to_string(rect.X) + "," +
         std::to_string(rect.Y);
}

struct PlaceCase {
  const char* Name;
  int PictureWidth, PictureHeight, WindowWidth, WindowHeight;
  ScreenRect Expected;
};

class ScreenPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(ScreenPlacement, GivenAScreenAndAWindowThenThePictureGoesHere) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(Describe(PlaceScreen(c.PictureWidth, c.PictureHeight, c.WindowWidth, c.WindowHeight)),
            Describe(c.Expected));
}

// The side that runs out first sets the scale and the other follows at 4:3, whatever the mode's
// own pixel counts. For 640 x 350 in 1440 x 800 the height limits: 800 * 4 / 3 rounds to 1067, and
// half of the 373 left over gives X = 186, rounded down. A window one pixel wide still gets a
// picture one pixel high, while a window of 0 x 0 gives the empty rectangle.
const PlaceCase PlaceCases[] = {
    {"TextIsFourByThreeAsOnAMonitor", 720, 400, 1280, 960, {0, 0, 1280, 960}},
    {"TextCentredInAWideWindow", 720, 400, 1500, 900, {150, 0, 1200, 900}},
    {"TextShrunkInASmallWindow", 720, 400, 360, 400, {0, 65, 360, 270}},
    {"EgaGraphicsIsFourByThreeNotSquashed", 640, 350, 1440, 800, {186, 0, 1067, 800}},
    {"VgaGraphicsFillsAFourByThreeWindow", 640, 480, 1280, 960, {0, 0, 1280, 960}},
    {"GraphicsInATallWindow", 640, 350, 800, 1000, {0, 200, 800, 600}},
    {"GraphicsSmallerThanItsMode", 1024, 768, 400, 400, {0, 50, 400, 300}},
    {"OnePixel", 640, 350, 1, 1, {0, 0, 1, 1}},
    {"OnePixelWide", 640, 480, 1, 1000, {0, 499, 1, 1}},
    {"OnePixelHigh", 640, 480, 1000, 1, {499, 0, 1, 1}},
    {"WindowWithNoPixels", 640, 480, 0, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Windows, ScreenPlacement, testing::ValuesIn(PlaceCases));

TEST(ScreenPlacement, GivenAnyWindowSizeThenThePictureIsFourByThreeAndInsideIt) {
  // The steps 37 and 41 share no factor with each other, so the sweep meets wide, tall and nearly
  // 4:3 windows without trying every size. ASSERT stops at the first bad size instead of reporting
  // hundreds.
  for (int width = 1; width <= 1200; width += 37)
    for (int height = 1; height <= 1200; height += 41) {
      ScreenRect rect = PlaceScreen(640, 350, width, height);
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ": " + Describe(rect));
      ASSERT_GE(rect.X, 0);
      ASSERT_GE(rect.Y, 0);
      ASSERT_LE(rect.X + rect.Width, width);
      ASSERT_LE(rect.Y + rect.Height, height);
      // At least one side must touch the window's edge; without this a picture that is far too
      // small would pass the other checks.
      ASSERT_TRUE(rect.Width == width || rect.Height == height);
      // Within a pixel of rounding of 4:3, and centred to a pixel.
      ASSERT_LE(std::abs(rect.Width * 3 - rect.Height * 4), 4);
      // An odd remainder cannot be halved evenly: 373 spare columns with X = 186 leave a
      // difference of 1, which is allowed.
      ASSERT_LE(std::abs((width - rect.Width) - 2 * rect.X), 1);
      ASSERT_LE(std::abs((height - rect.Height) - 2 * rect.Y), 1);
    }
}

struct DesktopCase {
  const char* Name;
  int UsableWidth, UsableHeight;
  host::WindowSize Expected;
};

class FirstWindow : public testing::TestWithParam<DesktopCase> {};

TEST_P(FirstWindow, GivenADesktopThenTheWindowOpensFourByThreeAndFitsComfortably) {
  const DesktopCase& c = GetParam();
  host::WindowSize size = host::FirstWindowSize(c.UsableWidth, c.UsableHeight);
  EXPECT_EQ(size, c.Expected) << size.Width << "x" << size.Height;
  // Rounding one side to whole pixels may leave the ratio slightly off: 1193 x 895 gives 3579
  // against 3580.
  EXPECT_LE(std::abs(size.Width * 3 - size.Height * 4), 2);
  EXPECT_LT(size.Width, c.UsableWidth);
  EXPECT_LT(size.Height, c.UsableHeight);
  // The lower bound keeps the window from opening too small: its height is at least six tenths of
  // the usable height, reckoned in whole numbers.
  EXPECT_GE(size.Height * 10, c.UsableHeight * 6);
}

// In these sizes the limiting side takes 85 percent of the desktop. With 1920 x 1080 that is the
// height, 918, and the width follows as 918 * 4 / 3 = 1224. With 1280 x 1024 a height of 870 would
// need a width of 1160, above the 1088 allowed, so the width is fixed first and the height becomes
// 816.
const DesktopCase Desktops[] = {
    // Five by four: the width limits it.
    {"Sxga1280x1024", 1280, 1024, {1088, 816}},
    {"FullHdUnderAPanel", 1920, 1053, {1193, 895}},
    {"FullHd", 1920, 1080, {1224, 918}},
    {"Qhd2560x1440", 2560, 1440, {1632, 1224}},
    {"LaptopWithADock", 1366, 720, {816, 612}},
    {"SmallerThanOnce", 640, 400, {453, 340}},
};

INSTANTIATE_TEST_SUITE_P(Desktops, FirstWindow, testing::ValuesIn(Desktops));

// Start and End are scan lines as the BIOS takes them, both included, whereas the second number of
// CursorRows is one past the last pixel row. An empty Expected means that no cursor is drawn.
struct CursorCase {
  const char* Name;
  uint8_t Start, End;
  bool Monochrome;
  std::optional<CursorRows> Expected;
};

class CursorShape : public testing::TestWithParam<CursorCase> {};

TEST_P(CursorShape, GivenTheBiosScanLinesThenTheCursorCoversThesePixelRows) {
  const CursorCase& c = GetParam();
  EXPECT_EQ(CursorPixelRows(c.Start, c.End, c.Monochrome), c.Expected);
}

const CursorCase CursorCases[] = {
    {"ColourUnderline", 6, 7, false, CursorRows{12, 16}},
    {"ColourBlock", 0, 7, false, CursorRows{0, 16}},
    {"ColourTopHalf", 0, 3, false, CursorRows{0, 8}},
    {"ColourOneLine", 7, 7, false, CursorRows{14, 16}},
    {"MonochromeUnderline", 11, 12, true, CursorRows{13, 15}},
    {"MonochromeBlock", 0, 13, true, CursorRows{0, 16}},
    {"EndPastTheCellStopsAtItsBottom", 4, 15, false, CursorRows{8, 16}},
    {"StartPastTheCellShowsNothing", 9, 12, false, std::nullopt},
    {"Bit5OfTheStartHides", 0x26, 7, false, std::nullopt},
    {"Bit5HidesAFullBlockToo", 0x20, 0x0D, true, std::nullopt},
    {"StartAfterEndHides", 7, 6, false, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CursorShape, testing::ValuesIn(CursorCases));

// A text screen on a fresh machine, written as a program writes it: cells in screen memory,
// the cursor through the BIOS.
class WindowTextScreen : public testing::Test {
 protected:
  explicit WindowTextScreen(pc::Adapter adapter = pc::Adapter::Vga) : Machine(Config(adapter)), Scope(Machine) {}

  static pc::MachineConfig Config(pc::Adapter adapter) {
    pc::MachineConfig config;
    config.Display = adapter;
    return config;
  }
  // A cell is two bytes, the character and then its attribute. Asking the machine for its text
  // segment lets the same helper serve the colour and the monochrome fixture. Column and row count
  // from 0 and are not checked.
  void Put(int column, int row, uint8_t character, uint8_t attribute) {
    uint8_t* cell = Machine.Video.Memory(Machine.Video.TextSegment()) + (row * pc::TextColumns + column) * 2;
    cell[0] = character;
    cell[1] = attribute;
  }
  // Function 02h takes the row in DH and the column in DL, and function 01h takes the first and
  // last scan line in CH and CL. Bit 5 of the start line, as in 0x26, hides the cursor.
  void SetCursor(int column, int row, uint8_t start, uint8_t end) {
    pc::Registers regs;
    regs.DX = pc::Registers::Word(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    pc_test::Call(0x10, 0x0200, regs);
    regs.CX = pc::Registers::Word(start, end);
    pc_test::Call(0x10, 0x0100, regs);
  }
  // Pixels are three bytes, red first, with no padding between rows; the result is packed as
  // 0xRRGGBB to compare with palette entries.
  static uint32_t PixelAt(const Picture& picture, int x, int y) {
    const uint8_t* p = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + x) * 3];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
  // Every pixel of a cell, row by row, is this colour.
  static bool CellIs(const Picture& picture, int column, int row, uint32_t colour, int firstRow = 0,
                     int endRow = TextCellHeight) {
    for (int y = firstRow; y < endRow; ++y)
      for (int x = 0; x < TextCellWidth; ++x)
        if (PixelAt(picture, column * TextCellWidth + x, row * TextCellHeight + y) != colour) return false;
    return true;
  }

  // Scope is built from Machine and so must be declared after it; destruction runs in reverse, so
  // the scope ends while the machine still exists.
  pc::Machine Machine;
  pc::MachineScope Scope;
};

TEST_F(WindowTextScreen, GivenABlinkingCellWhenItsPhaseIsHiddenThenOnlyItsBackgroundShows) {
  Put(10, 5, 'A', 0x9E);  // blinking yellow on blue
  Put(11, 5, 'B', 0x1E);  // the same colours, steady
  ASSERT_TRUE(host::ScreenBlinks(Machine));
  // The two flags are the blink phase and the cursor phase, so this frame has blinking characters
  // hidden and no cursor.
  Picture hidden = host::FramePicture(Machine, false, false);
  Picture shown = host::FramePicture(Machine, true, false);
  Picture dumped = host::PictureOfScreen(Machine);

  EXPECT_TRUE(CellIs(hidden, 10, 5, host::TextPalette[1]));
  EXPECT_FALSE(CellIs(shown, 10, 5, host::TextPalette[1]));
  EXPECT_EQ(shown.Rgb, dumped.Rgb);
  // Only the blinking cell differs between the phases.
  Put(10, 5, ' ', 0x1E);
  // The earlier hidden frame must equal a dump in which the blinking letter has been replaced by a
  // steady space on the same blue, so the steady B next to it is proved untouched.
  EXPECT_EQ(hidden.Rgb, host::PictureOfScreen(Machine).Rgb);
}

TEST_F(WindowTextScreen, GivenNoBlinkingCellThenTheScreenDoesNotBlink) {
  Put(10, 5, 'A', 0x1E);
  EXPECT_FALSE(host::ScreenBlinks(Machine));
}

TEST_F(WindowTextScreen, GivenTheCursorWhenShownThenItsScanLinesTakeTheCellsForegroundColour) {
  Put(5, 3, 'x', 0x4A);  // light green on red
  SetCursor(5, 3, 6, 7);
  ASSERT_TRUE(host::CursorOnShow(Machine));
  Picture withCursor = host::FramePicture(Machine, true, true);
  Picture dumped = host::PictureOfScreen(Machine);

  EXPECT_TRUE(CellIs(withCursor, 5, 3, host::TextPalette[0xA], 12, 16));
  // Above the cursor's lines, and everywhere else, the cell is as the dump draws it.
  for (int y = 0; y < 3 * TextCellHeight + 12; ++y)
    for (int x = 0; x < withCursor.Width; ++x) ASSERT_EQ(PixelAt(withCursor, x, y), PixelAt(dumped, x, y));
  EXPECT_EQ(host::FramePicture(Machine, true, false).Rgb, dumped.Rgb);
}

TEST_F(WindowTextScreen, GivenAHiddenCursorThenNothingIsDrawnForIt) {
  SetCursor(5, 3, 0x26, 7);
  EXPECT_FALSE(host::CursorOnShow(Machine));
  EXPECT_EQ(host::FramePicture(Machine, true, true).Rgb, host::PictureOfScreen(Machine).Rgb);
}

TEST_F(WindowTextScreen, GivenTheCursorOffTheScreenThenItIsNotShown) {
  // Rows count from 0, so row 25 lies just below a 25-line screen. The shape itself is a visible
  // full block, which leaves the position as the reason for not showing it.
  SetCursor(0, 25, 0, 7);
  EXPECT_FALSE(host::CursorOnShow(Machine));
}

class WindowMonochromeScreen : public WindowTextScreen {
 protected:
  WindowMonochromeScreen() : WindowTextScreen(pc::Adapter::Herc) {}
};

TEST_F(WindowMonochromeScreen, GivenABlinkingUnderlinedCellWhenHiddenThenItsUnderlineGoesToo) {
  Put(0, 0, 'A', 0x81);  // blinking underlined
  Picture shown = host::FramePicture(Machine, true, false);
  Picture hidden = host::FramePicture(Machine, false, false);
  // The underline sits in the cell's last pixel row. Finding it in the shown phase first gives
  // meaning to the all-black check of the hidden one.
  ASSERT_FALSE(CellIs(shown, 0, 0, 0x000000, TextCellHeight - 1, TextCellHeight));
  EXPECT_TRUE(CellIs(hidden, 0, 0, 0x000000));
}

TEST_F(WindowMonochromeScreen, GivenTheMonochromeCursorThenItIsScaledFromFourteenLines) {
  SetCursor(2, 1, 11, 12);
  Picture picture = host::FramePicture(Machine, true, true);
  // The cell is still blank, so the cursor takes the light grey of a fresh screen. Rows 13 and 14
  // are lit, and the rows above and below stay black.
  EXPECT_TRUE(CellIs(picture, 2, 1, 0xAAAAAA, 13, 15));
  EXPECT_TRUE(CellIs(picture, 2, 1, 0x000000, 0, 13));
  EXPECT_TRUE(CellIs(picture, 2, 1, 0x000000, 15, 16));
}

}  // namespace

namespace {

// Rows with bytes past the picture's width, as a window's surface has: those never count.
TEST(ChangedPart, GivenTwoPicturesWithPaddedRowsThenOnlyTheirPixelsCountAndTheirBoundsComeBack) {
  constexpr int Width = 5, Height = 4, Pitch = 24;  // 4 padding bytes a row
  std::vector<uint8_t> a(Pitch * Height, 0), b = a;
  b[1 * Pitch + Width * 4] = 9;  // padding alone
  EXPECT_EQ(host::ChangedPart(a.data(), Pitch, b.data(), Pitch, Width, Height, 4), host::PixelRect{});
  // The changed padding byte stays in place for this second comparison, so it must not stretch the
  // bounds either. The two changed pixels span columns 1 to 3 and rows 1 to 3, and (2, 2) lies
  // inside although it is equal in both.
  b[1 * Pitch + 1 * 4 + 2] = 7;  // pixel (1, 1), its third byte
  b[3 * Pitch + 3 * 4] = 7;      // pixel (3, 3)
  EXPECT_EQ(host::ChangedPart(a.data(), Pitch, b.data(), Pitch, Width, Height, 4), (host::PixelRect{1, 1, 3, 3}));
}

}  // namespace
