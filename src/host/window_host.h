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

// Runs a program body on a fresh machine shown in an SDL window, on this thread, as
// `clavimar --host=window` does; gives the program's exit code. Drive C: is options.DriveC, or
// the user's data folder, created when missing.
int RunWindowHost(const HostOptions& options, void (*body)());

}  // namespace host
