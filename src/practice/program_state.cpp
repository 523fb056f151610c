#include "practice/program_state.h"

#include "console/text_console.h"
#include "dialogs/dialog_record.h"
#include "dialogs/window_stack.h"
#include "graphics/graphics_start.h"
#include "input/keys.h"
#include "input/mouse.h"
#include "midi/mpu_port.h"
#include "practice/exit_handler.h"
#include "practice/focus_choice.h"
#include "practice/home_directory.h"
#include "practice/key_signature.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"
#include "practice/question_cycle.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"
#include "settings/program_settings.h"

void ResetProgramState() {
  ResetTextConsole();
  ResetWindowStack();
  ResetDialogLayout();
  ResetKeys();
  ResetMouse();
  ResetMpuPort();
  ResetProgramSettings();
  ResetPracticeRange();
  ResetFocus();
  ResetPracticeKey();
  ResetHomeDirectory();
  ResetSessionScore();
  ResetSessionClock();
  ResetQuestionCycle();
  ResetPracticeHistory();
  ResetExitHandler();
  ResetGraphicsStart();
}
