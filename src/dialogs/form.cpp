#include "dialogs/form.h"

#include <algorithm>
#include <string>

#include "console/text_console.h"
#include "dialogs/window_stack.h"
#include "input/field_editors.h"
#include "input/keys.h"

namespace {

constexpr uint16_t ClosingPause = 100;
constexpr int TextLengthMask = 0xFF;  // a text field's length is the low byte of its size

// The form's rectangle on the screen, and the first column of its field column.
struct FormBox {
  uint8_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint8_t FieldLeft = 0;
};

FormBox BoxOf(const DialogRecord& dialog) {
  int fieldLeft = dialog.Left + dialog.Width + 2;
  return {.Left = static_cast<uint8_t>(dialog.Left),
          .Top = static_cast<uint8_t>(dialog.Top),
          .Right = static_cast<uint8_t>(fieldLeft + dialog.FieldWidth),
          .Bottom = static_cast<uint8_t>(dialog.Top + BoxHeight),
          .FieldLeft = static_cast<uint8_t>(fieldLeft)};
}

// A kind other than text is shown and edited as a number, the kind SetFieldKinds(0) gives.
bool IsTextField(const FormFields& fields, int field) { return fields.Kinds[field] == TextField; }

std::string FieldBlanks(const DialogRecord& dialog) {
  return std::string(static_cast<std::size_t>(std::max<int>(dialog.FieldWidth, 0)), ' ');
}

void WriteField(const FormFields& fields, int field) {
  if (IsTextField(fields, field)) WriteText(fields.Texts[field]);
  else WriteNumber(fields.Values[field], fields.Sizes[field]);
}

// The whole box afresh, title, labels, help line and values, with the field column as the
// window at the end.
void DrawForm(const DialogRecord& dialog, const FormFields& fields, const FormBox& box, int fieldCount) {
  HideCursor();
  SetWindow(box.Left, box.Top, box.Right, box.Bottom);
  ClearWindow();
  DrawTitle(dialog, BoxKind::Form);
  for (int i = 1; i <= fieldCount; ++i) {
    MoveCursor(1, LineRow(i));
    NormalColors(dialog);
    DrawMenuLine(dialog, i);
  }
  DrawHelpLine(dialog, BoxKind::Form);

  SetWindow(box.FieldLeft, box.Top, box.Right, box.Bottom);
  MoveCursor(1, 1);
  for (int i = 1; i <= fieldCount; ++i) {
    MoveCursor(1, LineRow(i));
    WriteField(fields, i);
  }
  RestoreCursor();
}

void EditField(FormFields& fields, int field) {
  if (IsTextField(fields, field)) {
    auto maxLength = static_cast<uint8_t>(fields.Sizes[field] & TextLengthMask);
    std::string text = EditTextField(fields.Texts[field], maxLength, fields.RefusedChars[field], fields.HelpProc);
    CutText(text);
    fields.Texts[field] = text;
  } else {
    fields.Values[field] = EditNumberField(fields.Values[field], fields.Sizes[field], fields.HelpProc);
  }
}

void ShowAllFields(const DialogRecord& dialog, const FormFields& fields, int fieldCount) {
  for (int i = 1; i <= fieldCount; ++i) {
    MoveCursor(1, LineRow(i));
    WriteText(FieldBlanks(dialog));
    MoveCursor(1, LineRow(i));
    WriteField(fields, i);
  }
}

// A form without fields has nothing to edit: it shows its box until Enter or Esc, so that LastKey
// still tells the caller which of the two ended it.
void WaitEnterOrEsc() {
  HideCursor();
  do {
    LastKey = ReadKeyOrMouse();
  } while (LastKey != KeyEnter && LastKey != KeyEsc);
  RestoreCursor();
}

}  // namespace

void RunForm(DialogRecord& dialog, FormFields& fields) {
  const LineArray<Real> startValues = fields.Values;
  const LineArray<std::string> startTexts = fields.Texts;

  CutDialogTexts(dialog);  // a dialog text holds at most 80 characters
  ClearHotKeys(dialog);
  PadLines(dialog);
  int fieldCount = UsedLines(dialog);
  // Selected 0 starts on field 1, as a menu starts on line 1, and leaves 1 in the record.
  if (dialog.Selected > fieldCount || dialog.Selected == 0) dialog.Selected = 1;
  int current = dialog.Selected;

  MonochromeColors(dialog);
  NormalColors(dialog);
  MeasureHeight(dialog);
  KeepOnScreen(dialog, BoxKind::Form);
  FormBox box = BoxOf(dialog);
  PushWindow(box.Left, box.Top, box.Right, box.Bottom);

  if (fieldCount == 0) {
    DrawForm(dialog, fields, box, fieldCount);
    WaitEnterOrEsc();
  }
  bool done = fieldCount == 0;
  while (!done) {
    DrawForm(dialog, fields, box, fieldCount);
    HighlightColors(dialog);
    MoveCursor(1, LineRow(current));
    WriteText(FieldBlanks(dialog));
    MoveCursor(1, LineRow(current));
    EditField(fields, current);
    NormalColors(dialog);

    if (LastKey != KeyEnter) {
      if (LastKey == KeyDown || LastKey == KeyTab) ++current;
      if (current > fieldCount) current = 1;
      if (LastKey == KeyUp || LastKey == KeyShiftTab) --current;
      if (current < 1) current = fieldCount;
    }
    if (LastKey == KeyEnter) done = true;
    if (LastKey == KeyEsc) {
      done = true;
      fields.Values = startValues;
      fields.Texts = startTexts;
      ShowAllFields(dialog, fields, fieldCount);
    }
  }

  Pause(ClosingPause);
  SetColors(0, 7);
  PopWindow();
}
