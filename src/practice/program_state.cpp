#include "practice/program_state.h"

#include "dialogs/text_console.h"
#include "dialogs/window_stack.h"
#include "input/keys.h"
#include "input/mouse.h"

void ResetProgramState() {
  ResetTextConsole();
  ResetWindowStack();
  ResetKeys();
  ResetMouse();
}
