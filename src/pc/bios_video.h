#pragma once
#include <array>
#include <cstdint>

#include "pc/registers.h"

namespace pc {

enum class Adapter { Vga, Mcga, Ega, Ega64, EgaMono, Ibm8514, Herc, Att400, Cga, Pc3270, None };

constexpr uint16_t ColorTextSegment = 0xB800;
constexpr uint16_t MonoTextSegment = 0xB000;
constexpr uint8_t ColorTextMode = 3;
constexpr uint8_t MonoTextMode = 7;
constexpr int TextColumns = 80;
constexpr int TextRows = 25;
constexpr int TextPageBytes = 4096;  // 4000 bytes of cells, rounded up as the BIOS lays pages
constexpr uint8_t BlankAttribute = 0x07;  // light grey on black

bool IsMonochrome(Adapter adapter);

// BIOS video service (int 10h) over the text screen memory of modes 3 and 7.
class BiosVideo {
 public:
  static constexpr int Pages = 8;

  explicit BiosVideo(Adapter adapter);
  void Service(Registers& regs);
  void Reset();  // power-on state: text mode, blank screen, cursor at the top left

  // The BIOS mode on show: a graphics mode while the graphics library shows one.
  uint8_t Mode() const { return Graphics ? GraphicsMode : CurrentMode; }
  bool InTextMode() const { return !Graphics; }
  uint16_t TextSegment() const { return CurrentMode == MonoTextMode ? MonoTextSegment : ColorTextSegment; }
  uint8_t* Memory(uint16_t segment);
  // The cells of the page on show: 80 x 25, character then attribute.
  const uint8_t* VisiblePage() const;
  uint8_t ActivePage() const { return Page; }
  uint8_t CursorColumn() const { return Cursor[Page].Column; }
  uint8_t CursorRow() const { return Cursor[Page].Row; }
  uint8_t CursorStart() const { return ShapeStart; }
  uint8_t CursorEnd() const { return ShapeEnd; }
  // Bit 5 of the start line hides the cursor.
  bool CursorHidden() const { return (ShapeStart & 0x20) != 0; }
  // A graphics mode set by the graphics library: the text screen is not shown meanwhile, but its
  // mode, memory and cursors stay as they are. Any BIOS text mode set ends it.
  void EnterGraphicsMode(uint8_t mode) {
    GraphicsMode = mode;
    Graphics = true;
  }
  // Whether what a display could show changed since the last call: the mode, the page, a
  // cursor or the text memory. The memory is looked at only when it was handed out or written
  // by the BIOS since, so most calls compare a few bytes.
  bool TakeChange();

 private:
  struct Position {
    uint8_t Column = 0, Row = 0;
    bool operator==(const Position&) const = default;
  };
  struct Settings {
    uint8_t Mode = 0, GraphicsMode = 0, Page = 0, ShapeStart = 0, ShapeEnd = 0;
    bool Graphics = false;
    std::array<Position, Pages> Cursor{};
    bool operator==(const Settings&) const = default;
  };
  Settings Current() const {
    return {CurrentMode, GraphicsMode, Page, ShapeStart, ShapeEnd, Graphics, Cursor};
  }
  static bool OnScreen(const Position& position) {
    return position.Row < TextRows && position.Column < TextColumns;
  }
  void SetMode(uint8_t mode, bool clear = true);
  void Scroll(const Registers& regs, bool up);
  uint8_t* PageCells(uint8_t page);

  Adapter Display;
  uint8_t CurrentMode = ColorTextMode;  // the text mode, also under a graphics screen
  bool Graphics = false;
  uint8_t GraphicsMode = 0;
  uint8_t Page = 0;
  uint8_t ShapeStart = 6, ShapeEnd = 7;
  std::array<Position, Pages> Cursor{};
  std::array<uint8_t, Pages * TextPageBytes> ColorMemory{};
  std::array<uint8_t, TextPageBytes> MonoMemory{};
  // What TakeChange saw last.
  Settings SeenSettings{};
  bool MemoryTouched = true;
  std::array<uint8_t, Pages * TextPageBytes> SeenColorMemory{};
  std::array<uint8_t, TextPageBytes> SeenMonoMemory{};
};

}  // namespace pc
