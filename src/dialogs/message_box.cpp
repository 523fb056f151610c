#include "dialogs/message_box.h"

#include <iterator>

#include "console/text_console.h"
#include "dialogs/window_stack.h"
#include "input/keys.h"
#include "input/mouse.h"
#include "pc/registers.h"
#include "settings/program_settings.h"

namespace {

constexpr int16_t Blue = 1;
constexpr int16_t Black = 0;

constexpr const char* EditHelpLines[] = {
    "<Enter>     accepts all values       ",
    "<Esc>       aborts                   ",
    "<F2>        back to original value   ",
    "<Ctrl-End>  delete to end            ",
    "<Ctrl-Home> delete to beginning      ",
    "<Insert>    toggles insert/overstrike",
    "<F1>        brings up help screen    ",
};

// Steps both boxes share before they draw: no hot keys, measured and kept on the screen.
void PrepareBox(DialogRecord& dialog) {
  CutDialogTexts(dialog);
  ClearHotKeys(dialog);
  MeasureHeight(dialog);
  KeepOnScreen(dialog, BoxKind::Message);
}

void SetBoxColors(DialogRecord& dialog) {
  MonochromeColors(dialog);
  NormalColors(dialog);
}

uint8_t BoxRight(const DialogRecord& dialog) { return static_cast<uint8_t>(dialog.Left + dialog.Width + 1); }
uint8_t BoxBottom(const DialogRecord& dialog) { return static_cast<uint8_t>(dialog.Top + BoxHeight); }

// Draws the box into the active window, which is the box.
void DrawBox(const DialogRecord& dialog) {
  ClearWindow();
  HideCursor();
  MoveCursor(1, 1);
  DrawTitle(dialog, BoxKind::Message);
  for (int i = 1; i <= UsedLines(dialog); ++i) {
    int column = (dialog.Width + 2 - static_cast<int>(dialog.Lines[i].size())) / 2 + 1;
    MoveCursor(static_cast<uint8_t>(column), LineRow(i));
    NormalColors(dialog);
    WriteText(dialog.Lines[i]);
  }
  DrawHelpLine(dialog, BoxKind::Message);
}

}  // namespace

void ShowMessage(DialogRecord& dialog) {
  PrepareBox(dialog);
  SetBoxColors(dialog);
  PushWindow(static_cast<uint8_t>(dialog.Left), static_cast<uint8_t>(dialog.Top), BoxRight(dialog), BoxBottom(dialog));
  DrawBox(dialog);
  WaitKeyOrButton();
  SetColors(0, 7);
  PopWindow();
  RestoreCursor();
}

void ShowPanel(DialogRecord& dialog) {
  PrepareBox(dialog);
  WindowCorners earlier = GetWindow();
  SetBoxColors(dialog);
  SetWindow(static_cast<uint8_t>(dialog.Left), static_cast<uint8_t>(dialog.Top), BoxRight(dialog), BoxBottom(dialog));
  DrawBox(dialog);
  SetColors(0, 7);
  SetWindow(static_cast<uint8_t>(pc::Registers::Low(earlier.TopLeft) + 1),
            static_cast<uint8_t>(pc::Registers::High(earlier.TopLeft) + 1),
            static_cast<uint8_t>(pc::Registers::Low(earlier.BottomRight) + 1),
            static_cast<uint8_t>(pc::Registers::High(earlier.BottomRight) + 1));
  RestoreCursor();
}

void ShowEditHelp() {
  // The field editor and the form under it go on as if nothing had happened.
  uint8_t column = CursorColumn(), row = CursorRow();
  int16_t titleOffset = TitleOffset;
  uint8_t boxHeight = BoxHeight;
  uint8_t attribute = TextAttribute();

  DialogRecord help;
  help.Title = "Edit Menu Help";
  help.HelpLine = "Press any key or mouse button to continue . . .";
  help.LineCount = static_cast<int16_t>(std::size(EditHelpLines));
  for (int i = 1; i <= help.LineCount; ++i) help.Lines[i] = EditHelpLines[i - 1];
  // Blue, or black over blue menus, so the help stands apart; never the text's own colour.
  int16_t foreColor = ProgramSettings.MenuForeColor;
  help.BackColor = ProgramSettings.MenuBackColor == Blue ? Black : Blue;
  if (foreColor == help.BackColor) help.BackColor = static_cast<int16_t>((foreColor + 1) % 15);
  help.ForeColor = foreColor;

  FitMenuWidth(help);
  CenterLeft(help);
  CenterTop(help);
  ShowMessage(help);

  MoveCursor(column, row);
  TitleOffset = titleOffset;
  BoxHeight = boxHeight;
  SetTextAttribute(attribute);
}
