/*
 * Plays scripted MIDI bytes and key presses into practice questions on an emulated PC and checks
 * what comes back: the score, the bytes the instrument hears, the verdicts told to a listener and
 * the clock marks. The scripted tests hand PractiseFromSeed to the script host; it asks its
 * questions from a fixed seed, so NotesAsked can tell the notes beforehand and WithNotes can write
 * them into the script. Results are read from globals after the run. StartScore goes the other
 * way: a test sets it before the run, as it otherwise keeps what an earlier test left.
 */
#include "practice/question_cycle.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graphics/graphics_start.h"
#include "host/script/script_host.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/answer_test_support.h"
#include "practice/answer_verdict.h"
#include "practice/midi_start.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"

// Found by the test framework beside the record's own namespace.
static void PrintTo(const SessionScoreRecord& s, std::ostream* out) {
  *out << "{Asked " << s.Asked << ", RightFirstTime " << s.RightFirstTime << ", Streak " << s.Streak
       << ", LongestStreak " << s.LongestStreak << "}";
}

namespace {

using answer_test::AllNotesOff;
using answer_test::Bytes;
using answer_test::Hex;
using answer_test::Joined;
using answer_test::NotesAsked;
using answer_test::RightEvent;
using answer_test::Script;
using answer_test::WrongEvent;
using pc_test::PrintTo;

// --- Judging ----------------------------------------------------------------------------------

struct JudgeCase {
  // Becomes part of the test's name through the generator below, so it must be unique within the
  // suite and hold only letters, digits and underscores.
  const char* Name = "";
  uint8_t Target = 0;
  int16_t Received = 0;
  bool Right = false;
};

class Judging : public testing::TestWithParam<JudgeCase> {};

// The two globals are all the input given here, so no machine is needed. A target below 45 also
// accepts the note 12 above it: for 44, note 56 is right, while for 45, note 57 is wrong.
TEST_P(Judging, GivenTargetAndNotePlayedWhenJudgedThenRightOnlyForTheNoteOrTheOctaveAboveALowOne) {
  TargetNote = GetParam().Target;
  ReceivedNote = GetParam().Received;

  EXPECT_EQ(IsRightAnswer(), GetParam().Right);
}

// The pairs stand on both sides of each limit: 44 and 45 for the lowest note without a second
// octave, and for target 36 the notes 24, 48 and 60, of which only 48, exactly one octave up, is
// right.
INSTANTIATE_TEST_SUITE_P(
    Notes, Judging,
    testing::Values(JudgeCase{"G2PlayedAsG2", 43, 43, true}, JudgeCase{"G2PlayedAsG3", 43, 55, true},
                    JudgeCase{"GSharp2PlayedAnOctaveUp", 44, 56, true},
                    // A2 is the lowest note with no second octave.
                    JudgeCase{"A2PlayedAsA2", 45, 45, true}, JudgeCase{"A2PlayedAsA3", 45, 57, false},
                    JudgeCase{"C2PlayedAsC1", 36, 24, false}, JudgeCase{"C2PlayedAsC3", 36, 48, true},
                    JudgeCase{"C2PlayedAsC4", 36, 60, false}, JudgeCase{"F1PlayedAsF2", 29, 41, true},
                    JudgeCase{"MiddleCPlayedAsC5", 60, 72, false}, JudgeCase{"MiddleCPlayedAsC3", 60, 48, false},
                    JudgeCase{"MiddleCPlayedAsCSharp", 60, 61, false},
                    // A wait ended by a key leaves note 0.
                    JudgeCase{"KeyForF1", 29, 0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Answers, as a student plays them ---------------------------------------------------------

constexpr uint32_t TestSeed = 0x2468ACE1;

// The score the practice starts from, as earlier questions left it.
SessionScoreRecord StartScore;

// Questions in C position on the VGA screen, from the test's seed, until a quit key.
void PractiseFromSeed() {
  // The reset comes first so that the score, range and seed assigned below it are the ones the
  // first question finds.
  ResetProgramState();
  SessionScore = StartScore;
  OpenMidiInterface();
  PracticeRange = CPosition;
  // NotesAsked gets this same seed and range. If one side changes alone, {T1} no longer has to be
  // the note that question 1 asks.
  RandomSeed = TestSeed;
  StartGraphics();
  // AnswerKey tells how a question ended, so it can be tested only after AskQuestion returns.
  // Wrong tries stay inside the one call; a right answer leads to the next round, and a quit key
  // ends the loop.
  do {
    pc::ClearDevice();
    AskQuestion();
  } while (!IsQuitKey(AnswerKey));
}

// Script lines with {Tk} for the note question k (from 1) asks and {Wk} for a note that is
// wrong for it.
std::vector<std::string> WithNotes(const std::vector<std::string>& lines) {
  // Five notes cover the digits 1 to 5 that the test below lets through. Raise both together, or
  // the index runs past the end.
  const std::vector<uint8_t> notes = NotesAsked(TestSeed, CPosition, 5);
  std::vector<std::string> filled;
  for (const std::string& line : lines) {
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
      // The length is checked before the characters are read. In "midi 90 {T1} 40" the brace is at
      // 8 and the last character looked at is 11, within the 15 of the line.
      bool placeholder = line[at] == '{' && at + 3 < line.size() && (line[at + 1] == 'T' || line[at + 1] == 'W') &&
                         line[at + 2] >= '1' && line[at + 2] <= '5' && line[at + 3] == '}';
      // Text that is not exactly a placeholder is copied one character at a time, so a slip such
      // as {T6} reaches the script unchanged.
      if (!placeholder) {
        out += line[at++];
        continue;
      }
      uint8_t note = notes[static_cast<size_t>(line[at + 2] - '1')];
      // A wrong note is one semitone above the one asked, as only the note itself or the note 12
      // above can be right: for an asked 60, {W1} gives 61.
      out += Hex(static_cast<uint8_t>(line[at + 1] == 'T' ? note : note + 1));
      // Skips the four characters of the placeholder, brace to brace.
      at += 4;
    }
    filled.push_back(out);
  }
  return filled;
}

std::string ExpectHeard(const std::string& bytes) { return bytes.empty() ? "expect-midi-out" : "expect-midi-out " + bytes; }

struct AnswerCase {
  const char* Name = "";
  // The score before the first question; left out, all its counts are those of a default record.
  SessionScoreRecord Before{};
  std::vector<std::string> Lines{};  // the student's part of the script, ending with a quit key
  std::string Heard;                 // what the instrument receives after the start-up's 7B 00
  // The score once the quit key has ended the run. The question open at that moment is not counted
  // in it.
  SessionScoreRecord After{};
};

// A try starts with a status byte 90 of its own. Channel 2's 91 does not start one, and neither do
// data bytes without a status, even right after a judged note. F8 and FE may come between the
// status and the note, and the three parts may arrive apart. The velocity does not matter: 00
// answers as 40 does.
class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, GivenStudentsAnswersWhenPractisingThenEventsHeardAndScoreKept) {
  const AnswerCase& c = GetParam();
  StartScore = c.Before;
  // The all-notes-off sent at start-up is ticked off first, so that a case's Heard begins with the
  // bytes of its first question.
  std::vector<std::string> lines{ExpectHeard(std::string(AllNotesOff))};
  for (const std::string& line : WithNotes(c.Lines)) lines.push_back(line);
  // Stands behind the quit key, so that Heard accounts for the whole run, including the
  // all-notes-off after the last event.
  lines.push_back(ExpectHeard(c.Heard));

  auto run = host::RunScript(Script(lines), &PractiseFromSeed);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  // SessionScore is a global that PractiseFromSeed fills from StartScore and the questions then
  // change, so it can still be read after the run.
  EXPECT_EQ(SessionScore, c.After);
}

// The blocks Heard is built from. One Off comes first, then each judged try adds its event and
// another Off: a wrong and a right try give Off, Wrong, Off, Right, Off.
const std::string Off{AllNotesOff}, Right{RightEvent}, Wrong{WrongEvent};

// The score changes only when a question is answered right. Asked then rises by one;
// RightFirstTime and Streak rise only if there was no wrong try, otherwise Streak falls to 0. From
// 4 asked, 3 right first time and streak 2, two wrong tries and a right one give 5, 3 and 0.
// LongestStreak moves only when Streak passes it: a streak of 3 leaves a longest of 5 alone, but
// replaces a longest of 2. Esc after two wrong tries leaves all four counts as they were.
INSTANTIATE_TEST_SUITE_P(
    Practice, Answers,
    testing::Values(
        AnswerCase{.Name = "WrongWrongRight",
                   .Before = {.Asked = 4, .RightFirstTime = 3, .Streak = 2, .LongestStreak = 3},
                   .Lines = {"midi 90 {W1} 40", "midi 90 {W1} 40", "midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Wrong, Off, Wrong, Off, Right, Off}),
                   .After = {.Asked = 5, .RightFirstTime = 3, .Streak = 0, .LongestStreak = 3}},
        AnswerCase{.Name = "ThreeRightFirstTimeAfterAStreakOf5Ended",
                   .Before = {.Asked = 7, .RightFirstTime = 5, .Streak = 0, .LongestStreak = 5},
                   .Lines = {"midi 90 {T1} 40", "midi 90 {T2} 40", "midi 90 {T3} 40", "key Esc"},
                   .Heard = Joined({Off, Right, Off, Right, Off, Right, Off}),
                   .After = {.Asked = 10, .RightFirstTime = 8, .Streak = 3, .LongestStreak = 5}},
        AnswerCase{.Name = "StreakBeyondTheLongestBecomesTheLongest",
                   .Before = {.Asked = 2, .RightFirstTime = 2, .Streak = 2, .LongestStreak = 2},
                   .Lines = {"midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 3, .RightFirstTime = 3, .Streak = 3, .LongestStreak = 3}},
        AnswerCase{.Name = "LetterKeyIsAWrongTry",
                   .Lines = {R"(key "x")", "midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Wrong, Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 0, .Streak = 0, .LongestStreak = 0}},
        // Its character 0 ends one wait and its scan code the next.
        AnswerCase{.Name = "FunctionKeyIsTwoWrongTries",
                   .Lines = {"key F1", "midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Wrong, Off, Wrong, Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 0, .Streak = 0, .LongestStreak = 0}},
        AnswerCase{.Name = "EscAfterTwoWrongTriesCountsNothing",
                   .Before = {.Asked = 3, .RightFirstTime = 3, .Streak = 3, .LongestStreak = 3},
                   .Lines = {"midi 90 {W1} 40", "midi 90 {W1} 40", "key Esc"},
                   .Heard = Joined({Off, Wrong, Off, Wrong, Off}),
                   .After = {.Asked = 3, .RightFirstTime = 3, .Streak = 3, .LongestStreak = 3}},
        AnswerCase{.Name = "CapitalQQuitsAtOnce",
                   .Lines = {R"(key "Q")"},
                   .Heard = Off,
                   .After = {}},
        AnswerCase{.Name = "SmallQQuitsAfterARightAnswer",
                   .Lines = {"midi 90 {T1} 40", R"(key "q")"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}},
        // The note stays up, and the try is not counted.
        AnswerCase{.Name = "NoteOnChannel2Ignored",
                   .Lines = {"midi 91 {T1} 40", "midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}},
        AnswerCase{.Name = "NoteOnUnderRunningStatusIgnored",
                   .Lines = {"midi 90 {W1} 40", "midi {T1} 40", "midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Wrong, Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 0, .Streak = 0, .LongestStreak = 0}},
        AnswerCase{.Name = "RealTimeBytesBetweenStatusAndNoteSkipped",
                   .Lines = {"midi 90 F8 FE {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}},
        AnswerCase{.Name = "StatusAndNoteArrivingApart",
                   .Lines = {"midi 90", "midi F8", "midi {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}},
        AnswerCase{.Name = "NoteOnWithVelocity0Answers",
                   .Lines = {"midi 90 {T1} 00", "key Esc"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}},
        // The second note arrives with the first; the next question does not take it.
        AnswerCase{.Name = "NoteQueuedBehindTheAnswerFlushed",
                   .Lines = {"midi 90 {T1} 40 90 {T2} 40", "key Esc"},
                   .Heard = Joined({Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}},
        // A keyboard that sent its status byte and was then unplugged.
        AnswerCase{.Name = "KeyAfterStatusByteIsAWrongTry",
                   .Lines = {"midi 90", R"(key "x")", "midi 90 {T1} 40", "key Esc"},
                   .Heard = Joined({Off, Wrong, Off, Right, Off}),
                   .After = {.Asked = 1, .RightFirstTime = 0, .Streak = 0, .LongestStreak = 0}},
        AnswerCase{.Name = "EscAfterStatusByteQuits",
                   .Before = {.Asked = 3, .RightFirstTime = 3, .Streak = 3, .LongestStreak = 3},
                   .Lines = {"midi 90", "key Esc"},
                   .Heard = Off,
                   .After = {.Asked = 3, .RightFirstTime = 3, .Streak = 3, .LongestStreak = 3}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The verdict told to a host ----------------------------------------------------------------

struct VerdictCase {
  // Names the case's folder as well as the test, so two cases with one name would write over each
  // other's files.
  const char* Name = "";
  std::vector<std::string> Lines{};  // {Tk} and {Wk} as above, ending with a quit key
  // Each verdict as (question k from 1, the note played: 'T', 'W' or 0 for a key, right, tries).
  std::vector<std::tuple<int, char, bool, uint16_t>> Told{};
};

class Verdicts : public testing::TestWithParam<VerdictCase> {};

// A file that cannot be opened gives an empty vector and no error, since the iterator of an
// unopened stream is at its end from the start.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays the same script twice, first with a listener and then without. The verdicts of the first
// run are compared with the case, and the picture and MIDI log of both runs with each other, which
// shows that listening changes nothing the student sees or hears.
TEST_P(Verdicts, GivenAListenerWhenAnswersAreJudgedThenEachIsToldOnceAndTheScreenAndBytesAreAsWithout) {
  const VerdictCase& c = GetParam();
  const std::vector<uint8_t> notes = NotesAsked(TestSeed, CPosition, 5);
  std::vector<AnswerVerdict> expected;
  // Turns the short form into real verdicts. If question 1 asks 60, {1, 'W', false, 2} becomes
  // asked 60, played 61, not right, second try.
  for (const auto& [question, played, right, tries] : c.Told) {
    uint8_t asked = notes[static_cast<size_t>(question - 1)];
    std::optional<uint8_t> note;
    // A played of 0 is a key press, and the note then stays empty rather than becoming note 0.
    if (played) note = static_cast<uint8_t>(played == 'T' ? asked : asked + 1);
    expected.push_back({asked, note, right, tries});
  }
  // A folder of the case's own: the cases may run at once.
  std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / ("verdicts-" + std::string(c.Name));
  std::filesystem::create_directories(folder);
  // The same run, heard and unheard: the picture after the answers and every byte sent.
  auto runOnce = [&](const std::string& name) {
    std::vector<std::string> lines = WithNotes(c.Lines);
    // The quit key is taken off and put back behind the dump, so the picture is taken while the
    // program is still waiting in a question. Lines must not be empty, as back() needs an element.
    std::string last = lines.back();
    lines.pop_back();
    lines.push_back("dump-png " + (folder / (name + ".png")).string());
    lines.push_back(last);
    // Both runs start from the same empty score, whatever an earlier test left in StartScore.
    StartScore = {};
    host::HostOptions options;
    // Each run has a log of its own, so the second does not overwrite the first before they are
    // compared.
    options.MidiLog = (folder / (name + ".log")).string();
    return host::RunScript(Script(lines), &PractiseFromSeed, options);
  };
  std::vector<AnswerVerdict> told;
  // The listener is a global holding a reference to the local vector. It must be cleared before
  // this test returns, or a later run would call into a vector that is gone.
  AnswerVerdictListener = [&](const AnswerVerdict& verdict) { told.push_back(verdict); };
  auto heard = runOnce("heard");
  // Clearing it here also makes the next run the unheard one.
  AnswerVerdictListener = nullptr;
  auto unheard = runOnce("unheard");

  EXPECT_EQ(heard.ExitCode, 0) << heard.Errors;
  // Compares order and number too, so a verdict told twice or not at all fails.
  EXPECT_EQ(told, expected);
  EXPECT_EQ(unheard.ExitCode, heard.ExitCode);
  EXPECT_EQ(FileBytes(folder / "heard.png"), FileBytes(folder / "unheard.png"));
  EXPECT_EQ(FileBytes(folder / "heard.log"), FileBytes(folder / "unheard.log"));
  // Two missing or empty logs would also be equal, so the comparison counts only if something was
  // logged.
  EXPECT_FALSE(FileBytes(folder / "heard.log").empty());
}

// The tries count up within a question and start again with the next: 1, 2 and 3 for question 1,
// then 1 for question 2.
INSTANTIATE_TEST_SUITE_P(
    Practice, Verdicts,
    testing::Values(VerdictCase{.Name = "WrongWrongRightThenNext",
                                .Lines = {"midi 90 {W1} 40", "midi 90 {W1} 40", "midi 90 {T1} 40", "midi 90 {T2} 40",
                                          "key Esc"},
                                .Told = {{1, 'W', false, 1}, {1, 'W', false, 2}, {1, 'T', true, 3}, {2, 'T', true, 1}}},
                    // A letter is a wrong try with no note; the quit key is no answer.
                    VerdictCase{.Name = "LetterKeyThenQuit",
                                .Lines = {R"(key "x")", "key Esc"},
                                .Told = {{1, 0, false, 1}}},
                    VerdictCase{.Name = "QuitAtOnce", .Lines = {R"(key "Q")"}, .Told = {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The clock marks --------------------------------------------------------------------------

struct ClockCase {
  const char* Name = "";
  std::vector<std::string> Lines{};
  // Left at its default when no answer came: the clock is not started and there are no marks.
  SessionClockRecord After{};
};

class ClockMarks : public testing::TestWithParam<ClockCase> {};

// The first answer sets the start mark even if it is wrong, and each later answer moves the latest
// mark. From 10:00:00, waits of 5 and 7 seconds put the marks at 10:00:05 and 10:00:12; the Esc 48
// seconds later leaves the latest mark there.
TEST_P(ClockMarks, GivenAnswersAtTimesWhenPractisingThenClockFromFirstToLatestAnswerNotTheQuit) {
  // Sets the time before the first wait, so the expected marks do not depend on the clock of the
  // computer running the test.
  std::vector<std::string> lines{"clock 10:00:00.00"};
  for (const std::string& line : WithNotes(GetParam().Lines)) lines.push_back(line);
  StartScore = {};

  auto run = host::RunScript(Script(lines), &PractiseFromSeed);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(SessionClock.ClockStarted, GetParam().After.ClockStarted);
  EXPECT_EQ(SessionClock.StartMark, GetParam().After.StartMark);
  EXPECT_EQ(SessionClock.LatestMark, GetParam().After.LatestMark);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ClockMarks,
    testing::Values(ClockCase{.Name = "WrongThenRightThenQuit",
                              .Lines = {"wait 5s", "midi 90 {W1} 40", "wait 7s", "midi 90 {T1} 40", "wait 48s",
                                        "key Esc"},
                              .After = {.ClockStarted = true, .StartMark = {10, 0, 5}, .LatestMark = {10, 0, 12}}},
                    ClockCase{.Name = "QuitBeforeAnyAnswer", .Lines = {"wait 30s", "key Esc"}, .After = {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- A note played back while an event sounds -------------------------------------------------

// The instrument: records what it hears and, at the first note of an event, plays a note back.
class AnsweringInstrument : public pc::InstrumentPort {
 public:
  // Called for each byte the program sends. The reply goes in while the event is still being sent,
  // so it is already waiting as input when the next question comes.
  void Send(uint8_t byte) override {
    Heard.push_back(byte);
    if (byte == EventNoteOn && !Replied) {
      // Set before the loop, so the instrument answers once only, and the later note-ons of the
      // event get no reply.
      Replied = true;
      for (uint8_t reply : Reply) Interface->Receive(reply);
    }
  }

  static constexpr uint8_t EventNoteOn = 0x99;  // the default events play on channel 10
  Bytes Reply;
  // Not owned, and null until the machine exists. It must be set before the first event sounds.
  pc::Mpu401* Interface = nullptr;
  Bytes Heard;
  bool Replied = false;
};

// Each idle poll of the keyboard takes the next step; none left ends the run.
class Steps : public pc::MachineHost {
 public:
  void IdlePoll() override {
    // Without this, a program that still waits for input would poll for ever.
    if (Left.empty()) throw pc::InputExhausted{};
    // The step is moved out and removed before it runs, so a step may itself add to Left.
    std::function<void()> step = std::move(Left.front());
    Left.pop_front();
    step();
  }
  std::deque<std::function<void()>> Left;
};

// The reply is the right note for question 2. Taken as an answer, it would make Asked 2; dropped,
// question 2 waits until the Esc and Asked stays 1.
TEST(EventSounding, GivenNotePlayedDuringRightAnswerEventWhenNextQuestionWaitsThenItDoesNotAnswer) {
  const std::vector<uint8_t> notes = NotesAsked(TestSeed, CPosition, 2);
  AnsweringInstrument instrument;
  instrument.Reply = {0x90, notes[1], 0x40};
  Steps steps;
  // The machine keeps pointers to the host and the instrument, so both are declared before it and
  // outlive it.
  pc::Machine machine({.Host = &steps, .MpuPresent = true, .Instrument = &instrument});
  // Closes the circle: the machine had to be given the instrument before there was an interface
  // for the instrument to answer through.
  instrument.Interface = machine.Mpu.get();
  // The steps refer to the machine, so they are added after it is built. The first plays the right
  // note for question 1.
  steps.Left = {[&] {
    for (uint8_t byte : {uint8_t{0x90}, notes[0], uint8_t{0x40}}) machine.Mpu->Receive(byte);
  }};
  // Esc as character 27 with scan code 1. It comes at a later poll, when question 2 is waiting.
  steps.Left.push_back([&] { machine.Keyboard.Push({27, 1}); });
  StartScore = {};

  EXPECT_EQ(machine.Run(&PractiseFromSeed), 0);

  // Shows that the note really was played back; without it the score would come out the same with
  // nothing to ignore.
  EXPECT_TRUE(instrument.Replied);
  // The whole stream, with nothing ticked off beforehand: the first Off is from start-up, the
  // second from question 1.
  EXPECT_EQ(Hex(instrument.Heard), Joined({Off, Off, Right, Off}));
  EXPECT_EQ(SessionScore, (SessionScoreRecord{.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1}));
}

}  // namespace
