#include "practice/exit_handler.h"

#include "console/text_console.h"
#include "midi/mpu_port.h"
#include "pc/pc.h"
#include "practice/practice_history.h"

void InstallExitHandler() {
  ExitHandlerSave = pc::ExitProc();
  pc::SetExitProc(ExitHandler);
}

void ExitHandler() {
  // A practice that ended without its report (the window closed, a signal) is kept as far as it
  // went; one that reached its report was kept there.
  SaveEndedEarlyPractice();
  // Closing puts the interface's interrupt vector back before the program is gone.
  MpuClose();
  SetTextMode(ColorTextMode);
  WriteText("Bye\r\n");
  pc::SetExitProc(ExitHandlerSave);
}

void ResetExitHandler() { ExitHandlerSave = nullptr; }
