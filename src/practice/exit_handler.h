#pragma once
// The practice session's exit routine: it runs on every way out of the program, before the
// routines installed earlier, keeps a practice ended early in the history, and leaves the PC
// with the MIDI interface closed and text on show.
#include "pc/far_pointer.h"

// The routine that was first in the exit chain before ExitHandler.
inline pc::CodeRoutine ExitHandlerSave = nullptr;

// Puts ExitHandler in front of the exit routines already installed.
void InstallExitHandler();
// Keeps a practice that ended without its report, closes the MIDI interface, sets text mode 3,
// says "Bye", then hands on to the routine before it.
void ExitHandler();

void ResetExitHandler();
