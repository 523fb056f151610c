#include "soak/session_plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/options.h"
#include "host/script_host.h"
#include "soak/run_verdict.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Seed = 1;
// The first runs of CI's soak, enough for every kind of line and option it writes.
constexpr uint32_t CheckedRuns = 2000;

void EndAtOnce() {}

TEST(SessionPlan, GivenSameSeedAndRunThenSamePlanAndOtherRunsDiffer) {
  std::set<std::string> scripts;
  for (uint32_t run = 0; run < 50; ++run) {
    soak::RunPlan plan = soak::MakeRunPlan(Seed, run), again = soak::MakeRunPlan(Seed, run);
    EXPECT_EQ(plan.Args, again.Args) << run;
    EXPECT_EQ(plan.Script, again.Script) << run;
    ASSERT_EQ(plan.Drive.size(), again.Drive.size()) << run;
    for (size_t i = 0; i < plan.Drive.size(); ++i) EXPECT_EQ(plan.Drive[i].Bytes, again.Drive[i].Bytes) << run;
    scripts.insert(plan.Script);
  }
  EXPECT_EQ(scripts.size(), 50u);
  EXPECT_NE(soak::MakeRunPlan(Seed, 0).Script, soak::MakeRunPlan(Seed + 1, 0).Script);
}

// The host reads every script line the soak writes, and refuses exactly the options it means
// to be refused: else a soak's exit code 2 would hide whether the host or the soak is wrong.
TEST(SessionPlan, GivenManyRunsThenHostReadsEveryScriptAndRefusesOnlyTheBadOptions) {
  fs::path folder = fs::temp_directory_path() / ("session-plan-test-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::path before = fs::current_path();
  fs::current_path(folder);  // the dump lines that run write here
  int badOptions = 0;
  for (uint32_t run = 0; run < CheckedRuns; ++run) {
    soak::RunPlan plan = soak::MakeRunPlan(Seed, run);
    host::HostOptions options;
    std::string error;
    EXPECT_EQ(host::ParseOptions(plan.Args, options, error), !plan.BadOption) << "run " << run << ": " << error;
    badOptions += plan.BadOption;
    host::ScriptRun result = host::RunScript(plan.Script, &EndAtOnce, host::HostOptions());
    EXPECT_NE(result.ExitCode, host::ExitBadScript) << "run " << run << ": " << result.Errors;
  }
  fs::current_path(before);
  fs::remove_all(folder);
  EXPECT_GT(badOptions, 0);
}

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

INSTANTIATE_TEST_SUITE_P(
    Ends, RunVerdict,
    testing::Values(
        VerdictCase{"ended", {.Exited = true, .Code = 0}, true},
        VerdictCase{"no graphics", {.Exited = true, .Code = 1}, true},
        VerdictCase{"window stack overflow", {.Exited = true, .Code = 203}, true},
        VerdictCase{"ran out", {.Exited = true, .Code = 3}, true},
        VerdictCase{"expectation failed", {.Exited = true, .Code = 4}, true},
        VerdictCase{"unreadable line", {.Exited = true, .Code = 2}, false},
        VerdictCase{"refused bad option", {.Exited = true, .Code = 2, .BadOption = true}, true},
        VerdictCase{"bad option taken", {.Exited = true, .Code = 0, .BadOption = true}, false},
        VerdictCase{"other code", {.Exited = true, .Code = 5}, false},
        VerdictCase{"sanitizer code", {.Exited = true, .Code = soak::SanitizerExitCode}, false},
        VerdictCase{"signal", {.Exited = false, .Code = 11}, false},
        VerdictCase{"timed out", {.Exited = false, .Code = 9, .TimedOut = true}, false},
        VerdictCase{"leak report with code 0", {.Exited = true, .Code = 0, .Errors = "==1==ERROR: LeakSanitizer: x"}, false},
        VerdictCase{"undefined behaviour", {.Exited = true, .Code = 3, .Errors = "a.cpp:1:2: runtime error: overflow"}, false},
        VerdictCase{"address report", {.Exited = true, .Code = 4, .Errors = "==1==ERROR: AddressSanitizer: heap"}, false}));

}  // namespace
