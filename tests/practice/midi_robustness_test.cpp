// Bad input from the instrument: whatever arrives before it, a complete note-on is still judged,
// and the practice still ends with Esc.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graphics_start.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/answer_test_support.h"
#include "practice/midi_start.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/question_cycle.h"
#include "practice/session_score.h"

namespace {

using answer_test::AllNotesOff;
using answer_test::Bytes;
using answer_test::Hex;
using answer_test::Joined;
using answer_test::NotesAsked;
using answer_test::RightEvent;
using answer_test::WrongEvent;
using pc_test::PrintTo;

constexpr uint32_t TestSeed = 0x13579BDF;
constexpr uint8_t NoteOnChannel1 = 0x90;

void PractiseFromSeed() {
  ResetProgramState();
  OpenMidiInterface();
  PracticeRange = CPosition;
  RandomSeed = TestSeed;
  StartGraphics();
  do {
    pc::ClearDevice();
    AskQuestion();
  } while (!IsQuitKey(AnswerKey));
}

// Random bytes that cannot answer: without 0x90 no note-on on channel 1 can begin.
class Junk {
 public:
  uint8_t Next() {
    for (;;) {
      auto byte = static_cast<uint8_t>(Generator() & 0xFF);
      if (byte != NoteOnChannel1) return byte;
    }
  }
  Bytes Take(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(Next());
    return bytes;
  }

 private:
  std::mt19937 Generator{0xC1A5};
};

// What one look at the keyboard brings: bytes from the instrument, or a key.
struct Poll {
  Bytes Midi;
  bool Esc = false;
};

// The instrument: records what it hears and, at the given hearing of a trigger byte, sends a
// burst back at once, while the program is busy sending and takes nothing.
class BurstingInstrument : public pc::InstrumentPort {
 public:
  void Send(uint8_t byte) override {
    Heard.push_back(byte);
    if (byte == Trigger && ++TriggerHeard == TriggerAt)
      for (uint8_t reply : Burst) Interface->Receive(reply);
  }
  uint8_t Trigger = 0;
  int TriggerAt = 0;  // 0: never
  int TriggerHeard = 0;
  Bytes Burst;
  pc::Mpu401* Interface = nullptr;
  Bytes Heard;
};

// Each idle poll takes the next look; none left means the program would have waited for ever.
class Looks : public pc::MachineHost {
 public:
  void IdlePoll() override {
    if (Next == Left.size()) throw pc::InputExhausted{};
    const Poll& poll = Left[Next++];
    for (uint8_t byte : poll.Midi) Interface->Receive(byte);
    if (poll.Esc) Keyboard->Push({27, 1});
  }
  std::vector<Poll> Left;
  std::size_t Next = 0;
  pc::Mpu401* Interface = nullptr;
  pc::BiosKeyboard* Keyboard = nullptr;
};

constexpr std::size_t QueueLooksBeforeKey = 16;

// A look, written as one of:
//   "90 {T1} 40"  bytes in one look; {Tk} is the note question k asks, {Wk} one wrong for it
//   "junk N"      N random bytes, one a look      "burst N"  N random bytes in one look
//   "idle N"      N looks that bring nothing      "Esc"      the key, after a few idle looks
void AddLooks(const std::string& line, const std::vector<uint8_t>& notes, Junk& junk, std::vector<Poll>& looks) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  int count = 0;
  if (word == "Esc") {
    // A waiting key ends the wait before queued bytes are taken: let those go first.
    looks.insert(looks.end(), QueueLooksBeforeKey, Poll{});
    looks.push_back({.Midi = {}, .Esc = true});
  } else if (word == "junk" && words >> count) {
    for (int i = 0; i < count; ++i) looks.push_back({.Midi = {junk.Next()}});
  } else if (word == "burst" && words >> count) {
    looks.push_back({.Midi = junk.Take(count)});
  } else if (word == "idle" && words >> count) {
    looks.insert(looks.end(), static_cast<std::size_t>(count), Poll{});
  } else {
    Poll poll;
    for (std::istringstream hex(line); hex >> word;) {
      if (word.size() == 4 && word.front() == '{') {
        uint8_t note = notes[static_cast<std::size_t>(word[2] - '1')];
        poll.Midi.push_back(word[1] == 'T' ? note : static_cast<uint8_t>(note + 1));
      } else {
        poll.Midi.push_back(static_cast<uint8_t>(std::stoi(word, nullptr, 16)));
      }
    }
    looks.push_back(poll);
  }
}

struct BadInputCase {
  const char* Name = "";
  std::vector<std::string> Looks{};  // ending with Esc
  // A burst of this many random bytes when the instrument hears Trigger for the TriggerAt time.
  uint8_t Trigger = 0;
  int TriggerAt = 0;
  int BurstSize = 0;
  std::string Heard;  // everything the instrument hears, the start-up's all-notes-off first
  SessionScoreRecord After{};
};

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, GivenBadBytesFromTheInstrumentWhenACompleteNoteOnFollowsThenItIsJudgedAndEscEnds) {
  const BadInputCase& c = GetParam();
  const std::vector<uint8_t> notes = NotesAsked(TestSeed, CPosition, 2);
  Junk junk;
  BurstingInstrument instrument;
  Looks looks;
  for (const std::string& line : c.Looks) AddLooks(line, notes, junk, looks.Left);
  instrument.Trigger = c.Trigger;
  instrument.TriggerAt = c.TriggerAt;
  instrument.Burst = junk.Take(c.BurstSize);
  pc::Machine machine({.Host = &looks, .MpuPresent = true, .Instrument = &instrument});
  instrument.Interface = looks.Interface = machine.Mpu.get();
  looks.Keyboard = &machine.Keyboard;

  std::optional<int> exitCode;
  try {
    exitCode = machine.Run(&PractiseFromSeed);
  } catch (const pc::InputExhausted&) {
  }

  ASSERT_EQ(exitCode, 0) << "the program did not end at Esc";
  EXPECT_EQ(looks.Next, looks.Left.size());
  EXPECT_EQ(Hex(instrument.Heard), c.Heard);
  EXPECT_EQ(SessionScore, c.After);
}

const std::string Off{AllNotesOff}, Right{RightEvent}, Wrong{WrongEvent};
constexpr uint8_t AllNotesOffController = 0x7B;
constexpr uint8_t EventNoteOn = 0x99;  // the default events play on channel 10
// More than the program's queue holds, and more than the interface itself holds.
constexpr int OverQueue = 1500;
constexpr int OverInterface = 5000;
const SessionScoreRecord OneRightFirstTime{.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1};
const SessionScoreRecord OneAfterAWrongTry{.Asked = 1, .RightFirstTime = 0, .Streak = 0, .LongestStreak = 0};
const SessionScoreRecord TwoRightFirstTime{.Asked = 2, .RightFirstTime = 2, .Streak = 2, .LongestStreak = 2};

INSTANTIATE_TEST_SUITE_P(
    Instrument, BadInput,
    testing::Values(
        BadInputCase{.Name = "RandomBytesBetweenAnswers",
                     .Looks = {"90 {T1} 40", "junk 100000", "90 {T2} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off, Right, Off}),
                     .After = TwoRightFirstTime},
        BadInputCase{.Name = "RandomBurstsBetweenAnswers",
                     .Looks = {"90 {T1} 40", "burst 700", "idle 700", "burst 700", "idle 700", "90 {T2} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off, Right, Off}),
                     .After = TwoRightFirstTime},
        // After a wrong note, the same status byte left out: none of these notes is an answer.
        BadInputCase{.Name = "RunningStatusNoteOnsAfterAnAnswer",
                     .Looks = {"90 {W1} 40", "{T1} 40 {T1} 00 {T1} 40", "90 {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Wrong, Off, Right, Off}),
                     .After = OneAfterAWrongTry},
        BadInputCase{.Name = "RunningStatusNoteOnsWhileWaiting",
                     .Looks = {"{T1} 40 {T1} 40", "idle 4", "90 {W1} 40", "{T1} 40", "90 {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Wrong, Off, Right, Off}),
                     .After = OneAfterAWrongTry},
        // 0xFF must not read as the empty queue, nor as a note.
        BadInputCase{.Name = "RealTimeBytesBetweenStatusAndNoteTogether",
                     .Looks = {"90 F8 FE FF FA FC {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        BadInputCase{.Name = "RealTimeBytesBetweenStatusAndNoteApart",
                     .Looks = {"90", "idle 3", "FF", "F8", "idle 3", "FE FF", "{T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        BadInputCase{.Name = "SysexWithNoteNumbersInside",
                     .Looks = {"F0 7E 7F 06 01 {W1} 40 {W1} 40 F7", "90 {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        BadInputCase{.Name = "SysexArrivingInPieces",
                     .Looks = {"F0 43", "10 {W1}", "40 {W1} 40", "F7", "90 {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        BadInputCase{.Name = "FullQueueWhileTheWaitRuns",
                     .Looks = {"burst 1500", "idle 1100", "90 {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        BadInputCase{.Name = "FullInterfaceWhileTheWaitRuns",
                     .Looks = {"burst 5000", "idle 5000", "90 {T1} 40", "Esc"},
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        // At start-up, before the first wait.
        BadInputCase{.Name = "FullQueueBeforeTheFirstWait",
                     .Looks = {"90 {T1} 40", "Esc"},
                     .Trigger = AllNotesOffController, .TriggerAt = 1, .BurstSize = OverInterface,
                     .Heard = Joined({Off, Off, Right, Off}),
                     .After = OneRightFirstTime},
        // As a wrong answer ends its wait, before the queue is emptied.
        BadInputCase{.Name = "FullQueueAsAWaitEnds",
                     .Looks = {"90 {W1} 40", "90 {T1} 40", "Esc"},
                     .Trigger = AllNotesOffController, .TriggerAt = 2, .BurstSize = OverQueue,
                     .Heard = Joined({Off, Off, Wrong, Off, Right, Off}),
                     .After = OneAfterAWrongTry},
        BadInputCase{.Name = "FullQueueDuringAnAnswerEvent",
                     .Looks = {"90 {T1} 40", "90 {T2} 40", "Esc"},
                     .Trigger = EventNoteOn, .TriggerAt = 1, .BurstSize = OverInterface,
                     .Heard = Joined({Off, Off, Right, Off, Right, Off}),
                     .After = TwoRightFirstTime}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
