#pragma once
// The record behind every text-mode dialog (menu, form, message box, panel), the companion
// record of a form, and the layout and drawing steps the dialogs share.
#include <array>
#include <cstdint>
#include <string>

#include "input/editing_types.h"
#include "input/number_text.h"

constexpr int MaxDialogLines = 24;
constexpr std::size_t MaxDialogText = 80;

// One entry for each dialog line, numbered 1 to 24 as the dialogs count them; entry 0 is unused.
template <typename T>
using LineArray = std::array<T, MaxDialogLines + 1>;

constexpr char NoHotKey = ' ';

constexpr LineArray<char> NoHotKeys() {
  LineArray<char> keys{};
  keys.fill(NoHotKey);
  return keys;
}

struct DialogRecord {
  std::string Title;              // at most 80 characters; empty: no title row
  std::string HelpLine;           // at most 80 characters; empty: no help line
  LineArray<std::string> Lines;   // each at most 80 characters; 1 to LineCount are used
  LineArray<char> HotKeys = NoHotKeys();  // upper case; a space means none
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Width = 0;       // the text column: the longest line, or a form's label column
  int16_t FieldWidth = 0;  // forms only
  int16_t LineCount = 0;
  uint8_t Selected = 0;    // the line highlighted, or the field edited, first
  int16_t BackColor = 0;
  int16_t ForeColor = 0;
};

constexpr uint8_t NumericField = 0;
constexpr uint8_t TextField = 1;

struct FormFields {
  LineArray<Real> Values{};
  LineArray<std::string> Texts;         // each at most 80 characters
  LineArray<int16_t> Sizes{};           // decimals (FreeFormat for free), or a text's length in the low byte
  LineArray<CharacterSet> RefusedChars{};
  LineArray<uint8_t> Kinds{};           // NumericField or TextField
  HelpProcedure HelpProc = nullptr;
};

// The height value of the box on show: its window spans rows Top to Top + BoxHeight.
inline uint8_t BoxHeight = 0;
// +1 when the box has a title row, -1 when not: line i stands on row i + TitleOffset + 1.
inline int16_t TitleOffset = 0;

void ResetDialogLayout();

// The three kinds of box, which differ in their geometry and in how they are kept on screen.
enum class BoxKind { Menu, Message, Form };

// Cuts a text to the 80 characters a dialog text holds.
void CutText(std::string& text);
// Cuts the title, help line and every line of the record to 80 characters.
void CutDialogTexts(DialogRecord& dialog);

// Fitting operations, for the owner of the record before a run operation.
void FitMenuWidth(DialogRecord& dialog);
void FitFormWidths(DialogRecord& dialog, const FormFields& fields);
void CenterLeft(DialogRecord& dialog);
void CenterFormLeft(DialogRecord& dialog);
void CenterTop(DialogRecord& dialog);
void SetFieldKinds(FormFields& fields, uint8_t kind);
void SetColors(uint8_t back, uint8_t fore);

// Shared steps of the run operations.
void MeasureHeight(const DialogRecord& dialog);
void MonochromeColors(DialogRecord& dialog);
void NormalColors(const DialogRecord& dialog);
void HighlightColors(const DialogRecord& dialog);
void PadLines(DialogRecord& dialog);
void ClearHotKeys(DialogRecord& dialog);
void DrawTitle(const DialogRecord& dialog, BoxKind kind);
void DrawHelpLine(const DialogRecord& dialog, BoxKind kind);
void DrawMenuLine(const DialogRecord& dialog, int line);
void KeepOnScreen(DialogRecord& dialog, BoxKind kind);

// The lines a run operation shows: LineCount, taken as 0 below 1 and as 24 above 24.
int UsedLines(const DialogRecord& dialog);
// The row of line i within the box.
uint8_t LineRow(int line);
