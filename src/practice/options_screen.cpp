#include "practice/options_screen.h"

#include <array>
#include <cstdint>
#include <string>

#include "console/text_console.h"
#include "dialogs/dialog_record.h"
#include "dialogs/form.h"
#include "dialogs/message_box.h"
#include "input/keys.h"
#include "input/number_text.h"
#include "practice/home_directory.h"
#include "practice/settings_file.h"
#include "settings/program_settings.h"

namespace {

constexpr std::array<const char*, 8> PanelLines = {
    "You can set the screen colors and also assign MIDI events that happen when",
    "the person gets the answer right and when the person misses a question.",
    "Note 1: Middle C is note number 60 in MIDI (you can figure all other notes",
    "by counting from there).",
    "Note 2: Sometimes the MIDI patch number you must input here is offset by",
    "one from the number displayed on the keyboard itself.  If you get",
    "unexpected results, try changing your patch number by one number larger",
    "or smaller.",
};

// The event labels line up under "MIDI Channel" of the first line of each event.
constexpr std::array<const char*, 10> FormLabels = {
    "Text Foreground Color For Menus",
    "Text backcolor Color For Menus",
    "MIDI event for right answer: MIDI Channel ",
    "                             MIDI Patch   ",
    "                             Note         ",
    "                             Note Velocity",
    "MIDI event for wrong answer: MIDI Channel ",
    "                             MIDI Patch   ",
    "                             Note         ",
    "                             Note Velocity",
};

constexpr int16_t PanelWidth = 78;
constexpr int16_t FormTop = 11;  // just below the panel, which fills rows 1 to 11
constexpr int16_t WholeNumbers = 0;
constexpr Real ColorLimit = 64;

void UseMenuColors(DialogRecord& dialog) {
  dialog.BackColor = ProgramSettings.MenuBackColor;
  dialog.ForeColor = ProgramSettings.MenuForeColor;
}

void ShowExplanation(DialogRecord& dialog) {
  dialog.Title = "Set Program Options";
  dialog.HelpLine.clear();
  dialog.LineCount = static_cast<int16_t>(PanelLines.size());
  for (int i = 1; i <= dialog.LineCount; ++i) dialog.Lines[i] = PanelLines[i - 1];
  UseMenuColors(dialog);
  dialog.Width = PanelWidth;
  dialog.Top = 1;
  dialog.Left = 1;
  ShowPanel(dialog);
}

// The ten settings in form order.
std::array<Real, FormLabels.size()> SettingsValues() {
  const ProgramSettingsRecord& s = ProgramSettings;
  const AnswerEvent& right = s.RightAnswerEvent;
  const AnswerEvent& wrong = s.WrongAnswerEvent;
  return {Real(s.MenuForeColor), Real(s.MenuBackColor), Real(right.Channel), Real(right.Patch), Real(right.Note),
          Real(right.Velocity),  Real(wrong.Channel),   Real(wrong.Patch),   Real(wrong.Note),   Real(wrong.Velocity)};
}

// A colour outside 0 to 63 is ignored; the colour keeps its value.
void TakeColor(int16_t& color, Real value) {
  if (value >= 0 && value < ColorLimit) color = static_cast<int16_t>(ClampRound(value));
}

// Event values are taken whatever they are, as their low 8 bits.
uint8_t EventByte(Real value) { return static_cast<uint8_t>(ClampRound(value)); }

void TakeEvent(AnswerEvent& event, const FormFields& fields, int first) {
  event.Channel = EventByte(fields.Values[first]);
  event.Patch = EventByte(fields.Values[first + 1]);
  event.Note = EventByte(fields.Values[first + 2]);
  event.Velocity = EventByte(fields.Values[first + 3]);
}

}  // namespace

void EditOptions() {
  SetTextMode(ColorTextMode);
  DialogRecord dialog;
  ShowExplanation(dialog);

  dialog.Title = " ";  // a blank title still gives the form its title row
  dialog.HelpLine = "<Enter> accept, <Esc> abort, <F1> help";
  dialog.LineCount = static_cast<int16_t>(FormLabels.size());
  dialog.Selected = 1;
  for (int i = 1; i <= dialog.LineCount; ++i) dialog.Lines[i] = FormLabels[i - 1];
  UseMenuColors(dialog);

  FormFields fields;
  SetFieldKinds(fields, NumericField);
  std::array<Real, FormLabels.size()> values = SettingsValues();
  for (int i = 1; i <= dialog.LineCount; ++i) {
    fields.Values[i] = values[i - 1];
    fields.Sizes[i] = WholeNumbers;
  }
  fields.HelpProc = ShowEditHelp;

  FitFormWidths(dialog, fields);
  CenterFormLeft(dialog);
  dialog.Top = FormTop;
  RunForm(dialog, fields);
  if (LastKey == KeyEsc) return;

  TakeColor(ProgramSettings.MenuForeColor, fields.Values[1]);
  TakeColor(ProgramSettings.MenuBackColor, fields.Values[2]);
  TakeEvent(ProgramSettings.RightAnswerEvent, fields, 3);
  TakeEvent(ProgramSettings.WrongAnswerEvent, fields, 7);
  SaveSettings(SettingsFilePath());
}
