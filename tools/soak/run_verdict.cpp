#include "soak/run_verdict.h"

#include <array>

namespace soak {

namespace {

// The program's own: ended, the graphics driver could not start, the window stack overflowed
// the heap; then the script host's: script ran out while waiting, an expectation failed.
constexpr int ExitBadScript = 2;
constexpr std::string_view RefusalStart = "clavimar: ";
constexpr std::array<int, 5> AllowedCodes = {0, 1, 203, 3, 4};
constexpr std::array<std::string_view, 3> SanitizerReports = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                                              "runtime error:"};

}  // namespace

std::string JudgeRun(const RunEnd& end) {
  if (end.TimedOut) return "did not end within its time";
  if (!end.Exited) return "killed by signal " + std::to_string(end.Code);
  for (std::string_view report : SanitizerReports)
    if (end.Errors.find(report) != std::string_view::npos) return "sanitizer report: " + std::string(report);
  if (end.Code == SanitizerExitCode) return "sanitizer exit code " + std::to_string(end.Code);
  if (end.Expected && end.Code != *end.Expected)
    return "exit code " + std::to_string(end.Code) + ", not " + std::to_string(*end.Expected);
  if (end.Expected == ExitBadScript) {
    const bool oneLine = end.Errors.starts_with(RefusalStart) && end.Errors.ends_with('\n') &&
                         end.Errors.find('\n') == end.Errors.size() - 1;
    if (!oneLine) return "refused without its one line: " + std::string(end.Errors);
    if (!end.Refusal.empty() && end.Errors.substr(0, end.Errors.size() - 1) != end.Refusal)
      return "refused with another line: " + std::string(end.Errors);
  }
  if (end.Expected) return "";
  // Unasked for, 2 means the soak wrote an option or a line that the host cannot read.
  if (end.Code == ExitBadScript) return "exit code 2: an option or script line the host could not read";
  for (int code : AllowedCodes)
    if (end.Code == code) return "";
  return "exit code " + std::to_string(end.Code);
}

}  // namespace soak
