#include "pc/bios_video.h"

#include <algorithm>

namespace pc {

namespace {
constexpr uint8_t FnSetMode = 0x00;
constexpr uint8_t FnSetCursorShape = 0x01;
constexpr uint8_t FnSetCursorPosition = 0x02;
constexpr uint8_t FnGetCursor = 0x03;
constexpr uint8_t FnSelectPage = 0x05;
constexpr uint8_t FnScrollUp = 0x06;
constexpr uint8_t FnScrollDown = 0x07;
constexpr uint8_t FnReadCell = 0x08;
constexpr uint8_t FnWriteCell = 0x09;
constexpr uint8_t FnWriteCharacter = 0x0A;
constexpr uint8_t FnTeletype = 0x0E;
constexpr uint8_t FnVideoState = 0x0F;

// Cursor scan lines the BIOS sets with each mode: an 8-line colour cell, a 14-line mono cell.
constexpr uint8_t ColorCursorStart = 6, ColorCursorEnd = 7;
constexpr uint8_t MonoCursorStart = 11, MonoCursorEnd = 12;
}  // namespace

bool IsMonochrome(Adapter adapter) { return adapter == Adapter::Herc || adapter == Adapter::EgaMono; }

BiosVideo::BiosVideo(Adapter adapter) : Display(adapter) {
  Reset();
  // The screen at power-on is no change of the program's.
  TakeChange();
}

void BiosVideo::Reset() { SetMode(IsMonochrome(Display) ? MonoTextMode : ColorTextMode); }

uint8_t* BiosVideo::Memory(uint16_t segment) {
  MemoryTouched = true;
  if (segment == ColorTextSegment) return ColorMemory.data();
  if (segment == MonoTextSegment) return MonoMemory.data();
  return nullptr;
}

uint8_t* BiosVideo::PageCells(uint8_t page) {
  if (CurrentMode == MonoTextMode) return MonoMemory.data();
  return ColorMemory.data() + (page % Pages) * TextPageBytes;
}

const uint8_t* BiosVideo::VisiblePage() const {
  return const_cast<BiosVideo*>(this)->PageCells(Page);
}

void BiosVideo::SetMode(uint8_t mode, bool clear) {
  // A monochrome adapter has only mode 7; a colour one shows mode 3 for any other text mode.
  if (IsMonochrome(Display)) mode = MonoTextMode;
  else if (mode != MonoTextMode || Display == Adapter::Cga) mode = ColorTextMode;
  CurrentMode = mode;
  Graphics = false;
  Page = 0;
  Cursor = {};
  auto fill = [](uint8_t* cells, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = BlankAttribute;
    }
  };
  if (clear) {
    fill(ColorMemory.data(), ColorMemory.size());
    fill(MonoMemory.data(), MonoMemory.size());
  }
  bool mono = mode == MonoTextMode;
  ShapeStart = mono ? MonoCursorStart : ColorCursorStart;
  ShapeEnd = mono ? MonoCursorEnd : ColorCursorEnd;
}

void BiosVideo::Scroll(const Registers& regs, bool up) {
  int top = regs.CH(), left = regs.CL();
  int bottom = std::min<int>(regs.DH(), TextRows - 1), right = std::min<int>(regs.DL(), TextColumns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int lines = regs.AL();
  if (lines == 0 || lines > height) lines = height;  // 0 blanks the whole window
  uint8_t* cells = PageCells(Page);
  auto cell = [&](int row, int column) { return cells + (row * TextColumns + column) * 2; };
  for (int i = 0; i < height; ++i) {
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    bool blank = up ? from > bottom : from < top;
    for (int column = left; column <= right; ++column) {
      uint8_t* target = cell(row, column);
      if (blank) {
        target[0] = ' ';
        target[1] = regs.BH();
      } else {
        const uint8_t* source = cell(from, column);
        target[0] = source[0];
        target[1] = source[1];
      }
    }
  }
}

bool BiosVideo::TakeChange() {
  bool changed = false;
  if (Settings now = Current(); !(now == SeenSettings)) {
    SeenSettings = now;
    changed = true;
  }
  if (MemoryTouched) {
    MemoryTouched = false;
    if (ColorMemory != SeenColorMemory || MonoMemory != SeenMonoMemory) {
      SeenColorMemory = ColorMemory;
      SeenMonoMemory = MonoMemory;
      changed = true;
    }
  }
  return changed;
}

void BiosVideo::Service(Registers& regs) {
  if (regs.AH() != FnGetCursor && regs.AH() != FnReadCell && regs.AH() != FnVideoState) MemoryTouched = true;
  switch (regs.AH()) {
    case FnSetMode: {
      // Bit 7 of the mode number keeps the screen memory as it is.
      uint8_t mode = regs.AL() & 0x7F;
      if (mode <= ColorTextMode || mode == MonoTextMode) SetMode(mode, (regs.AL() & 0x80) == 0);
      break;
    }
    case FnSetCursorShape:
      ShapeStart = regs.CH();
      ShapeEnd = regs.CL();
      break;
    case FnSetCursorPosition:
      Cursor[regs.BH() % Pages] = {regs.DL(), regs.DH()};
      break;
    case FnGetCursor: {
      const Position& position = Cursor[regs.BH() % Pages];
      regs.CX = Registers::Word(ShapeStart, ShapeEnd);
      regs.DX = Registers::Word(position.Row, position.Column);
      break;
    }
    case FnSelectPage:
      if (CurrentMode == ColorTextMode) Page = regs.AL() % Pages;
      break;
    case FnScrollUp:
    case FnScrollDown:
      Scroll(regs, regs.AH() == FnScrollUp);
      break;
    case FnReadCell: {
      const Position& position = Cursor[regs.BH() % Pages];
      if (!OnScreen(position)) {
        regs.AX = 0;  // a cursor off the screen has no cell under it
        break;
      }
      const uint8_t* cell = PageCells(regs.BH()) + (position.Row * TextColumns + position.Column) * 2;
      regs.AX = Registers::Word(cell[1], cell[0]);
      break;
    }
    case FnWriteCell:
    case FnWriteCharacter: {
      const Position& position = Cursor[regs.BH() % Pages];
      uint8_t* cells = PageCells(regs.BH());
      int at = position.Row * TextColumns + position.Column;
      for (int i = 0; i < regs.CX && at + i < TextColumns * TextRows; ++i) {
        cells[(at + i) * 2] = regs.AL();
        if (regs.AH() == FnWriteCell) cells[(at + i) * 2 + 1] = regs.BL();
      }
      break;
    }
    case FnTeletype: {
      Position& position = Cursor[Page];
      uint8_t* cells = PageCells(Page);
      bool lineFeed = false;
      switch (regs.AL()) {
        case '\r': position.Column = 0; break;
        case '\n': lineFeed = true; break;
        case '\b': if (position.Column > 0) --position.Column; break;
        case '\a': break;
        default:
          // A cursor put below the screen (the usual way to hide it) writes nowhere visible.
          if (OnScreen(position)) cells[(position.Row * TextColumns + position.Column) * 2] = regs.AL();
          if (++position.Column >= TextColumns) {
            position.Column = 0;
            lineFeed = true;
          }
      }
      // The BIOS scrolls only for a line feed on the bottom row; below it the cursor moves on.
      if (lineFeed && position.Row == TextRows - 1) {
        int column = std::min<int>(position.Column, TextColumns - 1);
        Registers scroll;
        scroll.AX = Registers::Word(FnScrollUp, 1);
        scroll.BX = Registers::Word(cells[((TextRows - 1) * TextColumns + column) * 2 + 1], 0);
        scroll.DX = Registers::Word(TextRows - 1, TextColumns - 1);
        Scroll(scroll, true);
      } else if (lineFeed) {
        ++position.Row;
      }
      break;
    }
    case FnVideoState:
      regs.AX = Registers::Word(TextColumns, Mode());
      regs.SetBH(Page);
      break;
    default:
      break;
  }
}

}  // namespace pc
