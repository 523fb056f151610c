#pragma once
// Whether one finished run of the program kept the script host's contract.
#include <optional>
#include <string>
#include <string_view>

namespace soak {

// The exit code the sanitizers are told to end with, apart from every code the program has.
inline constexpr int SanitizerExitCode = 86;

struct RunEnd {
  bool Exited = false;   // else killed by a signal
  int Code = 0;          // the exit code, or the signal's number
  bool TimedOut = false;
  std::optional<int> Expected = {};  // the one code it may end with (2 for a refused option)
  std::string_view Errors = {};  // what it wrote to standard error
  std::string_view Refusal = {};  // the one line a refused start must write, when known
};

// Empty when the run kept the contract, else why not. A refused start writes one line.
std::string JudgeRun(const RunEnd& end);

}  // namespace soak
