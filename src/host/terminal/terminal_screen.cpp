/*
 * Draws the PC's text and graphics screens on a terminal as escape sequences and UTF-8, repeating
 * little that is already there. Both writers compare the new screen with the one they last
 * returned output for, so each returned string has to reach the terminal, in order. The text
 * writer works cell by cell. The graphics writer has RenderBraille pack pixels into braille cells
 * with the drawn texts laid over them, compares whole lines, then adds the status or flash.
 */
#include "host/terminal/terminal_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/keyboard/strip_row.h"
#include "host/shared/cp437.h"
#include "pc/bgi/font8x8.h"

namespace host {

namespace {

// The PC's colour bits are blue, green, red; ANSI's are red, green, blue.
constexpr std::array<int, 8> AnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t BlinkBit = 0x80;
constexpr uint8_t HiddenCursorBit = 0x20;
constexpr int ColourCellLines = 8, MonochromeCellLines = 14;
constexpr int PictureMargin = 1;  // columns left free at either side of the picture

constexpr const char* HideCursor = "\x1b[?25l";
constexpr const char* ShowCursor = "\x1b[?25h";
constexpr const char* SteadyBlock = "\x1b[2 q";
constexpr const char* SteadyUnderline = "\x1b[4 q";
constexpr const char* PlainAttributes = "\x1b[0m";
// Attributes are reset first because many terminals erase with the background colour in force.
constexpr const char* ClearScreen = "\x1b[0m\x1b[2J";

constexpr double ScreenShape = 4.0 / 3.0;
constexpr char32_t BrailleBlank = 0x2800;
// The bit of each dot of a braille cell, by row and column (Unicode's dot numbering).
constexpr std::array<std::array<uint8_t, 2>, 4> BrailleBits{{{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}}};

}  // namespace

// Rows and columns count from 0 here but from 1 in the terminal: row 0, column 0 gives ESC[1;1H.
void AppendCursorMove(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// A visible cursor that starts in the last quarter of the cell becomes an underline, any other a
// block. On a colour screen start 6 gives 24 >= 24, an underline; on a monochrome one start 10
// gives 40 < 42, still a block, and 11 an underline.
CursorLook CursorLookOf(uint8_t start, uint8_t end, bool monochrome) {
  if (start & HiddenCursorBit) return CursorLook::Hidden;
  int first = start & 0x1F, last = end & 0x1F;
  if (first > last) return CursorLook::Hidden;
  int lines = monochrome ? MonochromeCellLines : ColourCellLines;
  return first * 4 >= lines * 3 ? CursorLook::Underline : CursorLook::Block;
}

// The leading 0 resets everything, so underline or blink cannot linger from the cell before.
// Colour attribute 0x1E gives foreground 90 + 3 and background 40 + 4, so 0;93;44, bright yellow
// on blue.
std::string AttributeSgr(uint8_t attribute, bool monochrome) {
  int foreground = 0, background = 0;
  bool underline = false;
  if (monochrome) {
    // The mask drops brightness and blink, so 0x08 is as black as 0x00 and 0x78 is reversed like
    // 0x70. The rest is light on black, underlined when the low three bits are 1: 0x09 gives
    // 0;97;40;4.
    switch (attribute & 0x77) {
      case 0x00: foreground = 30, background = 40; break;
      case 0x70: foreground = 30, background = 47; break;
      default:
        foreground = (attribute & 0x08) ? 97 : 37, background = 40;
        underline = (attribute & 0x07) == 0x01;
        break;
    }
  } else {
    foreground = ((attribute & 0x08) ? 90 : 30) + AnsiColour[attribute & 0x07];
    background = 40 + AnsiColour[(attribute >> 4) & 0x07];
  }
  std::string sgr = "\x1b[0;" + std::to_string(foreground) + ';' + std::to_string(background);
  if (underline) sgr += ";4";
  if (attribute & BlinkBit) sgr += ";5";
  return sgr + 'm';
}

std::string TextScreenWriter::Update(const uint8_t* cells, bool monochrome, const TextCursor& cursor, int columns,
                                     int rows) {
  const int left = std::max(0, (columns - pc::TextColumns) / 2), top = std::max(0, (rows - pc::TextRows) / 2);
  bool full = !Valid || monochrome != LastMonochrome || left != Left || top != Top;
  Left = left, Top = top;
  std::string cellsOut;
  // No attribute byte equals -1, so the first cell written sets its colours whatever the terminal
  // had before.
  int attribute = -1;
  int atRow = -1, atColumn = -1;  // where the terminal's cursor stands after the last write
  for (int row = 0; row < pc::TextRows; ++row) {
    for (int column = 0; column < pc::TextColumns; ++column) {
      size_t at = static_cast<size_t>(row * pc::TextColumns + column) * 2;
      if (!full && cells[at] == Last[at] && cells[at + 1] == Last[at + 1]) continue;
      // Neighbouring changed cells need no move between them. A new row gets its own, so nothing
      // depends on how the terminal wraps lines.
      if (row != atRow || column != atColumn) AppendCursorMove(cellsOut, Top + row, Left + column);
      if (cells[at + 1] != attribute) {
        attribute = cells[at + 1];
        cellsOut += AttributeSgr(cells[at + 1], monochrome);
      }
      AppendUtf8(cellsOut, Cp437ToUnicode(cells[at]));
      atRow = row;
      atColumn = column + 1;
    }
  }
  std::memcpy(Last.data(), cells, CellBytes);

  bool onScreen = cursor.Row >= 0 && cursor.Row < pc::TextRows && cursor.Column >= 0 && cursor.Column < pc::TextColumns;
  CursorLook look = onScreen ? CursorLookOf(cursor.Start, cursor.End, monochrome) : CursorLook::Hidden;
  // A hidden cursor that moves changes nothing to be seen, so it causes no output.
  bool moved = look != CursorLook::Hidden && (cursor.Row != LastRow || cursor.Column != LastColumn);
  bool cursorChanged = full || look != LastLook || moved;
  bool shapeChanged = full || look != LastLook;
  Valid = true;
  LastMonochrome = monochrome;
  LastLook = look;
  LastRow = cursor.Row;
  LastColumn = cursor.Column;
  if (cellsOut.empty() && !cursorChanged) return {};

  // The cursor stays hidden while cells are written, so it does not flicker across the screen.
  std::string out = cellsOut.empty() ? std::string() : HideCursor + cellsOut;
  if (look == CursorLook::Hidden) {
    if (cellsOut.empty()) out += HideCursor;
    return out;
  }
  // Writing cells left the terminal's cursor hidden and behind the last of them, so it is placed
  // and shown again even where the PC's cursor stayed put.
  AppendCursorMove(out, Top + cursor.Row, Left + cursor.Column);
  if (shapeChanged) out += look == CursorLook::Block ? SteadyBlock : SteadyUnderline;
  out += ShowCursor;
  return out;
}

namespace {

// Texts as characters over the dots, centred where the picture shows them; one that would cover
// another moves to the nearest row where it covers none, so that lines drawn closer together
// than a terminal row all stay readable.
void PutTexts(std::span<const pc::DrawnText> texts, int width, int height, int columns, int rows,
              std::vector<char32_t>& glyphs) {
  std::vector<bool> lettered(glyphs.size(), false);
  auto free = [&](int row, int column, int count) {
    for (int i = 0; i < count; ++i)
      if (lettered[static_cast<size_t>(row) * columns + column + i]) return false;
    return true;
  };
  // The dots of the letters themselves go: the characters stand for them.
  for (const pc::DrawnText& text : texts) {
    int right = text.Left + pc::GlyphWidth * static_cast<int>(text.Text.size());
    int bottom = text.Top + pc::GlyphHeight;
    int firstRow = std::clamp(text.Top * rows / height, 0, rows);
    int endRow = std::clamp((bottom * rows + height - 1) / height, 0, rows);
    int firstColumn = std::clamp(text.Left * columns / width, 0, columns);
    int endColumn = std::clamp((right * columns + width - 1) / width, 0, columns);
    for (int row = firstRow; row < endRow; ++row)
      for (int column = firstColumn; column < endColumn; ++column)
        glyphs[static_cast<size_t>(row) * columns + column] = U' ';
  }
  // This needs a second pass: clearing the area of a later text would wipe characters already
  // placed.
  for (const pc::DrawnText& text : texts) {
    int count = std::min(static_cast<int>(text.Text.size()), columns);
    if (count == 0) continue;
    double middleX = text.Left + pc::GlyphWidth * static_cast<double>(text.Text.size()) / 2;
    double middleY = text.Top + pc::GlyphHeight / 2.0;
    int near = std::clamp(static_cast<int>(middleY * rows / height), 0, rows - 1);
    int column = std::clamp(static_cast<int>(std::lround(middleX * columns / width - count / 2.0)), 0, columns - count);
    int row = -1;
    // Tries near, then 1 below, 1 above, 2 below and so on; 2 * rows steps reach every row from
    // any start. With none free the text is left out.
    for (int step = 0; step < 2 * rows && row < 0; ++step) {
      // Below first, so that lines keep their order.
      int tried = near + (step % 2 == 0 ? -(step / 2) : step / 2 + 1);
      if (tried >= 0 && tried < rows && free(tried, column, count)) row = tried;
    }
    if (row < 0) continue;
    for (int i = 0; i < count; ++i) {
      size_t cell = static_cast<size_t>(row) * columns + column + i;
      glyphs[cell] = Cp437ToUnicode(static_cast<uint8_t>(text.Text[static_cast<size_t>(i)]));
      lettered[cell] = true;
    }
  }
}

}  // namespace

namespace {

struct BrailleDots {
  int Wide = 0, High = 0;
};

// The largest 4:3 picture in dots that columns x rows hold; a dot is half a cell wide and a
// quarter of it high.
BrailleDots FitDots(int columns, int rows, double cellAspect) {
  // At a cell aspect (width to height) of 0.5 the dots are square: 80 x 25 cells give 100 dots
  // high and 133 wide, within the 160 there are. With 40 columns only 80 fit, so the width decides
  // and the height becomes 60.
  double dotShape = 2 * cellAspect;
  int dotsHigh = rows * 4;
  int dotsWide = static_cast<int>(std::lround(dotsHigh * ScreenShape / dotShape));
  if (dotsWide > columns * 2) {
    dotsWide = columns * 2;
    dotsHigh = static_cast<int>(std::lround(dotsWide * dotShape / ScreenShape));
  }
  return {std::clamp(dotsWide, 1, columns * 2), std::clamp(dotsHigh, 1, rows * 4)};
}

// The columns the picture may take: a column free at either side where there are columns to
// spare for it.
int PictureColumnsRoom(int columns) { return columns > 2 * PictureMargin ? columns - 2 * PictureMargin : columns; }

}  // namespace

// Uses the same fit as the drawing, so the two agree. Dots round up to whole rows: 60 x 25 cells
// at aspect 0.5 leave 58 columns, hence 116 x 87 dots or 22 rows, and rows are free; at 80 x 25
// the picture takes all 25.
bool StatusRowFree(int columns, int rows, double cellAspect) {
  if (columns <= 0 || rows <= 0 || cellAspect <= 0) return false;
  return (FitDots(PictureColumnsRoom(columns), rows, cellAspect).High + 3) / 4 < rows;
}

// A dot is lit when any pixel under it is not 0, so thin lines survive the shrinking, but colours
// are lost. A size or aspect not above 0, or fewer pixels than width * height, gives a picture
// without lines.
BraillePicture RenderBraille(std::span<const uint8_t> pixels, int width, int height, int columns, int rows,
                             double cellAspect, std::span<const pc::DrawnText> texts) {
  BraillePicture picture;
  if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0 || cellAspect <= 0 ||
      pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return picture;
  const auto [dotsWide, dotsHigh] = FitDots(columns, rows, cellAspect);
  picture.Columns = (dotsWide + 1) / 2;
  picture.Rows = (dotsHigh + 3) / 4;

  // The pixels under dot i: from Start(i) up to Start(i + 1), at least one.
  auto start = [](int dot, int dots, int size) { return static_cast<int>(static_cast<int64_t>(dot) * size / dots); };
  // With more dots than pixels both ends can fall on one pixel, hence from + 1, which never passes
  // size because from is below it. With 640 pixels under 133 dots, dot 0 takes pixels 0 to 3 and
  // dot 1 takes 4 to 8.
  auto span = [&](int dot, int dots, int size) {
    int from = start(dot, dots, size);
    return std::pair{from, std::max(from + 1, start(dot + 1, dots, size))};
  };
  std::vector<uint8_t> bits(static_cast<size_t>(picture.Columns) * picture.Rows, 0);
  std::vector<uint8_t> litColumns(static_cast<size_t>(width));
  // The pixel lines under one row of dots are merged first, so each dot then checks a single line.
  for (int dy = 0; dy < dotsHigh; ++dy) {
    auto [top, bottom] = span(dy, dotsHigh, height);
    std::fill(litColumns.begin(), litColumns.end(), 0);
    for (int y = top; y < bottom; ++y) {
      const uint8_t* line = pixels.data() + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) litColumns[x] |= line[x];
    }
    for (int dx = 0; dx < dotsWide; ++dx) {
      auto [left, right] = span(dx, dotsWide, width);
      if (std::any_of(litColumns.begin() + left, litColumns.begin() + right, [](uint8_t c) { return c != 0; }))
        bits[static_cast<size_t>(dy / 4) * picture.Columns + dx / 2] |= BrailleBits[dy % 4][dx % 2];
    }
  }
  std::vector<char32_t> glyphs(bits.size());
  // An unlit cell becomes a plain space. Dots at the top left and bottom right give 0x01 | 0x80,
  // so U+2881.
  for (size_t cell = 0; cell < bits.size(); ++cell) glyphs[cell] = bits[cell] ? BrailleBlank + bits[cell] : U' ';
  PutTexts(texts, width, height, picture.Columns, picture.Rows, glyphs);
  picture.Lines.resize(static_cast<size_t>(picture.Rows));
  for (int row = 0; row < picture.Rows; ++row)
    for (int column = 0; column < picture.Columns; ++column)
      AppendUtf8(picture.Lines[row], glyphs[static_cast<size_t>(row) * picture.Columns + column]);
  return picture;
}

namespace {

// A picture's line with the flash over its right end, a blank before it; character by character,
// the line being UTF-8.
std::string WithFlash(const std::string& line, std::string_view flash) {
  if (flash.empty()) return line;
  std::vector<std::string> characters;
  for (size_t at = 0; at < line.size();) {
    size_t next = at + 1;
    while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
    characters.push_back(line.substr(at, next - at));
    at = next;
  }
  // The blank counts too: a line of 10 characters under a flash of 5 keeps its first 4. A flash
  // too long for the line loses its end.
  const size_t length = std::min(characters.size(), flash.size() + 1);
  const std::string over = (" " + std::string(flash)).substr(0, length);
  for (size_t i = 0; i < length; ++i) characters[characters.size() - length + i] = std::string(1, over[i]);
  std::string shown;
  for (const std::string& character : characters) shown += character;
  return shown;
}

}  // namespace

std::string GraphicsScreenWriter::Update(std::span<const uint8_t> pixels, int width, int height, int columns,
                                         int rows, double cellAspect, std::span<const pc::DrawnText> texts,
                                         std::string_view status, std::string_view flash) {
  bool sameGeometry = Valid && width == LastWidth && height == LastHeight && columns == LastColumns &&
                      rows == LastRows && cellAspect == LastAspect;
  // Texts are drawn in the pixels: the same pixels show the same texts.
  bool samePicture = sameGeometry && std::equal(pixels.begin(), pixels.end(), LastPixels.begin(), LastPixels.end());
  if (samePicture && status == LastStatus && flash == LastFlash) return {};
  std::string out;
  if (!samePicture) {
    LastPixels.assign(pixels.begin(), pixels.end());
    BraillePicture picture = RenderBraille(pixels, width, height, PictureColumnsRoom(columns), rows, cellAspect, texts);
    // LastLines is emptied along with the screen; otherwise lines equal to the old ones would be
    // skipped and stay blank.
    if (!sameGeometry) {
      out += ClearScreen;
      LastLines.clear();
    }
    // Halves round down, so an odd spare row falls below the picture: 24 rows of 25 give top 0 and
    // leave the last row for the status. Any picture shorter than the terminal leaves that row
    // free.
    int top = (rows - picture.Rows) / 2, left = (columns - picture.Columns) / 2;
    for (int row = 0; row < picture.Rows; ++row) {
      if (static_cast<size_t>(row) < LastLines.size() && LastLines[row] == picture.Lines[row]) continue;
      AppendCursorMove(out, top + row, left);
      out += picture.Lines[row];
    }
    LastLines = std::move(picture.Lines);
    PictureEnd = top + picture.Rows;
    PictureLeft = left;
    ShownBottom = LastLines.empty() ? std::string() : LastLines.back();
  }
  // The whole row is written, so a shorter line leaves nothing of a longer one behind.
  bool spareRow = PictureEnd < rows && columns > 0;
  // A flash stands in for the status; once it is gone, the status differs from what was said
  // before and is written again.
  const std::string_view said = flash.empty() ? status : flash;
  const std::string_view saidBefore = LastFlash.empty() ? LastStatus : LastFlash;
  if (!spareRow && !LastLines.empty()) {
    std::string bottom = WithFlash(LastLines.back(), flash);
    if (bottom != ShownBottom) {
      AppendCursorMove(out, PictureEnd - 1, PictureLeft);
      out += bottom;
      ShownBottom = std::move(bottom);
    }
  }
  // Clearing the screen took the status with it, so it is written again even if its words are the
  // same; an empty one needs nothing.
  if (spareRow && (said != saidBefore || (!sameGeometry && !said.empty()))) {
    // Padded by characters, not bytes: the line is UTF-8.
    std::string line(said);
    int length = Utf8Length(line);
    if (length > columns) line = said.substr(0, static_cast<size_t>(columns)), length = Utf8Length(line);
    line.append(static_cast<size_t>(columns - length), ' ');
    AppendCursorMove(out, rows - 1, 0);
    out += line;
  }
  // Colours left over from a text screen would otherwise tint the picture and the status.
  if (!out.empty()) out = HideCursor + std::string(PlainAttributes) + out;
  LastStatus = status;
  LastFlash = flash;
  Valid = true;
  LastWidth = width, LastHeight = height, LastColumns = columns, LastRows = rows, LastAspect = cellAspect;
  return out;
}

}  // namespace host
