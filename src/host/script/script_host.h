#pragma once
#include <string>
#include <string_view>

#include "host/options.h"

namespace host {

// Exit codes of a scripted run besides the program's own.
constexpr int ExitBadScript = 2;
constexpr int ExitScriptRanOut = 3;
constexpr int ExitExpectFailed = 4;

struct ScriptRun {
  int ExitCode = 0;
  std::string Errors;  // what went to standard error
};

// Runs a program body on a fresh machine under a script (the text of a script file), as
// `clavimar --script=FILE` does. Drive C: is options.DriveC, or a fresh temporary folder.
ScriptRun RunScript(std::string_view script, void (*body)(), const HostOptions& options = {});

}  // namespace host
