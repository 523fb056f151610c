#include "practice/clavimar_main.h"

#include "console/text_console.h"
#include "dialogs/window_stack.h"
#include "graphics/graphics_start.h"
#include "input/mouse.h"
#include "pc/pc.h"
#include "practice/answer_events.h"
#include "practice/exit_handler.h"
#include "practice/focus_choice.h"
#include "practice/home_directory.h"
#include "practice/key_signature.h"
#include "practice/midi_start.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"
#include "practice/question_cycle.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"
#include "practice/settings_file.h"
#include "settings/program_settings.h"

namespace {

constexpr uint16_t StartUpChannel = 1;
constexpr uint8_t StartUpProgram = 0;
constexpr uint8_t StartUpVolume = 127;

// The practice session's own start values; the other modules' state starts with the program.
void SetStartValues() {
  ResetSessionScore();
  ResetProgramSettings();
  ResetSessionClock();
  ResetPracticeRange();
  ResetHomeDirectory();
  ResetPracticeHistory();
}

// One question after another on a freshly cleared screen, until a quit key; there is exactly
// one practice per run.
[[noreturn]] void Practise() {
  for (;;) {
    pc::ClearDevice();
    AskQuestion();
    if (IsQuitKey(AnswerKey)) {
      // Before the report, so that a window closed on the report still keeps the session.
      SavePracticeHistory();
      ShowFinalReport();
      SaveSettings(SettingsFilePath());
      pc::Halt(0);
    }
  }
}

}  // namespace

void ClavimarMain() {
  // The console writes in the text mode on show when the program starts, as the run-time's does.
  ResetTextConsole();
  MouseStart();
  WindowStackStart();
  SetStartValues();
  InstallExitHandler();
  FindHomeDirectory();
  CheckFocusWord();
  CheckKeyWords();
  SeedRandomFromClock();
  OpenMidiInterface();
  // The settings come after the interface and before the menu, whose colours they give.
  LoadSettings(SettingsFilePath());
  // Sent whatever the settings hold.
  SendProgramAndVolume(StartUpChannel, StartUpProgram, StartUpVolume);
  MouseReset();
  GraphDriver = 0;
  GraphMode = 0;
  pc::DetectGraph(GraphDriver, GraphMode);
  BgiDriverPath = DefaultBgiDriverPath;
  ChoosePracticeRange();
  ChoosePracticeKey();
  StartGraphics();
  Practise();
}
