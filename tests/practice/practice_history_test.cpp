#include "practice/practice_history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/options.h"
#include "host/script/script_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/program_state.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using pc_test::FileSizeLimit;
using pc_test::ReadHostFile;
using pc_test::WriteHostFile;

const std::string HistoryHead =
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n";
const std::string QuestionsHead = "started,question,note,note_name,staff,tries,seconds\r\n";

// Worked out from the scripts: see their opening comments.
const std::string ChristmasEveLine = "2026-12-24 09:30:00,0,\"C Position\",2,1,1,8,4.00\r\n";
const std::string ChristmasEveQuestions =
    "2026-12-24 09:30:00,1,65,F4,treble,1,5.0\r\n"
    "2026-12-24 09:30:00,2,55,G3,bass,3,8.0\r\n";
const std::string ChristmasEveEndedEarlyLine = "2026-12-24 09:30:00,0,\"C Position\",2,1,1,8,4.00,ended early\r\n";

// --- Note names ---------------------------------------------------------------------------------

struct NameCase {
  uint8_t Note;
  const char* Name;
  bool Flats = false;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << int{c.Note}; }

class NoteNames : public testing::TestWithParam<NameCase> {};

TEST_P(NoteNames, GivenMidiNoteWhenNamedThenPitchAndOctaveWithC4AtSixty) {
  EXPECT_EQ(NoteName(GetParam().Note, GetParam().Flats), GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Notes, NoteNames,
                         testing::Values(NameCase{60, "C4"}, NameCase{42, "F#2"}, NameCase{59, "B3"},
                                         NameCase{21, "A0"}, NameCase{0, "C-1"}, NameCase{127, "G9"},
                                         NameCase{70, "Bb4", true}, NameCase{42, "Gb2", true},
                                         NameCase{61, "Db4", true}, NameCase{59, "B3", true},
                                         NameCase{0, "C-1", true}));

// --- Moments, on the PC's clock -----------------------------------------------------------------

struct MomentCase {
  const char* Name;
  pc::CivilDate Date;
  int64_t Start;   // microseconds after that date's midnight
  int64_t Answer;  // microseconds from the drawing to the right answer
  const char* Started;
  const char* Seconds;
};
void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.Name; }

class HistoryMoments : public testing::TestWithParam<MomentCase> {};

TEST_P(HistoryMoments, GivenQuestionDrawnAndAnsweredWhenRecordedThenStartedAndSecondsFromDosDateAndTime) {
  pc::VirtualClock clock(GetParam().Start);
  clock.SetDate(GetParam().Date);
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);
  ResetPracticeHistory();

  NoteQuestionDrawn();
  clock.Advance(GetParam().Answer);
  NoteRightAnswer(60, false, 1);

  EXPECT_EQ(PracticeHistory.StartedText, GetParam().Started);
  EXPECT_EQ(QuestionLines(), std::string(GetParam().Started) + ",1,60,C4,treble,1," + GetParam().Seconds + "\r\n");
}

constexpr int64_t Second = 1'000'000;
constexpr int64_t Hour = 3600 * Second;

INSTANTIATE_TEST_SUITE_P(
    Clock, HistoryMoments,
    testing::Values(
        MomentCase{"Morning", {2026, 12, 24}, 9 * Hour, 5 * Second, "2026-12-24 09:00:00", "5.0"},
        MomentCase{"TenthsRoundHalfUp", {2026, 12, 24}, 9 * Hour, 2 * Second + 250'000, "2026-12-24 09:00:00", "2.3"},
        MomentCase{"TenthsRoundDown", {2026, 12, 24}, 9 * Hour, 2 * Second + 40'000, "2026-12-24 09:00:00", "2.0"},
        // The time read after the date passes midnight: the date is read again with it.
        MomentCase{"MidnightBetweenDateAndTime", {2026, 12, 31}, 24 * Hour - 1000, Second, "2027-01-01 00:00:00", "1.0"},
        MomentCase{"AnsweredAfterMidnight", {2026, 12, 31}, 24 * Hour - 2 * Second, 3 * Second, "2026-12-31 23:59:58", "3.0"}),
    [](const testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.Name); });

// --- Appending to the files on drive C: ---------------------------------------------------------

pc::MachineConfig DriveConfig(const fs::path& folder) {
  pc::MachineConfig config;
  config.DriveFolder = folder;
  return config;
}

struct AppendCase {
  const char* Name;
  std::optional<std::string> Before;  // none: no file
  std::string Text;
  std::string After;
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.Name; }

class HistoryAppendEdges : public testing::TestWithParam<AppendCase> {};

TEST_P(HistoryAppendEdges, GivenFileWhenLinesAppendedThenEarlierBytesKeptAndLinesWhole) {
  pc_test::TempFolder folder;
  pc::Machine machine(DriveConfig(folder.Path));
  pc::MachineScope scope(machine);
  if (GetParam().Before) WriteHostFile(folder.Path / "Log.csv", *GetParam().Before);
  std::vector<HistoryAppend> appends{{"C:\\Log.csv", "h", GetParam().Text}};

  EXPECT_TRUE(AppendToFiles(appends));

  EXPECT_EQ(ReadHostFile(folder.Path / "Log.csv"), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HistoryAppendEdges,
    testing::Values(AppendCase{"Missing", std::nullopt, "a\r\n", "h\r\na\r\n"},
                    AppendCase{"MissingWithNothingToAdd", std::nullopt, "", "h\r\n"},
                    AppendCase{"Empty", "", "a\r\n", "h\r\na\r\n"},
                    AppendCase{"Whole", "h\r\nx\r\n", "a\r\n", "h\r\nx\r\na\r\n"},
                    AppendCase{"LastLineUnended", "h\r\nx,\"y", "a\r\n", "h\r\nx,\"y\r\na\r\n"},
                    AppendCase{"ForeignLinesLfOnly", "other\nz;\xff\x00q\n"s, "a\r\n", "other\nz;\xff\x00q\na\r\n"s},
                    AppendCase{"UnendedAndNothingToAdd", "h\r\nx", "", "h\r\nx"}),
    [](const testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.Name); });

// --- Whole sessions under the script host -------------------------------------------------------

std::string SessionScript(const char* name) {
  std::ifstream in(std::string(CLAVIMAR_SESSIONS_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void FreshProgram() {
  ResetProgramState();
  ClavimarMain();
}

// The script's own expect- lines check the report; exit code 0 says they all held.
int RunSession(const fs::path& drive, const char* script, const std::string& errors = "") {
  host::HostOptions options;
  options.DriveC = drive.string();
  host::ScriptRun run = host::RunScript(SessionScript(script), &FreshProgram, options);
  EXPECT_EQ(run.Errors, errors);
  return run.ExitCode;
}

// What the run says as it ends of a practice the history took.
std::string KeptLine(const fs::path& drive) {
  return "clavimar: this practice is kept in the history; clavimar --history --drive-c=" + drive.string() + " shows it\n";
}

constexpr const char* ChristmasEve = "history_right_wrong_twice_esc.script";
constexpr const char* ChristmasDay = "history_quit_at_once.script";

TEST(HistorySessions, GivenNoFilesWhenTwoSessionsEndWithTheReportThenTheOneWithAnswersAppendedByteForByte) {
  pc_test::TempFolder drive;

  EXPECT_EQ(RunSession(drive.Path, ChristmasEve, KeptLine(drive.Path)), 0);
  EXPECT_EQ(RunSession(drive.Path, ChristmasDay), 0);

  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), HistoryHead + ChristmasEveLine);
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + ChristmasEveQuestions);
}

// --- Practices ended without their report ---------------------------------------------------------

constexpr int TerminatedExit = 143;

// The program ended as the window and terminal hosts end it on a signal: where the script runs
// out, through the exit chain.
void FreshProgramHaltedWhereScriptRunsOut() {
  ResetProgramState();
  try {
    ClavimarMain();
  } catch (const pc::ProgramExit&) {
    throw;
  } catch (...) {
    pc::Halt(TerminatedExit);
  }
}

// The Christmas Eve session's lines up to `last`, which is kept.
std::string ChristmasEveUpTo(const std::string& last) {
  const std::string script = SessionScript(ChristmasEve);
  return script.substr(0, script.find(last) + last.size()) + "\n";
}

host::ScriptRun RunHalted(const fs::path& drive, const std::string& script) {
  host::HostOptions options;
  options.DriveC = drive.string();
  return host::RunScript(script, &FreshProgramHaltedWhereScriptRunsOut, options);
}

TEST(HistoryEndedEarly, GivenTwoRightAnswersWhenProgramEndedAtTheNextQuestionThenBothKeptAndLineMarkedEndedEarly) {
  pc_test::TempFolder drive;

  host::ScriptRun run = RunHalted(drive.Path, ChristmasEveUpTo("wait 2s"));

  EXPECT_EQ(run.ExitCode, TerminatedExit) << run.Errors;
  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), HistoryHead + ChristmasEveEndedEarlyLine);
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + ChristmasEveQuestions);
}

// Wrong tries at the question on show move the time on, as they would in the report.
TEST(HistoryEndedEarly, GivenOneRightAnswerAndWrongTriesAtTheNextWhenEndedThenOnlyTheAnsweredQuestionAndTimeToTheLatestTry) {
  pc_test::TempFolder drive;

  host::ScriptRun run = RunHalted(drive.Path, ChristmasEveUpTo("midi 90 39 40"));

  EXPECT_EQ(run.ExitCode, TerminatedExit) << run.Errors;
  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"),
            HistoryHead + "2026-12-24 09:30:00,0,\"C Position\",1,1,1,5,5.00,ended early\r\n");
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + "2026-12-24 09:30:00,1,65,F4,treble,1,5.0\r\n");
}

TEST(HistoryEndedEarly, GivenPracticeEndedEarlyWhenLaterOneEndsWithItsReportThenBothLinesInOrder) {
  pc_test::TempFolder drive;

  EXPECT_EQ(RunHalted(drive.Path, ChristmasEveUpTo("wait 2s")).ExitCode, TerminatedExit);
  EXPECT_EQ(RunSession(drive.Path, ChristmasEve, KeptLine(drive.Path)), 0);

  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), HistoryHead + ChristmasEveEndedEarlyLine + ChristmasEveLine);
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + ChristmasEveQuestions + ChristmasEveQuestions);
}

// The practice was kept before its report: ended on the report, it is not added again.
TEST(HistoryEndedEarly, GivenReportOnShowWhenProgramEndedThenPracticeKeptOnceAsEndedWithItsReport) {
  pc_test::TempFolder drive;

  host::ScriptRun run = RunHalted(drive.Path, ChristmasEveUpTo("an average of 4.00 seconds per question\""));

  EXPECT_EQ(run.ExitCode, TerminatedExit) << run.Errors;
  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), HistoryHead + ChristmasEveLine);
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + ChristmasEveQuestions);
}

// A script that runs out is a run that failed, not a way a student ends a practice: the script
// host stops the program there without its exit chain, and the practice is not kept.
TEST(HistoryEndedEarly, GivenScriptThatRunsOutAfterTwoRightAnswersThenRanOutAndNothingRecorded) {
  pc_test::TempFolder drive;
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  host::ScriptRun run = host::RunScript(ChristmasEveUpTo("wait 2s"), &FreshProgram, options);

  EXPECT_EQ(run.ExitCode, host::ExitScriptRanOut);
  EXPECT_FALSE(fs::exists(drive.Path / "History.csv"));
  EXPECT_FALSE(fs::exists(drive.Path / "Questions.csv"));
}

// --- Practices in a key ---------------------------------------------------------------------------

// A practice in C position from 09:30 and `second` seconds on Christmas Eve, started with
// `words`: each question is answered after 4 s with its tries, in order; then Esc and the report,
// or, when `halted`, the program ended at the next question.
struct KeyedCase {
  const char* Name;
  std::vector<std::string> Words;
  int Second;
  std::vector<std::vector<uint8_t>> Tries;
  bool Halted;
  std::string History, Questions;  // the lines added, without their headers
};
void PrintTo(const KeyedCase& c, std::ostream* os) { *os << c.Name; }

std::string KeyedScript(const KeyedCase& c) {
  char clock[40];
  std::snprintf(clock, sizeof clock, "clock 2026-12-24 09:30:%02d.00\n", c.Second);
  std::string script = std::string(clock) + "key \"C\"\n";
  for (const std::vector<uint8_t>& tries : c.Tries) {
    script += "wait 4s\n";
    for (uint8_t note : tries) {
      char line[24];
      std::snprintf(line, sizeof line, "midi 90 %02X 40\n", note);
      script += line;
    }
  }
  return script + "wait 2s\n" + (c.Halted ? "" : "key Esc\nkey Space\n");
}

class HistoryInAKey : public testing::TestWithParam<KeyedCase> {};

// The files keep each note as it sounded, named with flats in a flat key or after a flat sign and
// with sharps otherwise, and the practice's line ends with its key, its signs, then its ending.
TEST_P(HistoryInAKey, GivenAPracticeInAKeyWhenKeptThenTheLineNamesTheKeyAndTheQuestionsTheSoundingNotes) {
  const KeyedCase& c = GetParam();
  pc_test::TempFolder drive;
  host::HostOptions options;
  options.DriveC = drive.Path.string();
  options.ProgramWords = c.Words;

  host::ScriptRun run =
      host::RunScript(KeyedScript(c), c.Halted ? &FreshProgramHaltedWhereScriptRunsOut : &FreshProgram, options);

  EXPECT_EQ(run.ExitCode, c.Halted ? TerminatedExit : 0) << run.Errors;
  EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), HistoryHead + c.History);
  EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), QuestionsHead + c.Questions);
}

constexpr uint8_t C4 = 60, Db4 = 61, Eb4 = 63, F4 = 65, Fs4 = 66, G4 = 67, G3 = 55;

INSTANTIATE_TEST_SUITE_P(
    Keys, HistoryInAKey,
    testing::Values(
        // F4's step in G major is F#4: F4 is wrong, 66 right.
        KeyedCase{"GMajor", {"KEY=G"}, 0, {{F4, Fs4}, {G3}}, false,
                  "2026-12-24 09:30:00,0,\"C Position\",2,1,1,4,2.00,key G\r\n",
                  "2026-12-24 09:30:00,1,66,F#4,treble,2,4.0\r\n"
                  "2026-12-24 09:30:00,2,55,G3,bass,1,4.0\r\n"},
        KeyedCase{"EFlatMajorInAnyCase", {"key=eb"}, 5, {{Eb4}, {G4}}, false,
                  "2026-12-24 09:30:05,0,\"C Position\",2,2,2,4,2.00,key Eb\r\n",
                  "2026-12-24 09:30:05,1,63,Eb4,treble,1,4.0\r\n"
                  "2026-12-24 09:30:05,2,67,G4,treble,1,4.0\r\n"},
        KeyedCase{"CMajorGiven", {"KEY=C"}, 0, {{F4}, {G3}}, false,
                  "2026-12-24 09:30:00,0,\"C Position\",2,2,2,4,2.00,key C\r\n",
                  "2026-12-24 09:30:00,1,65,F4,treble,1,4.0\r\n"
                  "2026-12-24 09:30:00,2,55,G3,bass,1,4.0\r\n"},
        // The key drawn at this moment is Bb major, and the first step E4's.
        KeyedCase{"AnyKeyKeepsTheKeyDrawn", {"KEY=ANY"}, 0, {{Eb4}, {Eb4}}, false,
                  "2026-12-24 09:30:00,0,\"C Position\",2,2,2,4,2.00,key Bb\r\n",
                  "2026-12-24 09:30:00,1,63,Eb4,treble,1,4.0\r\n"
                  "2026-12-24 09:30:00,2,63,Eb4,treble,1,4.0\r\n"},
        // The second question carries a flat sign.
        KeyedCase{"AccidentalsAloneInCMajor", {"ACCIDENTALS"}, 0, {{F4}, {Eb4}}, false,
                  "2026-12-24 09:30:00,0,\"C Position\",2,2,2,4,2.00,key C,accidentals\r\n",
                  "2026-12-24 09:30:00,1,65,F4,treble,1,4.0\r\n"
                  "2026-12-24 09:30:00,2,63,Eb4,treble,1,4.0\r\n"},
        // A flat sign in a sharp key is named with flats, not as D#4.
        KeyedCase{"FlatSignInASharpKey", {"KEY=G", "ACCIDENTALS"}, 0, {{Fs4}, {Eb4}}, false,
                  "2026-12-24 09:30:00,0,\"C Position\",2,2,2,4,2.00,key G,accidentals\r\n",
                  "2026-12-24 09:30:00,1,66,F#4,treble,1,4.0\r\n"
                  "2026-12-24 09:30:00,2,63,Eb4,treble,1,4.0\r\n"},
        // A sharp sign in a flat key is named with sharps, not as Db4.
        KeyedCase{"SharpSignInAFlatKey", {"KEY=F", "ACCIDENTALS"}, 4, {{C4, Db4}, {F4}}, false,
                  "2026-12-24 09:30:04,0,\"C Position\",2,1,1,4,2.00,key F,accidentals\r\n",
                  "2026-12-24 09:30:04,1,61,C#4,treble,2,4.0\r\n"
                  "2026-12-24 09:30:04,2,65,F4,treble,1,4.0\r\n"},
        KeyedCase{"EndedEarlyInAKey", {"KEY=G", "ACCIDENTALS"}, 0, {{Fs4}, {Eb4}}, true,
                  "2026-12-24 09:30:00,0,\"C Position\",2,2,2,4,2.00,key G,accidentals,ended early\r\n",
                  "2026-12-24 09:30:00,1,66,F#4,treble,1,4.0\r\n"
                  "2026-12-24 09:30:00,2,63,Eb4,treble,1,4.0\r\n"}),
    [](const testing::TestParamInfo<KeyedCase>& info) { return std::string(info.param.Name); });

// --- Practices with no answer ---------------------------------------------------------------------

struct NoAnswerCase {
  const char* Name;
  std::string Script;
  bool Halted;  // ended without the report
  int ExitCode;
};
void PrintTo(const NoAnswerCase& c, std::ostream* os) { *os << c.Name; }

class HistoryNoAnswer : public testing::TestWithParam<NoAnswerCase> {};

TEST_P(HistoryNoAnswer, GivenNoQuestionAnsweredRightWhenPracticeEndsThenNeitherFileWritten) {
  pc_test::TempFolder drive;
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  host::ScriptRun run = host::RunScript(GetParam().Script,
                                        GetParam().Halted ? &FreshProgramHaltedWhereScriptRunsOut : &FreshProgram, options);

  EXPECT_EQ(run.ExitCode, GetParam().ExitCode) << run.Errors;
  EXPECT_FALSE(fs::exists(drive.Path / "History.csv"));
  EXPECT_FALSE(fs::exists(drive.Path / "Questions.csv"));
}

// At 09:30 on Christmas Eve the first question in C position is F4 (41): 38 is wrong.
const std::string FirstQuestionWrongTwice = "clock 2026-12-24 09:30:00.00\nkey \"C\"\nwait 5s\nmidi 90 38 40\nwait 1s\nmidi 90 39 40\n";

INSTANTIATE_TEST_SUITE_P(
    Endings, HistoryNoAnswer,
    testing::Values(NoAnswerCase{"QuitAtTheFirstQuestion", SessionScript(ChristmasDay), false, 0},
                    NoAnswerCase{"WrongTriesThenEscAndTheReport", FirstQuestionWrongTwice + "key Esc\nkey Space\n", false, 0},
                    NoAnswerCase{"EndedAtTheFirstQuestion", "clock 2026-12-24 09:30:00.00\nkey \"C\"\nwait 5s\n", true, TerminatedExit},
                    NoAnswerCase{"WrongTriesThenEnded", FirstQuestionWrongTwice, true, TerminatedExit}),
    [](const testing::TestParamInfo<NoAnswerCase>& info) { return std::string(info.param.Name); });

TEST(HistorySessions, GivenEscInRangeMenuWhenProgramEndsThenNothingRecorded) {
  pc_test::TempFolder drive;
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  host::ScriptRun run = host::RunScript("key Esc\n", &FreshProgram, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_FALSE(fs::exists(drive.Path / "History.csv"));
  EXPECT_FALSE(fs::exists(drive.Path / "Questions.csv"));
}

// A line of 10 MB with no line end, as a file damaged or written by something else may hold.
std::string LongDamagedLine() { return std::string(10 * 1024 * 1024, 'x'); }

TEST(HistorySessions, GivenDamagedAndTenMegabyteLinesWhenSessionEndsThenKeptWholeAndLinesAfterThem) {
  pc_test::TempFolder drive;
  const std::string history = HistoryHead + "garbage,\"unclosed\r\n\x01\x02;;\r\n";
  const std::string questions = QuestionsHead + LongDamagedLine();
  WriteHostFile(drive.Path / "HISTORY.CSV", history);
  WriteHostFile(drive.Path / "questions.csv", questions);

  EXPECT_EQ(RunSession(drive.Path, ChristmasEve, KeptLine(drive.Path)), 0);

  EXPECT_EQ(ReadHostFile(drive.Path / "HISTORY.CSV"), history + ChristmasEveLine);
  EXPECT_EQ(ReadHostFile(drive.Path / "questions.csv"), questions + "\r\n" + ChristmasEveQuestions);
}

enum class Obstacle { HistoryRefused, QuestionsRefused, DiskFull };

struct FailureCase {
  const char* Name;
  Obstacle Kind;
  std::optional<std::string> History, Questions;  // before, and so after; none: no file
  const char* Lost;                                // the file the host's line names
};

// What the host says once the program has ended, the reason as the drive kept it.
std::string NotAddedLine(const fs::path& drive, const FailureCase& c) {
  const std::string lost = c.Lost;
  const std::string reason = c.Kind == Obstacle::DiskFull
                                 ? "cannot write " + lost + ": " + std::system_category().message(EFBIG)
                                 : "cannot open " + lost + " for writing: something other than a file stands there";
  return "clavimar: this practice was not added to the history: " + (drive / lost).string() + ": " + reason + "\n";
}
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }

class HistoryNotKept : public testing::TestWithParam<FailureCase> {};

// The drive refuses a file where a folder stands in its place, as a write-protected disk refuses
// every change; a file size limit fills the disk in the middle of a write.
TEST_P(HistoryNotKept, GivenDriveThatFailsWhenSessionEndsThenSameReportAndExitFilesAsTheyWereAndTheFirstFailureNamed) {
  pc_test::TempFolder drive;
  const FailureCase& c = GetParam();
  if (c.History) WriteHostFile(drive.Path / "History.csv", *c.History);
  if (c.Questions) WriteHostFile(drive.Path / "Questions.csv", *c.Questions);
  if (c.Kind == Obstacle::HistoryRefused) fs::create_directory(drive.Path / "History.csv");
  if (c.Kind == Obstacle::QuestionsRefused) fs::create_directory(drive.Path / "Questions.csv");

  int exitCode = 0;
  {
    std::optional<FileSizeLimit> nearlyFull;
    // Room for the settings file, the headers and a few bytes more, never for the long line's file.
    if (c.Kind == Obstacle::DiskFull) nearlyFull.emplace(QuestionsHead.size() + 20);
    exitCode = RunSession(drive.Path, ChristmasEve, NotAddedLine(drive.Path, c));
  }

  EXPECT_EQ(exitCode, 0);
  if (c.Kind != Obstacle::HistoryRefused) {
    EXPECT_EQ(fs::exists(drive.Path / "History.csv"), c.History.has_value());
    if (c.History) {
      EXPECT_EQ(ReadHostFile(drive.Path / "History.csv"), *c.History);
    }
  }
  if (c.Kind != Obstacle::QuestionsRefused) {
    EXPECT_EQ(fs::exists(drive.Path / "Questions.csv"), c.Questions.has_value());
    if (c.Questions) {
      EXPECT_EQ(ReadHostFile(drive.Path / "Questions.csv"), *c.Questions);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drives, HistoryNotKept,
    testing::Values(
        FailureCase{"HistoryRefusedQuestionsNew", Obstacle::HistoryRefused, std::nullopt, std::nullopt, "History.csv"},
        FailureCase{"HistoryRefusedQuestionsOld", Obstacle::HistoryRefused, std::nullopt, QuestionsHead + "old\r\n",
                    "History.csv"},
        FailureCase{"QuestionsRefusedHistoryOld", Obstacle::QuestionsRefused, HistoryHead + "old\r\n", std::nullopt,
                    "Questions.csv"},
        FailureCase{"DiskFullNoFiles", Obstacle::DiskFull, std::nullopt, std::nullopt, "Questions.csv"},
        FailureCase{"DiskFullOldFiles", Obstacle::DiskFull, HistoryHead, QuestionsHead + "q", "Questions.csv"},
        FailureCase{"DiskFullTenMegabyteLine", Obstacle::DiskFull, HistoryHead, QuestionsHead + LongDamagedLine(),
                    "Questions.csv"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

}  // namespace
