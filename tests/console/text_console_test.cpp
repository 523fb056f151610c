/*
 * Drives the text console on a simulated PC and checks it from two sides: the console's own
 * answers, which count from 1 inside the current window, and the machine's cursor and video
 * memory, which cover the whole screen. The console calls take no machine argument, so the fixture
 * puts one in scope and resets the program state before a test body runs. Several tests fill the
 * screen with a known character and attribute first, so that a write outside the window shows.
 * Keyboard tests queue their keys before they read.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "pc/pc.h"
#include "practice/program_state.h"

namespace {

// No test writes a full stop or sets attribute 0x4E, so a cell that still holds both was left
// alone.
constexpr uint8_t BlankFill = '.';
constexpr uint8_t FillAttribute = 0x4E;

class TextConsole : public testing::Test {
 protected:
  // Machine and Scope exist before this body runs, so the reset happens with the machine in scope.
  explicit TextConsole(pc::MachineConfig config = {}) : Machine(std::move(config)), Scope(Machine) {
    ResetProgramState();
  }

  // A cell is its character byte followed by its attribute byte. Cell(3, 2) lies (1 * 80 + 2) * 2
  // = 164 bytes into the segment. Monochrome text needs segment 0xB000 instead of the default.
  uint8_t* Cell(int column, int row, uint16_t segment = 0xB800) {
    return Machine.Video.Memory(segment) + ((row - 1) * 80 + (column - 1)) * 2;
  }
  // Characters of one screen row, 1-based and absolute.
  std::string Text(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Cell(column + i, row)[0]);
    return text;
  }
  // Something to see under and around a window.
  void FillScreen() {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        Cell(column, row)[0] = BlankFill;
        Cell(column, row)[1] = FillAttribute;
      }
  }
  // A keystroke is a character code and a scan code; the character is 0 for an extended key.
  void Type(std::initializer_list<pc::Keystroke> keys) {
    for (pc::Keystroke key : keys) Machine.Keyboard.Push(key);
  }

  // Scope is built from Machine, so Machine has to be declared first.
  pc::Machine Machine;
  pc::MachineScope Scope;
};

// A corner word has the row in its high byte and the column in its low byte, both from 0: 0x184F
// is row 24, column 79, the last cell of the screen.
TEST_F(TextConsole, GivenFreshStartThenWholeScreenAttribute7AndColourMode) {
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0000, 0x184F}));
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(CurrentMode(), 3);
}

TEST_F(TextConsole, GivenWindowWhenGetWindowThenZeroBasedColumnLowRowHighAndCursorAtTopLeft) {
  SetWindow(3, 5, 40, 20);

  WindowCorners window = GetWindow();
  EXPECT_EQ(window.TopLeft, 0x0402);
  EXPECT_EQ(window.BottomRight, 0x1327);
  EXPECT_EQ(Machine.Video.CursorColumn(), 2);
  EXPECT_EQ(Machine.Video.CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

struct WindowCase {
  const char* Name;
  uint8_t X1, Y1, X2, Y2;
  bool Taken;
};

class SetWindowRectangle : public TextConsole, public testing::WithParamInterface<WindowCase> {};

TEST_P(SetWindowRectangle, GivenEarlierWindowWhenSetThenTakenOnlyInsideScreenAndOrdered) {
  const WindowCase& c = GetParam();
  SetWindow(3, 5, 40, 20);
  // Away from the top left, so a refused call that still sent the cursor home would be noticed.
  MoveCursor(4, 6);
  WindowCorners before = GetWindow();

  SetWindow(c.X1, c.Y1, c.X2, c.Y2);

  if (c.Taken) {
    // Word takes the high byte first, hence the row before the column.
    EXPECT_EQ(GetWindow(), (WindowCorners{pc::Registers::Word(c.Y1 - 1, c.X1 - 1),
                                          pc::Registers::Word(c.Y2 - 1, c.X2 - 1)}));
    EXPECT_EQ(Machine.Video.CursorColumn(), c.X1 - 1);
    EXPECT_EQ(Machine.Video.CursorRow(), c.Y1 - 1);
  } else {
    EXPECT_EQ(GetWindow(), before);
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(CursorRow(), 6);
  }
}

// Columns 1 to 80 and rows 1 to 25 are taken, while 0, 81 and 26 are not. Equal corners give a
// window of one cell, but a right or bottom edge one less than its opposite is refused.
INSTANTIATE_TEST_SUITE_P(
    TextConsole, SetWindowRectangle,
    testing::Values(WindowCase{.Name = "WholeScreen", .X1 = 1, .Y1 = 1, .X2 = 80, .Y2 = 25, .Taken = true},
                    WindowCase{.Name = "OneCell", .X1 = 80, .Y1 = 25, .X2 = 80, .Y2 = 25, .Taken = true},
                    WindowCase{.Name = "ColumnZero", .X1 = 0, .Y1 = 1, .X2 = 80, .Y2 = 25, .Taken = false},
                    WindowCase{.Name = "RowZero", .X1 = 1, .Y1 = 0, .X2 = 80, .Y2 = 25, .Taken = false},
                    WindowCase{.Name = "Column81", .X1 = 1, .Y1 = 1, .X2 = 81, .Y2 = 25, .Taken = false},
                    WindowCase{.Name = "Row26", .X1 = 1, .Y1 = 1, .X2 = 80, .Y2 = 26, .Taken = false},
                    WindowCase{.Name = "ColumnsSwapped", .X1 = 10, .Y1 = 5, .X2 = 9, .Y2 = 5, .Taken = false},
                    WindowCase{.Name = "RowsSwapped", .X1 = 5, .Y1 = 10, .X2 = 5, .Y2 = 9, .Taken = false}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.Name; });

TEST_F(TextConsole, GivenWindowWhenMoveCursorThenRelativeToItAndOutsideIgnored) {
  SetWindow(11, 6, 20, 10);

  // The window starts at column 11, row 6, so its cell 3,2 is screen cell 13,7, which the machine
  // counts from 0 as 12,6.
  MoveCursor(3, 2);
  EXPECT_EQ(Machine.Video.CursorColumn(), 12);
  EXPECT_EQ(Machine.Video.CursorRow(), 6);

  // The window is 10 columns by 5 rows, so 11 and 6 are the first values past its edges.
  for (auto [column, row] : {std::pair{11, 1}, {1, 6}, {0, 1}, {1, 0}}) {
    MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    EXPECT_EQ(CursorColumn(), 3) << column << "," << row;
    EXPECT_EQ(CursorRow(), 2) << column << "," << row;
  }
}

TEST_F(TextConsole, GivenWindowWhenClearedThenOnlyItsCellsBlankInAttributeAndCursorHome) {
  FillScreen();
  SetWindow(3, 2, 5, 3);
  SetTextAttribute(0x1E);
  MoveCursor(2, 2);

  ClearWindow();

  // Goes one cell beyond the window on each side, to catch clearing that runs over.
  for (int row = 1; row <= 4; ++row)
    for (int column = 2; column <= 6; ++column) {
      bool inside = column >= 3 && column <= 5 && row >= 2 && row <= 3;
      EXPECT_EQ(Cell(column, row)[0], inside ? ' ' : BlankFill) << column << "," << row;
      EXPECT_EQ(Cell(column, row)[1], inside ? 0x1E : FillAttribute) << column << "," << row;
    }
  EXPECT_EQ(Machine.Video.CursorColumn(), 2);
  EXPECT_EQ(Machine.Video.CursorRow(), 1);
}

TEST_F(TextConsole, GivenNarrowWindowWhenTextPassesRightEdgeThenGoesOnAtNextRowInAttribute) {
  FillScreen();
  SetWindow(10, 5, 14, 7);
  SetTextAttribute(0x2F);

  WriteText("abcdefg");

  // Columns 9 to 15 are the window and one cell on either side of it.
  EXPECT_EQ(Text(9, 5, 7), ".abcde.");
  EXPECT_EQ(Text(9, 6, 7), ".fg....");
  EXPECT_EQ(Cell(11, 6)[1], 0x2F);
  // Going on to the next row must not blank the rest of it.
  EXPECT_EQ(Cell(12, 6)[1], FillAttribute);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(TextConsole, GivenFullWindowWhenTextGoesBelowLastRowThenOnlyWindowScrollsUp) {
  FillScreen();
  SetWindow(10, 5, 14, 6);
  SetTextAttribute(0x30);

  // Ten characters fill both rows of five. The last one already scrolls the window, without
  // waiting for an eleventh: the second row moves up and a blank one in the current attribute
  // follows.
  WriteText("abcdefghij");
  EXPECT_EQ(Text(10, 5, 5), "fghij");
  EXPECT_EQ(Text(10, 6, 5), "     ");
  EXPECT_EQ(Cell(10, 6)[1], 0x30);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);

  // The line feed scrolls but keeps the cursor in column 2, which is where the l goes. Rows 4 and
  // 7 lie just outside the window.
  WriteText("k\nl");
  EXPECT_EQ(Text(9, 4, 7), ".......");
  EXPECT_EQ(Text(9, 5, 7), ".k    .");
  EXPECT_EQ(Text(9, 6, 7), ". l   .");
  EXPECT_EQ(Text(9, 7, 7), ".......");
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
}

struct ControlCase {
  const char* Name;
  const char* Text;
  const char* FirstRow;
  const char* SecondRow;
  uint8_t Column, Row;
};

class WriteControls : public TextConsole, public testing::WithParamInterface<ControlCase> {};

TEST_P(WriteControls, GivenWindowWhenControlCharacterWrittenThenItMovesTheCursorAndIsNotShown) {
  const ControlCase& c = GetParam();
  FillScreen();
  SetWindow(5, 3, 20, 10);

  WriteText(c.Text);

  EXPECT_EQ(Text(5, 3, 5), c.FirstRow);
  EXPECT_EQ(Text(5, 4, 5), c.SecondRow);
  EXPECT_EQ(CursorColumn(), c.Column);
  EXPECT_EQ(CursorRow(), c.Row);
}

// Backspace only moves the cursor, so in the fourth case the X replaces the b; at the left edge it
// stays put. A line feed alone keeps the column, which puts cd in columns 3 and 4 of the second
// row. The bell takes up no cell.
INSTANTIATE_TEST_SUITE_P(
    TextConsole, WriteControls,
    testing::Values(
        ControlCase{.Name = "CarriageReturn", .Text = "abc\rX", .FirstRow = "Xbc..", .SecondRow = ".....", .Column = 2, .Row = 1},
        ControlCase{.Name = "LineFeedKeepsColumn", .Text = "ab\ncd", .FirstRow = "ab...", .SecondRow = "..cd.", .Column = 5, .Row = 2},
        ControlCase{.Name = "LineEnd", .Text = "a\r\nb", .FirstRow = "a....", .SecondRow = "b....", .Column = 2, .Row = 2},
        ControlCase{.Name = "Backspace", .Text = "ab\bX", .FirstRow = "aX...", .SecondRow = ".....", .Column = 3, .Row = 1},
        ControlCase{.Name = "BackspaceAtLeftEdge", .Text = "\bX", .FirstRow = "X....", .SecondRow = ".....", .Column = 2, .Row = 1},
        ControlCase{.Name = "Bell", .Text = "a\ab", .FirstRow = "ab...", .SecondRow = ".....", .Column = 3, .Row = 1}),
    [](const testing::TestParamInfo<ControlCase>& info) { return info.param.Name; });

TEST_F(TextConsole, GivenOneCharacterWhenWrittenThenSameAsTextOfOne) {
  WriteText('\xDB');
  WriteText('!');
  EXPECT_EQ(Text(1, 1, 2), "\xDB!");
  EXPECT_EQ(CursorColumn(), 3);
}

enum class ColourCall { Foreground, Background };

struct ColourCase {
  const char* Name;
  uint8_t Before;
  ColourCall Call;
  uint8_t Colour;
  uint8_t After;
};

class TextColours : public TextConsole, public testing::WithParamInterface<ColourCase> {};

TEST_P(TextColours, GivenAttributeWhenColourSetThenOnlyItsBitsChange) {
  const ColourCase& c = GetParam();
  SetTextAttribute(c.Before);

  if (c.Call == ColourCall::Foreground) SetForeground(c.Colour);
  else SetBackground(c.Colour);

  EXPECT_EQ(TextAttribute(), c.After);
}

// The foreground is in bits 0 to 3, the background in bits 4 to 6 and blink in bit 7. Foreground
// 17 is 16 + 1, blink and colour 1, so 0x10 becomes 0x91. Background 9 counts as 1, so 0x0F
// becomes 0x1F.
INSTANTIATE_TEST_SUITE_P(
    TextConsole, TextColours,
    testing::Values(
        ColourCase{.Name = "ForegroundKeepsBackground", .Before = 0x17, .Call = ColourCall::Foreground, .Colour = 14, .After = 0x1E},
        ColourCase{.Name = "ForegroundAbove15Blinks", .Before = 0x10, .Call = ColourCall::Foreground, .Colour = 17, .After = 0x91},
        ColourCase{.Name = "ForegroundUpTo15StopsBlink", .Before = 0x9F, .Call = ColourCall::Foreground, .Colour = 4, .After = 0x14},
        ColourCase{.Name = "BackgroundModulo8", .Before = 0x0F, .Call = ColourCall::Background, .Colour = 9, .After = 0x1F},
        ColourCase{.Name = "BackgroundKeepsBlink", .Before = 0x8F, .Call = ColourCall::Background, .Colour = 7, .After = 0xFF}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.Name; });

TEST_F(TextConsole, GivenWindowAndColoursWhenTextModeSetThenScreenBlankWholeWindowAttribute7) {
  SetWindow(10, 5, 30, 15);
  SetTextAttribute(0x1F);
  WriteText("left over");

  SetTextMode(3);

  EXPECT_EQ(Text(10, 5, 9), "         ");
  EXPECT_EQ(Cell(10, 5)[1], 0x07);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0000, 0x184F}));
  EXPECT_EQ(TextAttribute(), 0x07);
  EXPECT_EQ(Machine.Video.CursorColumn(), 0);
  EXPECT_EQ(Machine.Video.CursorRow(), 0);
}

// A function, because the base fixture needs the finished configuration to build its machine.
pc::MachineConfig HerculesConfig() {
  pc::MachineConfig config;
  config.Display = pc::Adapter::Herc;
  return config;
}

class MonochromeConsole : public TextConsole {
 protected:
  MonochromeConsole() : TextConsole(HerculesConfig()) {}
};

// Asking for mode 3 on this adapter still gives mode 7, and the text must not turn up in the
// colour segment.
TEST_F(MonochromeConsole, GivenMonochromeAdapterWhenTextWrittenThenMode7AndMonochromeMemory) {
  EXPECT_EQ(CurrentMode(), 7);

  SetTextMode(3);
  WriteText("Bye");

  EXPECT_EQ(CurrentMode(), 7);
  EXPECT_EQ(Cell(1, 1, 0xB000)[0], 'B');
  EXPECT_EQ(Cell(3, 1, 0xB000)[0], 'e');
  EXPECT_EQ(Cell(1, 1, 0xB800)[0], ' ');
}

TEST_F(TextConsole, GivenPauseWhenCalledThenVirtualTimeMovesByItsMilliseconds) {
  for (uint16_t milliseconds : {25, 100}) {
    int64_t before = Machine.OwnClock.Now();
    Pause(milliseconds);
    // The clock counts microseconds: 25 milliseconds add 25000.
    EXPECT_EQ(Machine.OwnClock.Now() - before, milliseconds * 1000);
  }
}

TEST_F(TextConsole, GivenTypedLineWithBackspaceWhenReadThenEditedTextEchoedAndCursorOnNextRow) {
  WriteText("Value: ");
  // The keys are 1, 2, Backspace, 3 and Enter, so the 3 takes the place of the 2 in the result and
  // on the screen.
  Type({{'1', 2}, {'2', 3}, {8, 14}, {'3', 4}, {13, 28}});

  EXPECT_EQ(ReadLine(60), "13");

  EXPECT_EQ(Text(1, 1, 10), "Value: 13 ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(TextConsole, GivenLineLongerThanMaximumWhenReadThenCutAndOnlyThatShown) {
  // The d and the e are neither kept nor echoed, yet Enter still ends the line.
  Type({{'a', 30}, {'b', 48}, {'c', 46}, {'d', 32}, {'e', 18}, {13, 28}});

  EXPECT_EQ(ReadLine(3), "abc");
  EXPECT_EQ(Text(1, 1, 5), "abc  ");
}

// An extended key is read as 0 and then its scan code. Both have to be dropped, or the 72 would
// enter the line as 'H'.
TEST_F(TextConsole, GivenExtendedKeysAndBackspaceOnEmptyLineWhenReadThenNeitherEntersTheLine) {
  // F1's scan code 59 is also the code of ';'.
  Type({{8, 14}, {'a', 30}, {0, 59}, {0, 72}, {13, 28}});

  EXPECT_EQ(ReadLine(60), "a");
  EXPECT_EQ(Text(1, 1, 3), "a  ");
}

// One extended key answers two reads, and its scan code must come out before the x queued behind
// it.
TEST_F(TextConsole, GivenExtendedKeyWhenReadCharThenZeroThenScanCodeStillWaiting) {
  EXPECT_FALSE(KeyWaiting());
  Type({{0, 59}, {'x', 45}});

  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadChar(), 59);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadChar(), 'x');
  EXPECT_FALSE(KeyWaiting());
}

}  // namespace
