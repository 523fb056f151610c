#pragma once
#include "host/options.h"

namespace host {

// Exit codes of a windowed run besides the program's own: no window (or no drive C: folder) to
// run in, a one-line message before the program starts as for a bad host option; and the
// program ended by a signal (128 plus its number, as a shell reports it). Closing the window
// ends the program with 0, as its own way out does.
constexpr int ExitNoWindow = 2;
constexpr int ExitInterrupted = 130;  // SIGINT, Ctrl-C in the terminal
constexpr int ExitTerminated = 143;   // SIGTERM
constexpr int ExitHungUp = 129;       // SIGHUP, the terminal it was started from closed

// What RunWindowHost gives, having said nothing, when asked to be quiet and there is no display
// to open a window on: the caller then runs the program elsewhere.
constexpr int NoDisplay = -1;

// Runs a program body on a fresh machine shown in an SDL window, on this thread, as
// `clavimar --host=window` does; gives the program's exit code. Drive C: is options.DriveC, or
// the user's data folder, created when missing. Without a display to show the window on (an
// unset or unreachable DISPLAY: SDL's off-screen and dummy drivers count only when
// SDL_VIDEODRIVER names them) it says so in one line and gives ExitNoWindow, or NoDisplay when
// `quietWithoutDisplay`.
int RunWindowHost(const HostOptions& options, void (*body)(), bool quietWithoutDisplay = false);

}  // namespace host
