#include "dialogs/menu.h"

#include "console/text_console.h"
#include "dialogs/window_stack.h"
#include "input/keys.h"

namespace {

constexpr uint16_t KeyReadPause = 25;
constexpr uint16_t ClosingPause = 100;
constexpr KeyCode KeySpace = 32;

bool StepsBack(KeyCode code) { return code == KeyShiftTab || code == KeyUp || code == KeyLeft; }
bool StepsOn(KeyCode code) { return code == KeyTab || code == KeyDown || code == KeyRight; }
bool EndsMenu(KeyCode code) { return code == KeyEnter || code == KeySpace || code == KeyEsc; }

KeyCode UpperCase(KeyCode code) { return code >= 'a' && code <= 'z' ? static_cast<KeyCode>(code - 'a' + 'A') : code; }

}  // namespace

int16_t RunMenu(DialogRecord& dialog) {
  CutDialogTexts(dialog);
  PadLines(dialog);
  MonochromeColors(dialog);
  NormalColors(dialog);
  MeasureHeight(dialog);
  KeepOnScreen(dialog, BoxKind::Menu);

  PushWindow(static_cast<uint8_t>(dialog.Left), static_cast<uint8_t>(dialog.Top),
             static_cast<uint8_t>(dialog.Left + dialog.Width + 1), static_cast<uint8_t>(dialog.Top + BoxHeight));
  ClearWindow();
  HideCursor();
  MoveCursor(1, 1);
  DrawTitle(dialog, BoxKind::Menu);

  // A menu without lines shows its box and gives 0 whatever ends it; Selected 0 starts on line 1.
  int lineCount = UsedLines(dialog);
  if (dialog.Selected > lineCount || dialog.Selected == 0) dialog.Selected = 1;
  int current = dialog.Selected;
  for (int i = 1; i <= lineCount; ++i) {
    MoveCursor(1, LineRow(i));
    if (i == current) HighlightColors(dialog);
    else NormalColors(dialog);
    DrawMenuLine(dialog, i);
  }
  DrawHelpLine(dialog, BoxKind::Menu);
  MoveCursor(1, LineRow(current));

  KeyCode code = KeyNone;
  bool hotKeyMatched = false;
  do {
    Pause(KeyReadPause);
    code = UpperCase(ReadKeyOrMouse());
    if (lineCount == 0) continue;
    NormalColors(dialog);
    DrawMenuLine(dialog, current);
    for (int i = 1; i <= lineCount; ++i) {
      if (dialog.HotKeys[i] != NoHotKey && static_cast<KeyCode>(dialog.HotKeys[i]) == code) {
        current = i;
        hotKeyMatched = true;
      }
    }
    if (StepsBack(code)) current = current > 1 ? current - 1 : lineCount;
    else if (StepsOn(code)) current = current < lineCount ? current + 1 : 1;
    HighlightColors(dialog);
    MoveCursor(1, LineRow(current));
    DrawMenuLine(dialog, current);
    MoveCursor(1, LineRow(current));
  } while (!EndsMenu(code) && !hotKeyMatched);

  int16_t result = code == KeyEsc || lineCount == 0 ? 0 : static_cast<int16_t>(current);
  Pause(ClosingPause);
  SetColors(0, 7);
  PopWindow();
  RestoreCursor();
  return result;
}
