/*
 * Tests the soak's two halves without starting the program: the plans MakeRunPlan draws and the
 * verdicts JudgeRun gives. The plans go through the host's own ParseOptions and RunScript, so a
 * line or option the generator gets wrong shows here first. A plan depends on its seed and run
 * alone, so the run number printed with a failure is enough to draw that plan again. The verdict
 * cases are written by hand and use no plan.
 */
#include "soak/session_plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "host/options.h"
#include "host/script/script_host.h"
#include "soak/run_verdict.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Seed = 1;
// The first runs of CI's soak, enough for every kind of line and option it writes.
constexpr uint32_t CheckedRuns = 2000;

// Returns without asking for input, so RunScript tells how it reads a script and not how a
// practice goes.
void EndAtOnce() {}

// Flattens a plan into one string, to compare and to put in a set. A step with no expected code
// writes -1, which no plan expects. DriveGiven is left out, since it shows in the steps' --drive-c
// option.
std::string Whole(const soak::RunPlan& plan) {
  std::string text;
  for (const soak::RunStep& step : plan.Steps) {
    for (const std::string& arg : step.Args) text += arg + " ";
    text += "\n" + step.ScriptName + "\n" + step.Script + "\n" + std::to_string(step.Expected.value_or(-1)) + "\n" + step.Refusal + "\n";
  }
  for (const soak::DriveFile& file : plan.Drive) text += file.Name + "\n" + file.Bytes + "\n";
  return text;
}

TEST(SessionPlan, GivenSameSeedAndRunThenSamePlanAndOtherRunsDiffer) {
  std::set<std::string> plans;
  for (uint32_t run = 0; run < 50; ++run) {
    std::string plan = Whole(soak::MakeRunPlan(Seed, run));
    EXPECT_EQ(plan, Whole(soak::MakeRunPlan(Seed, run))) << run;
    plans.insert(plan);
  }
  EXPECT_EQ(plans.size(), 50u);
  EXPECT_NE(Whole(soak::MakeRunPlan(Seed, 0)), Whole(soak::MakeRunPlan(Seed + 1, 0)));
}

// The host reads every script line the soak writes, and refuses exactly the options it means
// to be refused: else a soak's exit code 2 would hide whether the host or the soak is wrong.
TEST(SessionPlan, GivenManyRunsThenHostReadsEveryScriptAndRefusesOnlyTheBadOptions) {
  fs::path folder = fs::temp_directory_path() / ("session-plan-test-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // The working directory belongs to the whole process, so it is put back before the folder is
  // removed. EXPECT does not leave the test on a failure, so the lines after the loop still run.
  fs::path before = fs::current_path();
  fs::current_path(folder);  // the dump lines that run write here
  int refused = 0, followed = 0;
  for (uint32_t run = 0; run < CheckedRuns; ++run) {
    soak::RunPlan plan = soak::MakeRunPlan(Seed, run);
    followed += plan.Steps.size() > 1;
    for (const soak::RunStep& step : plan.Steps) {
      host::HostOptions options;
      std::string error;
      // An empty Expected equals no code, so an ordinary session must be accepted, and so must a
      // history report, which expects 0.
      bool refuse = step.Expected == host::ExitBadScript;
      EXPECT_EQ(host::ParseOptions(step.Args, options, error), !refuse) << "run " << run << ": " << error;
      // Set for a bad KEY= word alone. A step gets either such a word or a bad option, not both,
      // so the error can be compared whole.
      if (!step.Refusal.empty()) {
        EXPECT_EQ(error, step.Refusal) << "run " << run;
      }
      refused += refuse;
      if (step.ScriptName.empty()) continue;
      // Default options, not the step's, so that the scripts of refused steps are read as well.
      host::ScriptRun result = host::RunScript(step.Script, &EndAtOnce, host::HostOptions());
      EXPECT_NE(result.ExitCode, host::ExitBadScript) << "run " << run << ": " << result.Errors;
    }
  }
  fs::current_path(before);
  fs::remove_all(folder);
  EXPECT_GT(refused, 0);
  EXPECT_GT(followed, 0);
}

std::string Upper(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  return word;
}

// The soak starts practices in every key, with and without signs, and starts refused for keys of
// no name; the history files it leaves on drive C: hold practices in keys.
TEST(SessionPlan, GivenManyRunsThenEveryKeyWordAndEveryBadOneIsGivenAndHistoryLinesHaveKeys) {
  const std::set<std::string> keys{"KEY=C",  "KEY=G",  "KEY=D",  "KEY=A",  "KEY=E",  "KEY=B",  "KEY=F#", "KEY=C#", "KEY=F",
                                   "KEY=BB", "KEY=EB", "KEY=AB", "KEY=DB", "KEY=GB", "KEY=CB", "KEY=ANY"};
  const std::set<std::string> badKeys{"KEY=H", "KEY=", "KEY=E#", "KEY=B#", "KEY=FB", "KEY=C MAJOR"};
  std::set<std::string> given, refused;
  int accidentals = 0, inOtherCase = 0, historyInKeys = 0;
  for (uint32_t run = 0; run < CheckedRuns; ++run) {
    soak::RunPlan plan = soak::MakeRunPlan(Seed, run);
    for (const soak::RunStep& step : plan.Steps)
      for (const std::string& arg : step.Args) {
        const std::string word = Upper(arg);
        inOtherCase += (word.starts_with("KEY=") || word == "ACCIDENTALS") && word != arg;
        accidentals += word == "ACCIDENTALS";
        if (keys.contains(word)) given.insert(word);
        if (badKeys.contains(word)) {
          refused.insert(word);
          EXPECT_EQ(step.Expected, host::ExitBadScript) << "run " << run;
        }
      }
    for (const soak::DriveFile& file : plan.Drive)
      historyInKeys += file.Name == "History.csv" && file.Bytes.find(",key ") != std::string::npos;
  }
  // Both sets take in listed words only, so equality means that none is missing. Bad keys are the
  // rare ones: 2 in 100 of roughly 2200 sessions makes about 43 draws for six names, so far fewer
  // runs could miss one.
  EXPECT_EQ(given, keys);
  EXPECT_EQ(refused, badKeys);
  EXPECT_GT(accidentals, 0);
  EXPECT_GT(inOtherCase, 0);
  EXPECT_GT(historyInKeys, 0);
}

// The strings in End are views, so they must point at text that lasts, as the literals below do.
// Passes means that JudgeRun returns an empty string; the reason's wording is not checked.
struct VerdictCase {
  const char* Name;
  soak::RunEnd End;
  bool Passes;
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.Name; }

class RunVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(RunVerdict, GivenRunEndThenJudgedByTheContract) {
  EXPECT_EQ(soak::JudgeRun(GetParam().End).empty(), GetParam().Passes);
}

// Exit code 2 is judged by what was expected: with nothing or 0 expected it fails; with 2 it
// passes if standard error holds one line starting "clavimar: " that, where Refusal is set, equals
// it apart from the line end. Sanitizer reports are looked for before the codes, so a leak report
// fails even with code 0. The two lines about unsaved settings and history pass, because lines are
// counted just for an expected 2.
INSTANTIATE_TEST_SUITE_P(
    Ends, RunVerdict,
    testing::Values(
        VerdictCase{"ended", {.Exited = true, .Code = 0}, true},
        VerdictCase{"no graphics", {.Exited = true, .Code = 1}, true},
        VerdictCase{"window stack overflow", {.Exited = true, .Code = 203}, true},
        VerdictCase{"ran out", {.Exited = true, .Code = 3}, true},
        VerdictCase{"expectation failed", {.Exited = true, .Code = 4}, true},
        VerdictCase{"unreadable line", {.Exited = true, .Code = 2}, false},
        VerdictCase{"refused bad option",
                    {.Exited = true, .Code = 2, .Expected = 2, .Errors = "clavimar: unknown option: --x (see --help)\n"},
                    true},
        VerdictCase{"refused without a word", {.Exited = true, .Code = 2, .Expected = 2}, false},
        VerdictCase{"refused in two lines",
                    {.Exited = true, .Code = 2, .Expected = 2, .Errors = "clavimar: unknown option: --x\nclavimar: again\n"},
                    false},
        VerdictCase{"refused with the key's line",
                    {.Exited = true,
                     .Code = 2,
                     .Expected = 2,
                     .Errors = "clavimar: no such key: KEY=H (keys: C, or ANY)\n",
                     .Refusal = "clavimar: no such key: KEY=H (keys: C, or ANY)"},
                    true},
        VerdictCase{"refused with another line than the key's",
                    {.Exited = true,
                     .Code = 2,
                     .Expected = 2,
                     .Errors = "clavimar: unknown option: KEY=H (see --help)\n",
                     .Refusal = "clavimar: no such key: KEY=H (keys: C, or ANY)"},
                    false},
        VerdictCase{"bad option taken", {.Exited = true, .Code = 0, .Expected = 2}, false},
        VerdictCase{"history report failed", {.Exited = true, .Code = 2, .Expected = 0}, false},
        VerdictCase{"other code", {.Exited = true, .Code = 5}, false},
        VerdictCase{"sanitizer code", {.Exited = true, .Code = soak::SanitizerExitCode}, false},
        VerdictCase{"signal", {.Exited = false, .Code = 11}, false},
        VerdictCase{"timed out", {.Exited = false, .Code = 9, .TimedOut = true}, false},
        VerdictCase{"settings and history not kept",
                    {.Exited = true,
                     .Code = 0,
                     .Errors = "clavimar: the settings were not saved: d/Clavimar.ini: cannot create Clavimar.new: x\n"
                               "clavimar: this practice was not added to the history: d/History.csv: cannot write "
                               "History.csv: x\n"},
                    true},
        VerdictCase{"leak report with code 0", {.Exited = true, .Code = 0, .Errors = "==1==ERROR: LeakSanitizer: x"}, false},
        VerdictCase{"undefined behaviour", {.Exited = true, .Code = 3, .Errors = "a.cpp:1:2: runtime error: overflow"}, false},
        VerdictCase{"address report", {.Exited = true, .Code = 4, .Errors = "==1==ERROR: AddressSanitizer: heap"}, false}));

}  // namespace
