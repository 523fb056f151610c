#pragma once
#include <functional>

#include "host/options.h"

namespace pc {
class Machine;
struct MachineConfig;
}  // namespace pc

namespace host {

// Exit codes of the terminal host besides the program's own: no terminal to run on, or no data
// folder to be drive C:, before the program starts; and the program ended by a signal through its
// exit chain (128 plus the signal's number, as shells report it: 129 SIGHUP, 130 SIGINT, 143 SIGTERM).
constexpr int ExitCannotStart = 2;
constexpr int ExitSignalBase = 128;

// Ends the terminal host's idle sleep at once; safe from any thread and from signal handlers.
using WakeFunction = std::function<void()>;

// What a caller adds to the terminal host's machine, such as a MIDI interface.
struct TerminalHostHooks {
  // Before the machine is built.
  std::function<void(pc::MachineConfig&)> Configure;
  // Once the machine is built, before the program starts; `wake` is for threads that hand the
  // machine something to take (a MIDI byte), so the program's thread takes it at once.
  std::function<void(pc::Machine&, WakeFunction wake)> Started;
};

// Runs a program body on a fresh machine shown on the terminal of standard input and output, as
// `clavimar --host=terminal` does, and gives its exit code. Drive C: is options.DriveC, else the
// user's data folder; either is created when missing. The terminal is given back as it was on
// every way out, with the last text screen left readable below the shell's earlier output.
int RunTerminalHost(const HostOptions& options, void (*body)());
int RunTerminalHost(const HostOptions& options, void (*body)(), const TerminalHostHooks& hooks);

}  // namespace host
