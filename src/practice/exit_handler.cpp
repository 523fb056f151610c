#include "practice/exit_handler.h"

#include "dialogs/text_console.h"
#include "midi/mpu_port.h"
#include "pc/pc.h"

void InstallExitHandler() {
  ExitHandlerSave = pc::ExitProc();
  pc::SetExitProc(ExitHandler);
}

void ExitHandler() {
  // Closing puts the interface's interrupt vector back before the program is gone.
  MpuClose();
  SetTextMode(ColorTextMode);
  WriteText("Bye\r\n");
  pc::SetExitProc(ExitHandlerSave);
}

void ResetExitHandler() { ExitHandlerSave = nullptr; }
