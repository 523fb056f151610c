#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::GraphicsPc;
using pc::Adapter;
using pc_test::Call;
using pc_test::PrintTo;

constexpr uint8_t Video = 0x10;

struct StartErrorCase {
  const char* Name;
  Adapter Display;
  bool Registered;
  int16_t Driver, Mode;
  int16_t Code;
};

auto CaseName(const testing::TestParamInfo<StartErrorCase>& info) { return std::string(info.param.Name); }

class InitGraphErrors : public testing::TestWithParam<StartErrorCase> {};

TEST_P(InitGraphErrors, GivenStartThatCannotWorkWhenInitGraphThenCodeAndTextScreenStays) {
  const StartErrorCase& c = GetParam();
  GraphicsPc testPc(c.Display, c.Registered);
  int16_t driver = c.Driver, mode = c.Mode;

  pc::InitGraph(driver, mode, "C:\\BGI");

  EXPECT_EQ(pc::GraphResult(), c.Code);
  EXPECT_FALSE(testPc.Graphics().IsOpen());
  EXPECT_TRUE(testPc.Machine.Video.InTextMode());
  EXPECT_EQ(driver, c.Driver);
  EXPECT_EQ(mode, c.Mode);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, InitGraphErrors,
    testing::Values(
        StartErrorCase{"UnregisteredDriver", Adapter::Vga, false, pc::VgaDriver, 1, pc::GrFileNotFound},
        StartErrorCase{"UnregisteredDriverWithBadMode", Adapter::Vga, false, pc::VgaDriver, 7, pc::GrFileNotFound},
        StartErrorCase{"VgaOnCga", Adapter::Cga, true, pc::VgaDriver, 1, pc::GrNotDetected},
        StartErrorCase{"EgaOnHercules", Adapter::Herc, true, pc::EgaDriver, 1, pc::GrNotDetected},
        StartErrorCase{"HerculesOnVga", Adapter::Vga, true, pc::HercMonoDriver, 0, pc::GrNotDetected},
        StartErrorCase{"ModeAboveRange", Adapter::Vga, true, pc::VgaDriver, 3, pc::GrInvalidMode},
        StartErrorCase{"NegativeMode", Adapter::Vga, true, pc::VgaDriver, -1, pc::GrInvalidMode},
        StartErrorCase{"EgaMonoModeZero", Adapter::EgaMono, true, pc::EgaMonoDriver, 0, pc::GrInvalidMode},
        StartErrorCase{"DriverNotInstalled", Adapter::Vga, true, 11, 0, pc::GrInvalidDriver},
        StartErrorCase{"DriverNumberTooLarge", Adapter::Vga, true, 42, 0, pc::GrInvalidDriver},
        StartErrorCase{"NegativeDriver", Adapter::Vga, true, -5, 0, pc::GrInvalidDriver}),
    CaseName);

TEST(InitGraph, GivenUnregisteredDriverWhenStartFailsThenMessageNamesTheMissingFile) {
  GraphicsPc testPc(Adapter::Herc, false);

  testPc.Start(pc::HercMonoDriver, 0);

  std::string message = pc::GraphErrorMsg(pc::GrFileNotFound);
  EXPECT_NE(message.find("HERC.BGI"), std::string::npos) << message;
}

TEST(InitGraph, GivenFailedStartWhenGraphResultReadTwiceThenSecondReadIsZero) {
  GraphicsPc testPc;
  int16_t driver = pc::VgaDriver, mode = 9;
  pc::InitGraph(driver, mode, "");

  EXPECT_EQ(pc::GraphResult(), pc::GrInvalidMode);
  EXPECT_EQ(pc::GraphResult(), pc::GrOk);
}

TEST(InitGraph, GivenErrorWhenLaterCallsSucceedThenCodeWaitsUntilRead) {
  GraphicsPc testPc;
  ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk);

  pc::SetLineStyle(pc::SolidLn, 0, 2);
  pc::Line(0, 0, 10, 0);
  pc::SetColor(3);

  EXPECT_EQ(pc::GraphResult(), pc::GrError);
  EXPECT_EQ(pc::GraphResult(), pc::GrOk);
}

// Draws with every setting changed from its default.
void ChangeEverySetting() {
  pc::SetColor(2);
  pc::SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 3);
  pc::SetLineStyle(pc::DashedLn, 0, pc::ThickWidth);
  pc::SetTextJustify(pc::RightText, pc::BottomText);
  pc::MoveTo(100, 100);
  pc::Line(0, 0, 100, 100);
}

struct DefaultsCase {
  const char* Name;
  Adapter Display;
  int16_t Driver, Mode;
  uint16_t MaxColour;
};

class InitGraphDefaults : public testing::TestWithParam<DefaultsCase> {};

TEST_P(InitGraphDefaults, GivenSettingsChangedWhenInitGraphAgainThenDefaultsAndBlankScreen) {
  const DefaultsCase& c = GetParam();
  GraphicsPc testPc(c.Display);
  ASSERT_EQ(testPc.Start(c.Driver, c.Mode), pc::GrOk);
  ChangeEverySetting();
  pc::CloseGraph();

  ASSERT_EQ(testPc.Start(c.Driver, c.Mode), pc::GrOk);

  EXPECT_FALSE(bgi_test::LitBounds(testPc.Graphics()));
  EXPECT_EQ(pc::GetColor(), c.MaxColour);
  EXPECT_EQ(pc::GetMaxColor(), c.MaxColour);
  EXPECT_EQ(pc::GetX(), 0);
  EXPECT_EQ(pc::GetY(), 0);
  pc::FillPatternType pattern{};
  pc::GetFillPattern(pattern);
  EXPECT_EQ(pattern, bgi_test::SolidFill);
  // A solid thin line in the highest colour, solidly filled ellipses, left/top text.
  pc::Line(10, 20, 40, 20);
  pc::FillEllipse(60, 60, 6, 6);
  pc::OutTextXY(100, 50, "W");
  EXPECT_EQ(testPc.Pixel(10, 20), c.MaxColour);
  EXPECT_EQ(testPc.Pixel(25, 20), c.MaxColour);
  EXPECT_EQ(testPc.Pixel(25, 19), 0);
  EXPECT_EQ(testPc.Pixel(25, 21), 0);
  for (int x = 56; x <= 64; ++x) EXPECT_EQ(testPc.Pixel(x, 60), c.MaxColour) << x;
  int textPixels = 0;
  for (int y = 45; y < 65; ++y)
    for (int x = 90; x < 115; ++x)
      if (testPc.Pixel(x, y) != 0) {
        ++textPixels;
        EXPECT_TRUE(x >= 100 && x < 108 && y >= 50 && y < 58) << x << ", " << y;
      }
  EXPECT_GT(textPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, InitGraphDefaults,
                         testing::Values(DefaultsCase{"Vga", Adapter::Vga, pc::VgaDriver, 2, 15},
                                         DefaultsCase{"CgaHigh", Adapter::Cga, pc::CgaDriver, 4, 1},
                                         DefaultsCase{"CgaFourColours", Adapter::Cga, pc::CgaDriver, 0, 3},
                                         DefaultsCase{"Ibm8514", Adapter::Ibm8514, pc::Ibm8514Driver, 1, 255}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(InitGraph, GivenTwoColourModeWhenColour15SetThenItDrawsInColour1) {
  GraphicsPc testPc(Adapter::Cga);
  ASSERT_EQ(testPc.Start(pc::CgaDriver, 4), pc::GrOk);

  pc::SetColor(15);
  pc::Line(0, 0, 3, 0);
  pc::SetColor(0);
  pc::Line(3, 0, 3, 0);

  EXPECT_EQ(bgi_test::Picture(testPc.Graphics(), 0, 0, 4, 0), std::vector<std::string>{"111.."});
}

void WriteText(uint16_t segment, std::string_view text) {
  uint8_t* cells = pc::TextMemory(segment);
  for (size_t i = 0; i < text.size(); ++i) {
    cells[i * 2] = static_cast<uint8_t>(text[i]);
    cells[i * 2 + 1] = 0x1E;
  }
}

bool TextShown(uint16_t segment, std::string_view text) {
  const uint8_t* cells = pc::TextMemory(segment);
  for (size_t i = 0; i < text.size(); ++i)
    if (cells[i * 2] != static_cast<uint8_t>(text[i]) || cells[i * 2 + 1] != 0x1E) return false;
  return true;
}

struct ScreenCase {
  const char* Name;
  Adapter Display;
  int16_t Driver, Mode;
  uint8_t GraphicsBiosMode, TextBiosMode;
  uint16_t Segment;
};

class GraphicsScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(GraphicsScreen, GivenTextOnScreenWhenGraphicsStartDrawAndCloseThenTextModeAndTextComeBack) {
  const ScreenCase& c = GetParam();
  GraphicsPc testPc(c.Display);
  WriteText(c.Segment, "Choose a range");

  ASSERT_EQ(testPc.Start(c.Driver, c.Mode), pc::GrOk);
  EXPECT_TRUE(testPc.Graphics().OnShow());
  EXPECT_FALSE(testPc.Machine.Video.InTextMode());
  EXPECT_EQ(Call(Video, 0x0F00).AL(), c.GraphicsBiosMode);
  pc::FillEllipse(100, 100, 90, 90);
  pc::ClearDevice();
  pc::OutTextXY(0, 0, "Treble");

  pc::CloseGraph();

  EXPECT_FALSE(testPc.Graphics().IsOpen());
  EXPECT_TRUE(testPc.Machine.Video.InTextMode());
  EXPECT_EQ(Call(Video, 0x0F00).AL(), c.TextBiosMode);
  EXPECT_TRUE(TextShown(c.Segment, "Choose a range"));
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, GraphicsScreen,
    testing::Values(ScreenCase{"Vga", Adapter::Vga, pc::VgaDriver, 2, 0x12, 3, 0xB800},
                    ScreenCase{"Ega", Adapter::Ega, pc::EgaDriver, 1, 0x10, 3, 0xB800},
                    ScreenCase{"Cga", Adapter::Cga, pc::CgaDriver, 4, 0x06, 3, 0xB800},
                    // A Hercules card's graphics have no BIOS mode: the BIOS goes on reporting 7.
                    ScreenCase{"Hercules", Adapter::Herc, pc::HercMonoDriver, 0, 7, 7, 0xB000}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GraphicsScreen, GivenGraphicsOnWhenBiosSetsTextModeThenTextShowsAndDriverStaysOpen) {
  GraphicsPc testPc;
  ASSERT_EQ(testPc.Start(pc::VgaDriver, 1), pc::GrOk);

  Call(Video, 0x0003);

  EXPECT_FALSE(testPc.Graphics().OnShow());
  EXPECT_TRUE(testPc.Graphics().IsOpen());
  EXPECT_EQ(Call(Video, 0x0F00).AL(), 3);
  pc::Line(0, 0, 5, 0);
  EXPECT_EQ(testPc.Pixel(5, 0), 15);
  WriteText(0xB800, "Error loading");
  pc::CloseGraph();
  EXPECT_TRUE(TextShown(0xB800, "Error loading"));
}

TEST(GraphicsScreen, GivenGraphicsOnWhenInitGraphAgainThenCloseGraphStillFindsTheTextMode) {
  GraphicsPc testPc;
  Call(Video, 0x0007);
  ASSERT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrOk);

  ASSERT_EQ(testPc.Start(pc::VgaDriver, 0), pc::GrOk);
  pc::CloseGraph();

  EXPECT_EQ(Call(Video, 0x0F00).AL(), 7);
}

TEST(GraphicsScreen, GivenNoDriverOpenWhenDrawingThenNothingHappensButTheCode) {
  GraphicsPc testPc;

  pc::Line(0, 0, 10, 10);
  EXPECT_EQ(pc::GraphResult(), pc::GrNoInitGraph);
  pc::OutTextXY(0, 0, "x");
  pc::FillEllipse(5, 5, 2, 2);
  pc::CloseGraph();

  EXPECT_EQ(pc::GraphResult(), pc::GrNoInitGraph);
  EXPECT_EQ(pc::GetMaxX(), -1);
  EXPECT_TRUE(testPc.Machine.Video.InTextMode());
}

TEST(ModeNames, GivenNoDriverEverOpenWhenModeNameAskedThenEmptyAndNoInitGraph) {
  GraphicsPc testPc;

  EXPECT_EQ(pc::GetModeName(0), "");
  EXPECT_EQ(pc::GraphResult(), pc::GrNoInitGraph);
  EXPECT_EQ(pc::GetMaxMode(), -1);
  EXPECT_EQ(pc::GraphResult(), pc::GrNoInitGraph);
}

TEST(ModeNames, GivenDriverClosedAfterFailedModeWhenNamesAskedThenTheLastDriversModes) {
  GraphicsPc testPc(Adapter::Ega);
  ASSERT_EQ(testPc.Start(pc::EgaDriver, 0), pc::GrOk);
  ASSERT_EQ(testPc.Start(pc::EgaDriver, 5), pc::GrInvalidMode);
  pc::CloseGraph();

  EXPECT_EQ(pc::GetModeName(0), "640 x 200 EGA");
  EXPECT_EQ(pc::GetModeName(1), "640 x 350 EGA");
  EXPECT_EQ(pc::GetMaxMode(), 1);
  EXPECT_EQ(pc::GetModeName(2), "");
  EXPECT_EQ(pc::GraphResult(), pc::GrInvalidMode);
}

}  // namespace
