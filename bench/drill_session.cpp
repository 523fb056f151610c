// A whole scripted session of the program: the range menu, 10,000 questions each answered
// right, the report, Bye; the wall time of the run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/script/script_host.h"
#include "practice/clavimar_main.h"
#include "practice/grand_staff.h"
#include "practice/practice_range.h"

namespace {

constexpr int Questions = 10000;
// The program seeds its generator from the time it reads at start: hours, minutes in the high
// word, seconds, hundredths in the low one.
constexpr const char* StartTime = "09:30:00.00";
constexpr uint32_t SeedAtStartTime = (9u << 24) | (30u << 16);

std::string SessionScript() {
  RandomSeed = SeedAtStartTime;
  PracticeRange = CPosition;
  std::string script = std::string("clock ") + StartTime + "\nkey \"C\"\n";
  for (int i = 0; i < Questions; ++i) {
    StaffStep step = ChooseStaffStep();
    ChooseClef(step);
    char line[32];
    std::snprintf(line, sizeof line, "midi 90 %02X 40\n", StaffStepToMidiNote(step));
    script += line;
  }
  // The report proves every answer was right first time.
  script += "key Esc\n";
  script += "expect-gtext 319 17 \"" + std::to_string(Questions) + " out of " + std::to_string(Questions) +
            " (100 percent)\"\n";
  script += "key Space\nexpect-row 1 \"Bye\"\n";
  return script;
}

}  // namespace

int main() {
  const std::string script = SessionScript();
  auto start = std::chrono::steady_clock::now();
  host::ScriptRun run = host::RunScript(script, &ClavimarMain);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("scripted session of %d questions: %.3f s wall time (goal: under 2 s), exit code %d\n", Questions,
              elapsed.count(), run.ExitCode);
  if (!run.Errors.empty()) std::printf("%s", run.Errors.c_str());
}
