/*
 * Gives a program a windowed text screen and keyboard input on top of the PC's BIOS interrupts.
 * Window, attribute and mode are kept here as shared state, while the cursor stays with the BIOS
 * and is read back whenever it is needed. Text goes straight into video memory, and only
 * scrolling, clearing and cursor moves go through the video interrupt. Callers count columns and
 * rows from 1 within the window; inside, positions count from 0 over the whole screen.
 * ResetTextConsole or SetTextMode should run first, since the cached mode decides which video
 * memory is written.
 */
#include "console/text_console.h"

#include "pc/pc.h"

namespace {

constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t SystemInterrupt = 0x15;
constexpr uint8_t KeyboardInterrupt = 0x16;

constexpr uint8_t VideoSetMode = 0x00;
constexpr uint8_t VideoSetCursor = 0x02;
constexpr uint8_t VideoGetCursor = 0x03;
constexpr uint8_t VideoScrollUp = 0x06;
constexpr uint8_t VideoState = 0x0F;
constexpr uint8_t KeyRead = 0x00;
constexpr uint8_t KeyPeek = 0x01;
constexpr uint8_t SystemWait = 0x86;

constexpr uint16_t ColorSegment = 0xB800;
constexpr uint16_t MonoSegment = 0xB000;
constexpr int PageBytes = 0x1000;  // the BIOS lays 80x25 pages 4 KB apart

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char Backspace = '\b';
constexpr char Bell = '\a';
constexpr uint8_t EnterKey = 13;
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t BlinkBit = 0x80;

// Corners pack the row in the high byte and the column in the low byte, the layout the BIOS takes
// in CX and DX, so ScrollWindow can pass them on unchanged.
constexpr WindowCorners WholeScreen{0, pc::Registers::Word(ScreenRows - 1, ScreenColumns - 1)};

WindowCorners ConsoleWindow = WholeScreen;
uint8_t ConsoleAttribute = NormalAttribute;
uint8_t ConsoleMode = ColorTextMode;
// The scan code of an extended key whose character 0 ReadChar has already given.
uint8_t PendingScanCode = 0;

uint8_t Low(uint16_t word) { return pc::Registers::Low(word); }
uint8_t High(uint16_t word) { return pc::Registers::High(word); }

struct BiosCursor {
  uint8_t Page = 0, Column = 0, Row = 0;  // zero-based, whole screen
};

// The BIOS keeps a cursor for each page, so the page on show is asked for first and its number
// goes into the second call.
BiosCursor ReadBiosCursor() {
  pc::Registers regs;
  regs.SetAH(VideoState);
  pc::Intr(VideoInterrupt, regs);
  BiosCursor cursor;
  cursor.Page = regs.BH();
  regs = {};
  regs.SetAH(VideoGetCursor);
  regs.SetBH(cursor.Page);
  pc::Intr(VideoInterrupt, regs);
  cursor.Column = regs.DL();
  cursor.Row = regs.DH();
  return cursor;
}

void PlaceBiosCursor(const BiosCursor& cursor) {
  pc::Registers regs;
  regs.SetAH(VideoSetCursor);
  regs.SetBH(cursor.Page);
  regs.DX = pc::Registers::Word(cursor.Row, cursor.Column);
  pc::Intr(VideoInterrupt, regs);
}

// Rows that open up are blanked in the current attribute. To the BIOS, a count of 0 means blank
// the whole window, which ClearWindow relies on.
void ScrollWindow(uint8_t lines) {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(VideoScrollUp, lines);
  regs.SetBH(ConsoleAttribute);
  regs.CX = ConsoleWindow.TopLeft;
  regs.DX = ConsoleWindow.BottomRight;
  pc::Intr(VideoInterrupt, regs);
}

uint8_t ModeOnShow() {
  pc::Registers regs;
  regs.SetAH(VideoState);
  pc::Intr(VideoInterrupt, regs);
  return regs.AL();
}

uint8_t* PageMemory(uint8_t page) {
  uint8_t* memory = pc::TextMemory(ConsoleMode == MonoTextMode ? MonoSegment : ColorSegment);
  return ConsoleMode == MonoTextMode ? memory : memory + page * PageBytes;
}

}  // namespace

// Adopts the mode already on show instead of setting one, so the screen's contents and cursor stay
// as they were.
void ResetTextConsole() {
  ConsoleWindow = WholeScreen;
  ConsoleAttribute = NormalAttribute;
  ConsoleMode = ModeOnShow();
  PendingScanCode = 0;
}

void SetTextMode(uint8_t mode) {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(VideoSetMode, mode);
  pc::Intr(VideoInterrupt, regs);
  // A monochrome adapter answers a request for mode 3 with mode 7.
  ConsoleMode = ModeOnShow();
  ConsoleWindow = WholeScreen;
  ConsoleAttribute = NormalAttribute;
}

uint8_t CurrentMode() { return ConsoleMode; }

// Corners are inclusive. A window that is reversed or off the screen is ignored, leaving the old
// window and cursor in place.
void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || x1 > x2 || x2 > ScreenColumns || y1 < 1 || y1 > y2 || y2 > ScreenRows) return;
  ConsoleWindow.TopLeft = pc::Registers::Word(y1 - 1, x1 - 1);
  ConsoleWindow.BottomRight = pc::Registers::Word(y2 - 1, x2 - 1);
  // Must follow both corner assignments, because MoveCursor works from the stored window.
  MoveCursor(1, 1);
}

WindowCorners GetWindow() { return ConsoleWindow; }

void ClearWindow() {
  ScrollWindow(0);
  MoveCursor(1, 1);
}

void MoveCursor(uint8_t column, uint8_t row) {
  int left = Low(ConsoleWindow.TopLeft), top = High(ConsoleWindow.TopLeft);
  // Worked out in int so that a large column cannot wrap past the check below. With the window's
  // left at 9, column 5 gives 9 + 5 - 1 = 13.
  int x = left + column - 1, y = top + row - 1;
  if (column < 1 || row < 1 || x > Low(ConsoleWindow.BottomRight) || y > High(ConsoleWindow.BottomRight))
    return;
  BiosCursor cursor = ReadBiosCursor();
  cursor.Column = static_cast<uint8_t>(x);
  cursor.Row = static_cast<uint8_t>(y);
  PlaceBiosCursor(cursor);
}

uint8_t CursorColumn() { return static_cast<uint8_t>(ReadBiosCursor().Column - Low(ConsoleWindow.TopLeft) + 1); }

uint8_t CursorRow() { return static_cast<uint8_t>(ReadBiosCursor().Row - High(ConsoleWindow.TopLeft) + 1); }

void SetForeground(uint8_t colour) {
  // Colours above 15 are the blinking versions of colour mod 16.
  ConsoleAttribute = static_cast<uint8_t>((ConsoleAttribute & 0x70) | (colour & 0x0F) | (colour > 15 ? BlinkBit : 0));
}

void SetBackground(uint8_t colour) {
  // The mask 0x8F keeps blink and foreground. Only three bits of colour fit, so 9 gives the same
  // background as 1.
  ConsoleAttribute = static_cast<uint8_t>((ConsoleAttribute & 0x8F) | ((colour & 0x07) << 4));
}

uint8_t TextAttribute() { return ConsoleAttribute; }

void SetTextAttribute(uint8_t attribute) { ConsoleAttribute = attribute; }

// The cursor is read once, tracked in locals and placed once at the end. A line feed keeps the
// column, so a new line at the left edge takes "\r\n".
void WriteText(std::string_view text) {
  BiosCursor cursor = ReadBiosCursor();
  uint8_t* cells = PageMemory(cursor.Page);
  int left = Low(ConsoleWindow.TopLeft);
  int right = Low(ConsoleWindow.BottomRight), bottom = High(ConsoleWindow.BottomRight);
  int column = cursor.Column, row = cursor.Row;
  for (char character : text) {
    bool newLine = false;
    switch (character) {
      case CarriageReturn:
        column = left;
        break;
      case LineFeed:
        newLine = true;
        break;
      case Backspace:
        if (column > left) --column;
        break;
      case Bell:
        break;  // this PC has no speaker to sound
      default: {
        // A cursor placed off the screen writes nothing, but still moves on.
        if (row < ScreenRows && column < ScreenColumns) {
          uint8_t* cell = cells + (row * ScreenColumns + column) * 2;
          cell[0] = static_cast<uint8_t>(character);
          cell[1] = ConsoleAttribute;
        }
        // Wrapping happens as soon as the last column is filled, so a character in the bottom
        // right corner scrolls the window at once.
        if (++column > right) {
          column = left;
          newLine = true;
        }
      }
    }
    if (newLine && ++row > bottom) {
      ScrollWindow(1);
      row = bottom;
    }
  }
  cursor.Column = static_cast<uint8_t>(column);
  cursor.Row = static_cast<uint8_t>(row);
  PlaceBiosCursor(cursor);
}

void WriteText(char character) { WriteText(std::string_view(&character, 1)); }

void Pause(uint16_t milliseconds) {
  // The BIOS wait takes microseconds split over CX and DX: 1000 ms is 1,000,000, or 0x000F and
  // 0x4240. The longest pause, 65,535,000, still fits 32 bits.
  uint32_t micros = milliseconds * 1000u;
  pc::Registers regs;
  regs.SetAH(SystemWait);
  regs.CX = static_cast<uint16_t>(micros >> 16);
  regs.DX = static_cast<uint16_t>(micros);
  pc::Intr(SystemInterrupt, regs);
}

std::string ReadLine(uint8_t maxLength) {
  std::string line;
  for (;;) {
    uint8_t character = ReadChar();
    if (character == 0) {
      // Takes the scan code that follows the 0; left pending, it would be read next as a typed
      // character.
      ReadChar();  // an extended key has no place in a line
    } else if (character == EnterKey) {
      WriteText("\r\n");
      return line;
    } else if (character == BackspaceKey) {
      if (!line.empty()) {
        line.pop_back();
        WriteText("\b \b");
      }
    } else if (character >= ' ' && line.size() < maxLength) {
      // Other control keys, and keys past the maximum, are refused, so the screen shows what
      // the caller gets.
      line.push_back(static_cast<char>(character));
      WriteText(static_cast<char>(character));
    }
  }
}

// The second half of an extended key counts as waiting, though the BIOS has already given that key
// up. Peeking leaves a key in the BIOS queue.
bool KeyWaiting() {
  if (PendingScanCode != 0) return true;
  pc::Registers regs;
  regs.SetAH(KeyPeek);
  pc::Intr(KeyboardInterrupt, regs);
  return !regs.Zero();
}

// Waits for a key if none is queued. An extended key takes two calls: F1 gives 0, then its scan
// code 0x3B.
uint8_t ReadChar() {
  if (PendingScanCode != 0) {
    uint8_t scanCode = PendingScanCode;
    PendingScanCode = 0;
    return scanCode;
  }
  pc::Registers regs;
  regs.SetAH(KeyRead);
  pc::Intr(KeyboardInterrupt, regs);
  if (regs.AL() == 0) PendingScanCode = regs.AH();
  return regs.AL();
}
