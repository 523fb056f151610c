#include "practice/practice_range.h"

#include <algorithm>

#include <array>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_record.h"
#include "dialogs/menu.h"
#include "dialogs/message_box.h"
#include "input/keys.h"
#include "input/mouse.h"
#include "pc/pc.h"
#include "practice/focus_choice.h"
#include "practice/options_screen.h"
#include "settings/program_settings.h"

namespace {

constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t DosGetTime = 0x2C;
constexpr int StepsPerOctave = 7;
constexpr int SemitonesPerOctave = 12;
// G, A, B, C, D, E, F of the lowest octave of the scale, as MIDI notes.
constexpr std::array<uint8_t, StepsPerOctave> OctaveBase = {19, 21, 23, 24, 26, 28, 29};

// A linear congruential generator with the constants of the Borland run-time.
constexpr uint32_t RandomMultiplier = 134775813;

struct RangeMenuLine {
  const char* Text;
  char HotKey;
  uint8_t Range;
};

constexpr int RangeMenuLines = 15;
constexpr int OptionsLine = 16;

// The menu's order, which is not the codes' order.
constexpr std::array<RangeMenuLine, RangeMenuLines> RangeMenu = {{
    {"C Position", 'C', CPosition},
    {"Middle C Position", 'M', MiddleCPosition},
    {"D Position", 'D', DPosition},
    {"E Position", 'E', EPosition},
    {"F Position", 'F', FPosition},
    {"G Position", 'G', GPosition},
    {"A Position", 'A', APosition},
    {"B Position", 'B', BPosition},
    {"All notes on the staff", '1', OnStaff},
    {"Notes above the staff", '2', AboveStaff},
    {"Notes below the staff", '3', BelowStaff},
    {"Notes above and below the staff", '4', AboveOrBelowStaff},
    {"Notes on the staff and above and below the staff", '5', AllNotes},
    {"Notes on the Bass Clef and below", '6', BassClefAndBelow},
    {"Notes on the Treble Clef and above", '7', TrebleClefAndAbove},
}};

constexpr std::array<const char*, 5> LowNotesLines = {
    "Several of the notes below the staff are too low to play on the",
    "electronic keyboard, because its keyboard doesn't go as low as a",
    "normal piano.  You can play these notes an octave higher on the",
    "electronic keyboard, or you can change the 'Octave' control on",
    "your keyboard to compensate.",
};

// The menu's record, which the notice takes over with the menu's hot keys still in it.
DialogRecord RangeMenuRecord;

void UseMenuColors(DialogRecord& dialog) {
  dialog.ForeColor = ProgramSettings.MenuForeColor;
  dialog.BackColor = ProgramSettings.MenuBackColor;
}

void FitMenuBox(DialogRecord& dialog) {
  FitMenuWidth(dialog);
  CenterLeft(dialog);
  CenterTop(dialog);
}

void FillRangeMenu(DialogRecord& dialog) {
  dialog = {};
  dialog.Title = "Clavimar by Orrin Tamsley";
  dialog.HelpLine = "Choose the notes to practice  <Enter> accepts, <Esc> ends";
  dialog.LineCount = OptionsLine;
  dialog.Selected = 1;
  for (int i = 1; i <= RangeMenuLines; ++i) {
    dialog.Lines[i] = RangeMenu[i - 1].Text;
    dialog.HotKeys[i] = RangeMenu[i - 1].HotKey;
  }
  dialog.Lines[OptionsLine] = "Options menu";
  dialog.HotKeys[OptionsLine] = 'O';
  UseMenuColors(dialog);
}

bool HasNotesBelowStaff(uint8_t range) { return range >= BelowStaff && range <= BassClefAndBelow; }

}  // namespace

uint8_t RangeMenuPosition(uint8_t range) {
  auto line = std::find_if(RangeMenu.begin(), RangeMenu.end(), [range](const RangeMenuLine& entry) { return entry.Range == range; });
  return line == RangeMenu.end() ? 0 : static_cast<uint8_t>(line - RangeMenu.begin());
}

const char* RangeMenuText(uint8_t range) { return RangeMenu[RangeMenuPosition(range)].Text; }

uint8_t StaffStepToMidiNote(StaffStep step) {
  return static_cast<uint8_t>(OctaveBase[step % StepsPerOctave] + SemitonesPerOctave * (step / StepsPerOctave));
}

void SeedRandomFromClock() {
  pc::Registers regs;
  regs.SetAH(DosGetTime);
  pc::Intr(DosInterrupt, regs);
  RandomSeed = (static_cast<uint32_t>(regs.CX) << 16) | regs.DX;
}

uint16_t RandomBelow(uint16_t n) {
  RandomSeed = RandomSeed * RandomMultiplier + 1;
  return static_cast<uint16_t>((static_cast<uint64_t>(RandomSeed) * n) >> 32);
}

// Every step the range's draw below can give.
std::vector<int> RangeSteps() {
  std::vector<int> steps;
  auto span = [&](int first, int count) {
    for (int step = first; step < first + count; ++step) steps.push_back(step);
  };
  auto twoPositions = [&](int lowest, int apart) {
    span(lowest, 5);
    for (int step = lowest + apart; step < lowest + apart + 5; ++step)
      if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
  };
  switch (PracticeRange) {
    case CPosition: twoPositions(17, 7); break;
    case MiddleCPosition: span(20, 9); break;
    case GPosition: twoPositions(14, 14); break;
    case DPosition: twoPositions(18, 7); break;
    case EPosition: twoPositions(19, 7); break;
    case FPosition: twoPositions(20, 7); break;
    case APosition: twoPositions(15, 14); break;
    case BPosition: twoPositions(16, 14); break;
    case OnStaff: span(13, 23); break;
    case AboveStaff: span(35, 9); break;
    case BelowStaff: span(6, 9); break;
    case AboveOrBelowStaff:
      span(35, 9);
      span(6, 9);
      break;
    case AllNotes: span(6, 38); break;
    case BassClefAndBelow: span(6, 19); break;
    case TrebleClefAndAbove: span(24, 20); break;
    default: span(0, 1); break;
  }
  return steps;
}

StaffStep ChooseStaffStep() {
  if (Focus.On) return static_cast<StaffStep>(ChooseFocusedStep(RangeSteps()));
  // Two hand positions a given number of steps apart: the group is drawn before the note.
  auto twoPositions = [](int lowest, int apart) {
    int group = RandomBelow(2);
    return lowest + apart * group + RandomBelow(5);
  };
  int step = 0;
  switch (PracticeRange) {
    case CPosition: step = twoPositions(17, 7); break;
    case MiddleCPosition: step = 20 + RandomBelow(9); break;
    case GPosition: step = twoPositions(14, 14); break;
    case DPosition: step = twoPositions(18, 7); break;
    case EPosition: step = twoPositions(19, 7); break;
    case FPosition: step = twoPositions(20, 7); break;
    case APosition: step = twoPositions(15, 14); break;
    case BPosition: step = twoPositions(16, 14); break;
    case OnStaff: step = 13 + RandomBelow(23); break;
    case AboveStaff: step = 35 + RandomBelow(9); break;
    case BelowStaff: step = 6 + RandomBelow(9); break;
    case AboveOrBelowStaff: step = RandomBelow(2) == 1 ? 35 + RandomBelow(9) : 6 + RandomBelow(9); break;
    case AllNotes: step = 6 + RandomBelow(38); break;
    case BassClefAndBelow: step = 6 + RandomBelow(19); break;
    case TrebleClefAndAbove: step = 24 + RandomBelow(20); break;
    default: break;
  }
  return static_cast<StaffStep>(step);
}

void ChoosePracticeRange() {
  int16_t line = 0;
  do {
    SetTextMode(ColorTextMode);
    FillRangeMenu(RangeMenuRecord);
    FitMenuBox(RangeMenuRecord);
    line = RunMenu(RangeMenuRecord);
    // Esc ends the program at once; nothing is saved.
    if (line == 0) pc::Halt(0);
    if (line == OptionsLine) EditOptions();
  } while (line == OptionsLine);
  PracticeRange = RangeMenu[line - 1].Range;
  if (HasNotesBelowStaff(PracticeRange)) ShowLowNotesNotice();
}

void ShowLowNotesNotice() {
  SetTextMode(ColorTextMode);
  DialogRecord& dialog = RangeMenuRecord;
  dialog.Title = "Notes Below the Staff";
  dialog.HelpLine = "Press space to continue";
  dialog.LineCount = static_cast<int16_t>(LowNotesLines.size());
  for (int i = 1; i <= dialog.LineCount; ++i) dialog.Lines[i] = LowNotesLines[i - 1];
  UseMenuColors(dialog);
  FitMenuBox(dialog);
  ShowPanel(dialog);
  // Any key or mouse button continues, whatever the help line says.
  HideCursor();
  WaitKeyOrButton();
  RestoreCursor();
}

void ResetPracticeRange() {
  PracticeRange = CPosition;
  RandomSeed = 0;
  RangeMenuRecord = {};
}
