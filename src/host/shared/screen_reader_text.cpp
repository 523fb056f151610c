/*
 * Turns what the display shows into lines of words, from text cells or from drawn strings.
 * ScreenReading picks the source, and both paths pass their characters through AppendCharacter, so
 * blanks and frames are treated alike. A row or string with nothing else in it adds no line.
 */
#include "host/shared/screen_reader_text.h"

#include <algorithm>

#include "host/shared/cp437.h"

namespace host {

namespace {

// Shading, frame lines and blocks: drawing, not words.
constexpr uint8_t FirstDrawingCharacter = 0xB0, LastDrawingCharacter = 0xDF;
constexpr uint8_t ForegroundBits = 0x0F, BackgroundBits = 0x70, BackgroundShift = 4;

bool Blank(uint8_t character) {
  return character == ' ' || character == 0 || (character >= FirstDrawingCharacter && character <= LastDrawingCharacter);
}

// A cell written in its background's colour shows nothing.
bool Hidden(uint8_t attribute) {
  // Bit 7 is in neither mask, so 0x91 hides its character just as 0x11 does.
  return (attribute & ForegroundBits) == ((attribute & BackgroundBits) >> BackgroundShift);
}

// Appends a PC character, a run of blanks as one space, none at either end of the line.
void AppendCharacter(std::string& line, uint8_t character, bool& gap) {
  if (Blank(character)) {
    // The space is only owed here and paid by the next visible character, so trailing blanks are
    // never written.
    gap = !line.empty();
    return;
  }
  if (gap) line += ' ';
  gap = false;
  AppendUtf8(line, Cp437ToUnicode(character));
}

}  // namespace

std::string TextScreenReading(const uint8_t* cells) {
  std::string text;
  for (int row = 0; row < pc::TextRows; ++row) {
    std::string line;
    bool gap = false;
    for (int column = 0; column < pc::TextColumns; ++column) {
      const uint8_t* cell = cells + (row * pc::TextColumns + column) * 2;
      // A hidden cell still counts as a blank, which keeps the words on either side apart.
      AppendCharacter(line, Hidden(cell[1]) ? ' ' : cell[0], gap);
    }
    if (!line.empty()) text += line + '\n';
  }
  return text;
}

std::string GraphicsScreenReading(std::vector<pc::DrawnText> texts) {
  // Lines are built in one pass, so texts of equal Top must be neighbours; stable, so texts at the
  // same spot keep their given order.
  std::stable_sort(texts.begin(), texts.end(), [](const pc::DrawnText& a, const pc::DrawnText& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  std::string text, line;
  int lineTop = 0;
  for (const pc::DrawnText& drawn : texts) {
    std::string words;
    bool gap = false;
    for (char character : drawn.Text) AppendCharacter(words, static_cast<uint8_t>(character), gap);
    if (words.empty()) continue;
    // Tops must match exactly: 40 and 41 make two lines.
    if (!line.empty() && drawn.Top != lineTop) {
      text += line + '\n';
      line.clear();
    }
    if (line.empty()) lineTop = drawn.Top;
    line += (line.empty() ? "" : " ") + words;
  }
  if (!line.empty()) text += line + '\n';
  return text;
}

std::string ScreenReading(const pc::BiosVideo& video, const pc::GraphicsLibrary& graphics) {
  if (graphics.OnShow()) return GraphicsScreenReading(graphics.TextsOnShow());
  return TextScreenReading(video.VisiblePage());
}

}  // namespace host
