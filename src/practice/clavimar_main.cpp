#include "practice/clavimar_main.h"

#include "dialogs/text_console.h"
#include "dialogs/window_stack.h"
#include "input/mouse.h"
#include "pc/pc.h"
#include "practice/home_directory.h"
#include "practice/practice_range.h"
#include "practice/program_settings.h"
#include "practice/settings_file.h"

namespace {

// The practice session's own start values; the other modules' state starts with the program.
void SetStartValues() {
  ResetProgramSettings();
  ResetPracticeRange();
  ResetHomeDirectory();
}

}  // namespace

void ClavimarMain() {
  // The console writes in the text mode on show when the program starts, as the run-time's does.
  ResetTextConsole();
  MouseStart();
  WindowStackStart();
  SetStartValues();
  // The exit handler is installed here, in front of the mouse module's exit routine.
  FindHomeDirectory();
  SeedRandomFromClock();
  // The MIDI interface is found and opened here.
  LoadSettings(SettingsFilePath());
  // The start-up program change and volume go out here.
  MouseReset();
  // The graphics library detects the adapter here.
  ChoosePracticeRange();
  // The drill comes here: graphics start, then one question after another.
  pc::Halt(0);
}
