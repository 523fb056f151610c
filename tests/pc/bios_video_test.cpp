#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using pc_test::Call;

constexpr uint8_t Video = 0x10;

struct Cell {
  uint8_t Character, Attribute;
  bool operator==(const Cell&) const = default;
};

Cell CellAt(uint16_t segment, int row, int column) {
  const uint8_t* cell = pc::TextMemory(segment) + (row * pc::TextColumns + column) * 2;
  return {cell[0], cell[1]};
}

bool ScreenIsBlank(uint16_t segment) {
  for (int row = 0; row < pc::TextRows; ++row)
    for (int column = 0; column < pc::TextColumns; ++column)
      if (CellAt(segment, row, column) != Cell{' ', 0x07}) return false;
  return true;
}

void SetCursor(uint8_t page, uint8_t row, uint8_t column) {
  pc::Registers regs;
  regs.BX = pc::Registers::Word(page, 0);
  regs.DX = pc::Registers::Word(row, column);
  Call(Video, 0x0200, regs);
}

pc::Registers GetCursor(uint8_t page) {
  pc::Registers regs;
  regs.BX = pc::Registers::Word(page, 0);
  return Call(Video, 0x0300, regs);
}

void Teletype(const std::string& text) {
  for (char c : text) Call(Video, pc::Registers::Word(0x0E, static_cast<uint8_t>(c)));
}

struct AdapterCase {
  const char* Name;
  pc::Adapter Display;
  uint8_t RequestedMode = 0;
  uint8_t Mode;
  uint16_t Segment;
  uint16_t CursorShape;
};

auto AdapterName(const testing::TestParamInfo<AdapterCase>& info) { return std::string(info.param.Name); }

class BiosVideoPowerOn : public testing::TestWithParam<AdapterCase> {};

TEST_P(BiosVideoPowerOn, GivenFreshMachineThenBlankScreenInTheAdaptersTextMode) {
  const AdapterCase& c = GetParam();
  pc::Machine machine({.Display = c.Display});
  pc::MachineScope scope(machine);

  pc::Registers state = Call(Video, 0x0F00);
  EXPECT_EQ(state.AL(), c.Mode);
  EXPECT_EQ(state.AH(), 80);
  EXPECT_EQ(state.BH(), 0);
  EXPECT_TRUE(ScreenIsBlank(c.Segment));
  pc::Registers cursor = GetCursor(0);
  EXPECT_EQ(cursor.DX, 0x0000);
  EXPECT_EQ(cursor.CX, c.CursorShape);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, BiosVideoPowerOn,
    testing::Values(
        AdapterCase{.Name = "Vga", .Display = pc::Adapter::Vga, .Mode = 3, .Segment = 0xB800, .CursorShape = 0x0607},
        AdapterCase{.Name = "Cga", .Display = pc::Adapter::Cga, .Mode = 3, .Segment = 0xB800, .CursorShape = 0x0607},
        AdapterCase{.Name = "Herc", .Display = pc::Adapter::Herc, .Mode = 7, .Segment = 0xB000, .CursorShape = 0x0B0C},
        AdapterCase{.Name = "EgaMono", .Display = pc::Adapter::EgaMono, .Mode = 7, .Segment = 0xB000,
                    .CursorShape = 0x0B0C}),
    AdapterName);

class BiosVideoModeSet : public testing::TestWithParam<AdapterCase> {};

TEST_P(BiosVideoModeSet, GivenScribbledScreenWhenModeSetThenBlankInResultingModeWithCursorHome) {
  const AdapterCase& c = GetParam();
  pc::Machine machine({.Display = c.Display});
  pc::MachineScope scope(machine);
  for (uint16_t segment : {0xB800, 0xB000}) {
    uint8_t* memory = pc::TextMemory(segment);
    for (int i = 0; i < pc::TextColumns * pc::TextRows * 2; ++i) memory[i] = 0x4E;
  }
  SetCursor(0, 12, 40);
  Call(Video, 0x0100, {.CX = 0x2000});

  Call(Video, c.RequestedMode);

  pc::Registers state = Call(Video, 0x0F00);
  EXPECT_EQ(state.AL(), c.Mode);
  EXPECT_EQ(machine.Video.TextSegment(), c.Segment);
  EXPECT_TRUE(ScreenIsBlank(c.Segment));
  EXPECT_EQ(GetCursor(0).DX, 0x0000);
  EXPECT_EQ(GetCursor(0).CX, c.CursorShape);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BiosVideoModeSet,
    testing::Values(
        AdapterCase{.Name = "VgaMode3", .Display = pc::Adapter::Vga, .RequestedMode = 3, .Mode = 3,
                    .Segment = 0xB800, .CursorShape = 0x0607},
        AdapterCase{.Name = "VgaMode7", .Display = pc::Adapter::Vga, .RequestedMode = 7, .Mode = 7,
                    .Segment = 0xB000, .CursorShape = 0x0B0C},
        AdapterCase{.Name = "CgaMode7", .Display = pc::Adapter::Cga, .RequestedMode = 7, .Mode = 3,
                    .Segment = 0xB800, .CursorShape = 0x0607},
        AdapterCase{.Name = "HercMode3", .Display = pc::Adapter::Herc, .RequestedMode = 3, .Mode = 7,
                    .Segment = 0xB000, .CursorShape = 0x0B0C},
        AdapterCase{.Name = "EgaMonoMode3", .Display = pc::Adapter::EgaMono, .RequestedMode = 3,
                    .Mode = 7, .Segment = 0xB000, .CursorShape = 0x0B0C}),
    AdapterName);

TEST(BiosVideo, GivenTwoPagesWhenCursorsSetThenEachPageKeepsItsOwn) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  SetCursor(0, 10, 5);
  SetCursor(1, 3, 20);

  EXPECT_EQ(GetCursor(0).DX, 0x0A05);
  EXPECT_EQ(GetCursor(1).DX, 0x0314);
  EXPECT_EQ(GetCursor(2).DX, 0x0000);
}

TEST(BiosVideo, GivenShapeSetWhenCursorReadThenSameShapeOnEveryPage) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  Call(Video, 0x0100, {.CX = 0x2000});  // start line bit 5: the cursor is hidden

  EXPECT_EQ(GetCursor(0).CX, 0x2000);
  EXPECT_EQ(GetCursor(3).CX, 0x2000);
  EXPECT_TRUE(machine.Video.CursorHidden());
}

struct KeepCase {
  const char* Name;
  uint8_t StartMode, Request, Mode;
  uint16_t Segment;
};

class BiosVideoModeKeepingScreen : public testing::TestWithParam<KeepCase> {};

TEST_P(BiosVideoModeKeepingScreen, GivenModeNumberWithBit7WhenSetThenModeChangesAndScreenKept) {
  const KeepCase& c = GetParam();
  pc::Machine machine;
  pc::MachineScope scope(machine);
  Call(Video, c.StartMode);
  pc::TextMemory(c.Segment)[0] = 'K';

  Call(Video, c.Request);

  EXPECT_EQ(Call(Video, 0x0F00).AL(), c.Mode);
  EXPECT_EQ(CellAt(c.Segment, 0, 0).Character, 'K');
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BiosVideoModeKeepingScreen,
    testing::Values(KeepCase{.Name = "ToColour", .StartMode = 7, .Request = 0x83, .Mode = 3, .Segment = 0xB800},
                    KeepCase{.Name = "ToMono", .StartMode = 3, .Request = 0x87, .Mode = 7, .Segment = 0xB000}),
    [](const testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.Name); });

TEST(BiosVideo, GivenSecondPageSelectedWhenVideoStateReadThenPageReported) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  Call(Video, 0x0501);

  EXPECT_EQ(Call(Video, 0x0F00).BH(), 1);
}

// Scrolling a window of rows 5 to 10, columns 10 to 20, over a screen whose rows are lettered
// A, B, C, ... (row 5 is F).
struct ScrollCase {
  const char* Name;
  uint16_t AX;
  std::string RowsAfter;  // letters of rows 5..10 inside the window; blank for a cleared line
};

class BiosVideoScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(BiosVideoScroll, GivenLetteredRowsWhenWindowScrolledThenOnlyWindowChanges) {
  const ScrollCase& c = GetParam();
  pc::Machine machine;
  pc::MachineScope scope(machine);
  uint8_t* memory = pc::TextMemory(0xB800);
  for (int row = 0; row < pc::TextRows; ++row)
    for (int column = 0; column < pc::TextColumns; ++column) {
      memory[(row * pc::TextColumns + column) * 2] = static_cast<uint8_t>('A' + row);
      memory[(row * pc::TextColumns + column) * 2 + 1] = 0x07;
    }

  Call(Video, c.AX, {.BX = 0x1F00, .CX = 0x050A, .DX = 0x0A14});

  for (int row = 5; row <= 10; ++row) {
    char letter = c.RowsAfter[row - 5];
    Cell inside = letter == ' ' ? Cell{' ', 0x1F} : Cell{static_cast<uint8_t>(letter), 0x07};
    EXPECT_EQ(CellAt(0xB800, row, 10), inside) << "row " << row;
    EXPECT_EQ(CellAt(0xB800, row, 20), inside) << "row " << row;
    EXPECT_EQ(CellAt(0xB800, row, 9), (Cell{static_cast<uint8_t>('A' + row), 0x07}));
    EXPECT_EQ(CellAt(0xB800, row, 21), (Cell{static_cast<uint8_t>('A' + row), 0x07}));
  }
  EXPECT_EQ(CellAt(0xB800, 4, 15).Character, 'E');
  EXPECT_EQ(CellAt(0xB800, 11, 15).Character, 'L');
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BiosVideoScroll,
    testing::Values(ScrollCase{.Name = "UpTwo", .AX = 0x0602, .RowsAfter = "HIJK  "},
                    ScrollCase{.Name = "DownTwo", .AX = 0x0702, .RowsAfter = "  FGHI"},
                    ScrollCase{.Name = "UpZeroClears", .AX = 0x0600, .RowsAfter = "      "},
                    ScrollCase{.Name = "DownZeroClears", .AX = 0x0700, .RowsAfter = "      "},
                    ScrollCase{.Name = "UpMoreThanHeightClears", .AX = 0x0609, .RowsAfter = "      "},
                    ScrollCase{.Name = "UpWholeHeightClears", .AX = 0x0606, .RowsAfter = "      "}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.Name); });

TEST(BiosVideo, GivenTextWhenWholeScreenClearedThroughScrollThenBlankInGivenAttribute) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  Teletype("Hello");

  Call(Video, 0x0600, {.BX = 0x1700, .CX = 0x0000, .DX = 0x184F});

  for (int row = 0; row < pc::TextRows; ++row)
    for (int column = 0; column < pc::TextColumns; ++column)
      ASSERT_EQ(CellAt(0xB800, row, column), (Cell{' ', 0x17})) << row << "," << column;
}

TEST(BiosVideo, GivenBottomRowWhenLineFedThenScreenScrollsUp) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  SetCursor(0, 23, 0);
  Teletype("top\r\nlast");

  Teletype("\r\n");

  EXPECT_EQ(CellAt(0xB800, 22, 0).Character, 't');
  EXPECT_EQ(CellAt(0xB800, 23, 0).Character, 'l');
  EXPECT_EQ(CellAt(0xB800, 24, 0).Character, ' ');
  EXPECT_EQ(GetCursor(0).DX, 0x1800);
}

TEST(BiosVideo, GivenCursorHiddenBelowScreenWhenTeletypeThenScreenUntouchedAndNoScroll) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  Teletype("keep");
  SetCursor(0, 25, 0);

  Teletype("x\r\n");

  EXPECT_EQ(CellAt(0xB800, 0, 0).Character, 'k');
  EXPECT_EQ(CellAt(0xB800, 0, 3).Character, 'p');
  EXPECT_TRUE(CellAt(0xB800, 24, 0) == (Cell{' ', 0x07}));
  EXPECT_EQ(GetCursor(0).DX, 0x1A00);
}

TEST(BiosVideo, GivenLastPageCursorFarBelowScreenWhenCellReadAndWrittenThenNothingThere) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  Call(Video, 0x0507);
  SetCursor(7, 200, 79);

  pc::Registers read = Call(Video, 0x0800, {.BX = 0x0700});
  Teletype("y");

  EXPECT_EQ(read.AX, 0);
  EXPECT_EQ(GetCursor(7).DX, 0xC900);
  EXPECT_EQ(Call(Video, 0x0800, {.BX = 0x0700}).AX, 0);
}

}  // namespace
