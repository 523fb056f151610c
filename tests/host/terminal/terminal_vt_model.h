/*
 * Bytes pass one at a time through a small state machine whose state outlives a call to Feed, so
 * an escape sequence or a UTF-8 character may be split between calls. Finished characters land in
 * the current screen with the pen's colours; finished sequences move the cursor, change the pen,
 * clear or switch screens. Unsupported sequences and SGR values are collected in Unknown, so a
 * test can check that none were sent.
 */
#pragma once
// A model of an xterm-like terminal, as far as the terminal host's output needs one: cursor
// moves, SGR colours, clearing, the alternate screen, cursor visibility and shape, and text.
// Tests feed it what the host writes and read the cells back.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/cp437.h"

namespace terminal_test {

// Colours are the raw SGR numbers; 39 and 49 are the terminal's default foreground and background.
struct VtCell {
  char32_t Glyph = U' ';
  int Foreground = 39, Background = 49;
  bool Blink = false, Underline = false;
};

class VtModel {
 public:
  // Blank() reads Columns and Rows, so these must stay declared before Main and Alternate: members
  // are initialised in order of declaration.
  VtModel(int columns, int rows) : Columns(columns), Rows(rows), Main(Blank()), Alternate(Blank()) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) Byte(static_cast<uint8_t>(c));
  }

  // Both count from 0 and are not checked against the size.
  const VtCell& At(int row, int column) const { return Screen()[static_cast<size_t>(row * Columns + column)]; }
  // A row's text in UTF-8, trailing blanks removed.
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < Columns; ++column) host::AppendUtf8(text, At(row, column).Glyph);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool OnAlternateScreen() const { return InAlternate; }

  int CursorRow = 0, CursorColumn = 0;
  bool CursorVisible = true;
  int CursorShape = 0;              // DECSCUSR's number; 0 the terminal's own
  int GlyphsWritten = 0;            // characters written since the start
  int StrayControlBytes = 0;        // bytes below 0x20 other than ESC, CR and LF, and DEL
  std::vector<std::string> Unknown;  // sequences the model does not know
  // Auto-wrap is kept the other way round: mode 7 is not listed, and NoWrapMarker stands here
  // while wrapping is off. Mode 25 appears only once it is set, though CursorVisible starts true.
  std::set<int> PrivateModes;       // the DEC private modes set now

 private:
  const int Columns, Rows;

  std::vector<VtCell> Blank() const { return std::vector<VtCell>(static_cast<size_t>(Columns * Rows)); }
  std::vector<VtCell>& Screen() { return InAlternate ? Alternate : Main; }
  const std::vector<VtCell>& Screen() const { return InAlternate ? Alternate : Main; }

  void Byte(uint8_t byte) {
    if (InSequence) {
      Sequence += static_cast<char>(byte);
      // Sequence holds what follows ESC. The '[' itself lies in the range of final bytes, 0x40 to
      // 0x7E, so the size decides whether a byte opens the sequence or ends it.
      if (Sequence.size() == 1 && byte != '[') {
        Unknown.push_back("ESC " + Sequence);
        InSequence = false;
      } else if (Sequence.size() > 1 && byte >= 0x40 && byte <= 0x7E) {
        InSequence = false;
        Csi(Sequence.substr(1));
      }
      return;
    }
    if (Pending > 0) {
      CodePoint = CodePoint << 6 | (byte & 0x3F);
      if (--Pending == 0) Put(CodePoint);
      return;
    }
    if (byte == 0x1B) {
      InSequence = true;
      Sequence.clear();
    } else if (byte == '\r') {
      CursorColumn = 0;
    } else if (byte == '\n') {
      LineFeed();
    } else if (byte < 0x20 || byte == 0x7F) {
      ++StrayControlBytes;
    } else if (byte < 0x80) {
      Put(byte);
    } else {
      // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9,
      // Pending is 1 and CodePoint 3; then 3 << 6 | 0x29 gives 0xE9, é.
      Pending = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
      CodePoint = byte & (0x3F >> Pending);
    }
  }

  void LineFeed() {
    if (CursorRow + 1 < Rows) {
      ++CursorRow;
      return;
    }
    // On the last row the screen scrolls and the cursor stays. The new bottom row has default
    // colours, not the pen's.
    std::vector<VtCell>& cells = Screen();
    cells.erase(cells.begin(), cells.begin() + Columns);
    cells.resize(static_cast<size_t>(Columns * Rows));
  }

  void Put(char32_t glyph) {
    // Wrapping waits for the next character: the 80th on an 80-column row leaves CursorColumn at
    // 80, so filling the bottom right cell does not scroll. With wrapping off, further characters
    // overwrite the last column.
    if (CursorColumn >= Columns) {
      if (PrivateModes.count(NoWrapMarker) == 0) {
        CursorColumn = 0;
        LineFeed();
      } else {
        CursorColumn = Columns - 1;
      }
    }
    VtCell& cell = Screen()[static_cast<size_t>(CursorRow * Columns + CursorColumn)];
    cell = Pen;
    cell.Glyph = glyph;
    ++CursorColumn;
    ++GlyphsWritten;
  }

  static std::vector<int> Numbers(std::string_view text) {
    // Starting with one 0 means values[0] exists even without parameters, so "ESC[m" acts as SGR
    // 0. ";5" gives 0 and 5.
    std::vector<int> values{0};
    for (char c : text) {
      if (c == ';') values.push_back(0);
      else if (c >= '0' && c <= '9') values.back() = values.back() * 10 + (c - '0');
    }
    return values;
  }

  void Csi(const std::string& body) {
    char final = body.back();
    std::string_view params(body.data(), body.size() - 1);
    bool isPrivate = !params.empty() && params[0] == '?';
    if (isPrivate) params.remove_prefix(1);
    std::vector<int> values = Numbers(params);
    if (isPrivate && (final == 'h' || final == 'l')) {
      for (int mode : values) PrivateMode(mode, final == 'h');
    } else if (!isPrivate && final == 'q' && params.size() >= 2 && params.back() == ' ') {
      CursorShape = values[0];
    } else if (!isPrivate && final == 'H') {
      // The sequence counts from 1, and a missing or zero number means 1: "5;10" becomes row 4,
      // column 9.
      CursorRow = std::max(1, values[0]) - 1;
      CursorColumn = std::max(1, values.size() > 1 ? values[1] : 1) - 1;
    } else if (!isPrivate && final == 'J' && values[0] == 2) {
      // Erased cells take the pen's background, and the cursor stays where it is.
      for (VtCell& cell : Screen()) cell = VtCell{U' ', 39, Pen.Background, false, false};
    } else if (!isPrivate && final == 'm') {
      for (int value : values) Sgr(value);
    } else {
      Unknown.push_back("CSI " + body);
    }
  }

  void Sgr(int value) {
    if (value == 0) Pen = VtCell{};
    else if (value == 4) Pen.Underline = true;
    else if (value == 5) Pen.Blink = true;
    else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) || value == 39) Pen.Foreground = value;
    else if ((value >= 40 && value <= 47) || value == 49) Pen.Background = value;
    else Unknown.push_back("SGR " + std::to_string(value));
  }

  void PrivateMode(int mode, bool set) {
    constexpr int CursorMode = 25, AutoWrap = 7, AlternateScreen = 1049;
    if (mode == CursorMode) CursorVisible = set;
    if (mode == AutoWrap) {
      if (set) PrivateModes.erase(NoWrapMarker);
      else PrivateModes.insert(NoWrapMarker);
    }
    // Setting the mode twice must not save the cursor again or blank the alternate screen, so only
    // a real change counts. Main keeps its cells meanwhile.
    if (mode == AlternateScreen && set != InAlternate) {
      if (set) {
        SavedRow = CursorRow, SavedColumn = CursorColumn;
        Alternate = Blank();
      } else {
        CursorRow = SavedRow, CursorColumn = SavedColumn;
      }
      InAlternate = set;
    }
    if (mode != AutoWrap) {
      if (set) PrivateModes.insert(mode);
      else PrivateModes.erase(mode);
    }
  }

  // Negative, so no parsed mode equals it: Numbers skips a minus sign.
  static constexpr int NoWrapMarker = -7;  // auto-wrap off
  std::vector<VtCell> Main, Alternate;
  bool InAlternate = false;
  int SavedRow = 0, SavedColumn = 0;
  VtCell Pen{};
  bool InSequence = false;
  std::string Sequence;
  char32_t CodePoint = 0;
  int Pending = 0;
};

}  // namespace terminal_test
