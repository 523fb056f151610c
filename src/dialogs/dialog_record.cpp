#include "dialogs/dialog_record.h"

#include <algorithm>
#include <initializer_list>

#include "console/text_console.h"

namespace {

constexpr int ScreenRight = 80;
constexpr int ScreenBottom = 25;
constexpr int HotKeyColumns = 3;  // the hot key, a full stop and a space before the line
constexpr int FreeFormatFieldWidth = 20;
constexpr int FixedFieldExtraWidth = 22;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

int16_t Narrow(int value) { return static_cast<int16_t>(value); }

// The column at which a text of this length stands centred in the box.
int CenteredColumn(const DialogRecord& dialog, BoxKind kind, int length) {
  int span = kind == BoxKind::Form ? dialog.Width + 3 + dialog.FieldWidth : dialog.Width + 2;
  return (span - length) / 2 + 1;
}

int RightEdge(const DialogRecord& dialog, BoxKind kind) {
  if (kind == BoxKind::Form) return dialog.Left + dialog.Width + 2 + dialog.FieldWidth;
  return dialog.Left + dialog.Width + 1;
}

int FieldColumns(const FormFields& fields, int field) {
  int size = fields.Sizes[field];
  switch (fields.Kinds[field]) {
    case TextField: return size & 0xFF;
    case NumericField: return size == FreeFormat ? FreeFormatFieldWidth : size + FixedFieldExtraWidth;
    default: return 0;  // a field of another kind cannot widen the field column
  }
}

void FitText(std::string& text, int length) {
  length = std::max(length, 0);
  text.resize(static_cast<std::size_t>(length), ' ');
}

}  // namespace

void ResetDialogLayout() {
  BoxHeight = 0;
  TitleOffset = 0;
}

void CutText(std::string& text) {
  if (text.size() > MaxDialogText) text.resize(MaxDialogText);
}

void CutDialogTexts(DialogRecord& dialog) {
  CutText(dialog.Title);
  CutText(dialog.HelpLine);
  for (std::string& line : dialog.Lines) CutText(line);
}

int UsedLines(const DialogRecord& dialog) {
  // Callers keep LineCount within 1 to 24; outside, the box shows no more lines than it holds.
  return std::clamp<int>(dialog.LineCount, 0, MaxDialogLines);
}

uint8_t LineRow(int line) { return static_cast<uint8_t>(line + TitleOffset + 1); }

void FitMenuWidth(DialogRecord& dialog) {
  CutDialogTexts(dialog);
  int width = std::max(Length(dialog.Title), Length(dialog.HelpLine));
  for (int i = 1; i <= UsedLines(dialog); ++i) {
    int columns = Length(dialog.Lines[i]) + (dialog.HotKeys[i] != NoHotKey ? HotKeyColumns : 0);
    width = std::max(width, columns);
  }
  dialog.Width = Narrow(width);
}

void FitFormWidths(DialogRecord& dialog, const FormFields& fields) {
  CutDialogTexts(dialog);
  int width = 1, fieldWidth = 1;
  for (int i = 1; i <= UsedLines(dialog); ++i) {
    width = std::max(width, Length(dialog.Lines[i]));
    fieldWidth = std::max(fieldWidth, FieldColumns(fields, i));
  }
  // A title or help line wider than both columns widens the label column.
  for (const std::string* text : {&dialog.Title, &dialog.HelpLine})
    if (width + fieldWidth + 1 < Length(*text)) width = Length(*text) - fieldWidth - 1;
  dialog.Width = Narrow(width);
  dialog.FieldWidth = Narrow(fieldWidth);
}

void CenterLeft(DialogRecord& dialog) { dialog.Left = Narrow(std::max((78 - dialog.Width) / 2 + 1, 1)); }

void CenterFormLeft(DialogRecord& dialog) {
  dialog.Left = Narrow(std::max((77 - dialog.Width - dialog.FieldWidth) / 2 + 1, 1));
}

void CenterTop(DialogRecord& dialog) {
  MeasureHeight(dialog);
  dialog.Top = Narrow(std::max((23 - BoxHeight) / 2 + 1, 1));
}

void SetFieldKinds(FormFields& fields, uint8_t kind) {
  std::fill(fields.Kinds.begin() + 1, fields.Kinds.end(), kind);
}

void SetColors(uint8_t back, uint8_t fore) {
  SetBackground(back);
  SetForeground(fore);
}

void MeasureHeight(const DialogRecord& dialog) {
  int height = UsedLines(dialog);
  if (!dialog.Title.empty()) height += 2;
  if (!dialog.HelpLine.empty()) height += 2;
  BoxHeight = static_cast<uint8_t>(height);
}

void MonochromeColors(DialogRecord& dialog) {
  if (CurrentMode() != MonoTextMode) return;
  dialog.BackColor = 7;
  dialog.ForeColor = 0;
}

void NormalColors(const DialogRecord& dialog) {
  SetColors(static_cast<uint8_t>(dialog.BackColor), static_cast<uint8_t>(dialog.ForeColor));
}

void HighlightColors(const DialogRecord& dialog) {
  SetColors(static_cast<uint8_t>(dialog.ForeColor), static_cast<uint8_t>(dialog.BackColor));
}

void PadLines(DialogRecord& dialog) {
  for (int i = 1; i <= UsedLines(dialog); ++i) {
    int columns = dialog.HotKeys[i] == NoHotKey ? dialog.Width : dialog.Width - HotKeyColumns;
    FitText(dialog.Lines[i], columns);
  }
}

void ClearHotKeys(DialogRecord& dialog) {
  std::fill(dialog.HotKeys.begin() + 1, dialog.HotKeys.begin() + 1 + UsedLines(dialog), NoHotKey);
}

void DrawTitle(const DialogRecord& dialog, BoxKind kind) {
  if (dialog.Title.empty()) {
    TitleOffset = -1;
    return;
  }
  MoveCursor(static_cast<uint8_t>(CenteredColumn(dialog, kind, Length(dialog.Title))), 1);
  WriteText(dialog.Title);
  TitleOffset = 1;
}

void DrawHelpLine(const DialogRecord& dialog, BoxKind kind) {
  if (dialog.HelpLine.empty()) return;
  NormalColors(dialog);
  MoveCursor(static_cast<uint8_t>(CenteredColumn(dialog, kind, Length(dialog.HelpLine))), BoxHeight);
  WriteText(dialog.HelpLine);
}

void DrawMenuLine(const DialogRecord& dialog, int line) {
  WriteText(' ');
  if (dialog.HotKeys[line] != NoHotKey) {
    WriteText(dialog.HotKeys[line]);
    WriteText(". ");
  }
  WriteText(dialog.Lines[line]);
  WriteText(' ');
}

void KeepOnScreen(DialogRecord& dialog, BoxKind kind) {
  bool offScreen = dialog.Left < 1 || dialog.Top < 1 || RightEdge(dialog, kind) > ScreenRight ||
                   dialog.Top + BoxHeight > ScreenBottom;
  if (!offScreen) return;
  if (dialog.Left < 1) dialog.Left = 1;
  if (dialog.Top < 1) dialog.Top = 1;
  int leftLimit = kind == BoxKind::Menu ? 78 : 79;
  if (dialog.Left > leftLimit) dialog.Left = 78;
  if (dialog.Top > 24) dialog.Top = 24;
  if (kind == BoxKind::Form) {
    // The labels leave at least the last two columns of the screen to the field column.
    if (dialog.Left + dialog.Width + 1 > 78) dialog.Width = Narrow(77 - dialog.Left);
    if (RightEdge(dialog, kind) > ScreenRight) dialog.FieldWidth = Narrow(78 - dialog.Width - dialog.Left);
  } else if (dialog.Left + dialog.Width + 1 > ScreenRight) {
    dialog.Width = Narrow(79 - dialog.Left);
  }
  if (dialog.Top + BoxHeight > ScreenBottom) BoxHeight = static_cast<uint8_t>(ScreenBottom - dialog.Top);
}
