#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bgi/graphics_library.h"
#include "pc/bios_video.h"

namespace host {

enum class CursorLook { Hidden, Block, Underline };

// The cursor's look from its scan lines: hidden by bit 5 of the start line or by a start below
// the end; an underline when it starts in the bottom quarter of the cell (8 lines, 14 in mode 7),
// else a block.
CursorLook CursorLookOf(uint8_t start, uint8_t end, bool monochrome);

// The SGR sequence that sets a text attribute: 16 colours, or mode 7's intensity and underline;
// bit 7 blinks.
std::string AttributeSgr(uint8_t attribute, bool monochrome);

struct TextCursor {
  int Column = 0, Row = 0;
  uint8_t Start = 6, End = 7;
};

// Brings a terminal from the text screen it shows to the next: only changed cells are written,
// each character as Unicode (screen memory never reaches the terminal as a control byte), then
// the cursor placed, shaped and shown or hidden. The screen stands in the middle of a terminal
// larger than it, as the practice's picture does; in one of its size, at the top left.
class TextScreenWriter {
 public:
  // The bytes to write for a terminal of columns x rows; empty when nothing changed. The first
  // call, the first after Invalidate, and the first at another terminal size draw every cell.
  std::string Update(const uint8_t* cells, bool monochrome, const TextCursor& cursor, int columns = pc::TextColumns,
                     int rows = pc::TextRows);
  void Invalidate() { Valid = false; }

 private:
  static constexpr size_t CellBytes = pc::TextColumns * pc::TextRows * 2;
  std::array<uint8_t, CellBytes> Last{};
  bool Valid = false;
  bool LastMonochrome = false;
  CursorLook LastLook = CursorLook::Hidden;
  int LastColumn = -1, LastRow = -1;
  int Left = 0, Top = 0;  // where the screen's first cell stands in the terminal
};

// A graphics screen in Unicode braille cells of 2 x 4 dots, fitted into columns x rows as a 4:3
// picture (`cellAspect` is a terminal cell's width over its height). A dot is lit when any pixel
// under it has a colour other than 0, so thin lines survive the shrinking.
struct BraillePicture {
  int Columns = 0, Rows = 0;
  std::vector<std::string> Lines;  // UTF-8; an unlit cell is a space
};
// Whether a terminal of columns x rows has a row to spare below the practice's picture, as the
// graphics writer below places it: only a terminal narrower than the picture would be has one.
bool StatusRowFree(int columns, int rows, double cellAspect);

// Texts drawn with OutTextXY show as their characters, over the dots, near where they stand.
BraillePicture RenderBraille(std::span<const uint8_t> pixels, int width, int height, int columns, int rows,
                             double cellAspect, std::span<const pc::DrawnText> texts = {});

// Brings a terminal of columns x rows from the graphics screen it shows to the next, centred
// with a column free at either side (the staff starts at the picture's edge), in the terminal's
// own foreground colour; rewrites changed lines only. A status line (plain
// ASCII) stands on the terminal's last row where the picture leaves that row free, else nowhere.
// A flash (the verdict on an answer, for a moment) stands in the status line's place, or where
// there is none, at the right end of the picture's last row, which the question leaves empty.
class GraphicsScreenWriter {
 public:
  std::string Update(std::span<const uint8_t> pixels, int width, int height, int columns, int rows,
                     double cellAspect, std::span<const pc::DrawnText> texts = {}, std::string_view status = {},
                     std::string_view flash = {});
  void Invalidate() { Valid = false; }

 private:
  bool Valid = false;
  std::vector<uint8_t> LastPixels;
  int LastWidth = 0, LastHeight = 0, LastColumns = 0, LastRows = 0;
  double LastAspect = 0;
  std::vector<std::string> LastLines;
  int PictureEnd = 0;  // the first row below the picture
  int PictureLeft = 0;
  std::string LastStatus;
  std::string LastFlash;
  std::string ShownBottom;  // the picture's last row as the terminal shows it
};

// Moves the terminal's cursor to a cell, both counted from 0.
void AppendCursorMove(std::string& out, int row, int column);

}  // namespace host
