#include "host/web/web_keep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/options.h"
#include "host/script/script_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/program_state.h"

namespace {

namespace fs = std::filesystem;
using pc_test::ReadHostFile;
using pc_test::WriteHostFile;

const std::string HistoryHead =
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n";
const std::string QuestionsHead = "started,question,note,note_name,staff,tries,seconds\r\n";
const std::string EndedEarlyLine = "2026-12-24 09:30:00,0,\"C Position\",2,1,1,8,4.00,ended early\r\n";
const std::string ReportLine = "2026-12-24 09:30:00,0,\"C Position\",2,1,1,8,4.00\r\n";
const std::string TwoQuestions =
    "2026-12-24 09:30:00,1,65,F4,treble,1,5.0\r\n"
    "2026-12-24 09:30:00,2,55,G3,bass,3,8.0\r\n";

// The practice history's session: F4 right first time, G3 right at the third try, Esc at D3.
std::string ChristmasEveUpTo(const std::string& last) {
  std::ifstream in(std::string(CLAVIMAR_SESSIONS_DIR) + "/history_right_wrong_twice_esc.script");
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  return script.substr(0, script.find(last) + last.size()) + "\n";
}

constexpr int TerminatedExit = 143;
std::optional<host::LeftPractice> Caught, Reported;

// Where the script runs out, what the page would keep, then the program ended through its exit
// chain as a desktop ends it on a signal.
void ProgramEndedWhereScriptRunsOut() {
  ResetProgramState();
  try {
    ClavimarMain();
  } catch (const pc::ProgramExit&) {
    throw;
  } catch (...) {
    Caught = host::PracticeToKeep();
    Reported = host::PracticeReported();
    pc::Halt(TerminatedExit);
  }
}

void RunEnded(const fs::path& drive, const std::string& script) {
  host::HostOptions options;
  options.DriveC = drive.string();
  Caught.reset();
  Reported.reset();
  host::ScriptRun run = host::RunScript(script, &ProgramEndedWhereScriptRunsOut, options);
  ASSERT_EQ(run.ExitCode, TerminatedExit) << run.Errors;
}

std::optional<std::string> FileIn(const fs::path& drive, const char* name) {
  if (!fs::exists(drive / name)) return std::nullopt;
  return ReadHostFile(drive / name);
}

struct CutCase {
  const char* Name;
  const char* Last;  // the script's last line before the program is ended
  bool Kept;         // the page keeps a practice there
  bool Reported;     // the report's save has written it
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.Name; }

class LeftPracticeLines : public testing::TestWithParam<CutCase> {};

// The page's copy, added to a drive at the next start, leaves the files as the exit chain (or the
// report's save before it) leaves a drive that held none of the practice.
TEST_P(LeftPracticeLines, GivenPracticeEndedThereWhenItsCopyIsAddedThenTheFilesAreTheExitChainsEndedEarly) {
  const CutCase& c = GetParam();
  pc_test::TempFolder desktop, page;
  RunEnded(desktop.Path, ChristmasEveUpTo(c.Last));

  ASSERT_EQ(Caught.has_value(), c.Kept);
  ASSERT_EQ(Reported.has_value(), c.Reported);
  if (!Caught && !Reported) return;
  EXPECT_EQ(host::AddLeftPractices(page.Path, {Caught ? *Caught : *Reported}), "");
  EXPECT_EQ(FileIn(page.Path, "History.csv"), FileIn(desktop.Path, "History.csv"));
  EXPECT_EQ(FileIn(page.Path, "Questions.csv"), FileIn(desktop.Path, "Questions.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    ChristmasEve, LeftPracticeLines,
    testing::Values(CutCase{"AtTheMenu", "clock 2026-12-24 09:30:00.00", false, false},
                    CutCase{"BeforeAnyAnswer", "wait 5s", false, false},
                    CutCase{"AfterTheFirstRightAnswer", "expect-gtext 479 17 \"1 out of 1 (100 percent)\"", true, false},
                    CutCase{"AfterWrongTriesAtTheSecond", "midi 90 39 40", true, false},
                    CutCase{"AfterTheSecondRightAnswer", "wait 2s", true, false},
                    CutCase{"AtTheReport", "expect-gtext 319 47 \"an average of 4.00 seconds per question\"", false, true}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.Name); });

host::LeftPractice ChristmasEvePractice() {
  return {.Started = "2026-12-24 09:30:00",
          .QuestionsName = "C:\\Questions.csv",
          .HistoryName = "C:\\History.csv",
          .Questions = TwoQuestions,
          .History = EndedEarlyLine};
}

struct StandingCase {
  const char* Name;
  std::string History;  // before the copy is added
  bool Added;
};
void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.Name; }

class LeftPracticeOnce : public testing::TestWithParam<StandingCase> {};

// A practice whose start already stands in History.csv (its report's own line, or its copy
// added by another start) is not added again.
TEST_P(LeftPracticeOnce, GivenHistoryWhenTheCopyIsAddedThenOnlyAPracticeNotStandingThereIs) {
  const StandingCase& c = GetParam();
  pc_test::TempFolder drive;
  const std::string questions = QuestionsHead + "2026-12-23 18:00:00,1,60,C4,treble,1,2.0\r\n";
  WriteHostFile(drive.Path / "History.csv", c.History);
  WriteHostFile(drive.Path / "Questions.csv", questions);

  EXPECT_EQ(host::AddLeftPractices(drive.Path, {ChristmasEvePractice()}), "");

  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), c.History + (c.Added ? EndedEarlyLine : ""));
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), questions + (c.Added ? TwoQuestions : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LeftPracticeOnce,
    testing::Values(StandingCase{"Elsewhere", HistoryHead + "2026-12-23 18:00:00,0,\"C Position\",1,1,1,2,2.00\r\n", true},
                    StandingCase{"WithItsReport", HistoryHead + ReportLine, false},
                    StandingCase{"EndedEarly", HistoryHead + EndedEarlyLine, false},
                    StandingCase{"OnALastLineUnended", HistoryHead + "2026-12-24 09:30:00,0,\"C Position\",2", false},
                    StandingCase{"ASecondLater", HistoryHead + "2026-12-24 09:30:01,0,\"C Position\",2,1,1,8,4.00\r\n", true}),
    [](const testing::TestParamInfo<StandingCase>& info) { return std::string(info.param.Name); });

TEST(LeftPracticeOnce, GivenTheSameCopyTwiceWhenAddedThenOneLine) {
  pc_test::TempFolder drive;

  EXPECT_EQ(host::AddLeftPractices(drive.Path, {ChristmasEvePractice(), ChristmasEvePractice()}), "");
  EXPECT_EQ(host::AddLeftPractices(drive.Path, {ChristmasEvePractice()}), "");

  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), HistoryHead + EndedEarlyLine);
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + TwoQuestions);
}

// As a desktop whose drive refuses the files: the line it says after its run, and Questions.csv
// cut back to what it was.
TEST(LeftPracticeNotAdded, GivenAFolderWhereHistoryBelongsWhenTheCopyIsAddedThenTheDesktopsLineAndNoQuestions) {
  pc_test::TempFolder drive;
  fs::create_directory(drive.Path / "History.csv");

  const std::string said = host::AddLeftPractices(drive.Path, {ChristmasEvePractice()});

  EXPECT_EQ(said, "clavimar: this practice was not added to the history: " + (drive.Path / "History.csv").string() +
                      ": cannot open History.csv for writing: something other than a file stands there\n");
  EXPECT_FALSE(fs::exists(drive.Path / "Questions.csv"));
}

}  // namespace
