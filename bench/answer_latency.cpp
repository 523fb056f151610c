// Answer latency: from a note-on handed to the interface until the last byte of the answer
// event reaches the instrument, on the virtual PC with the real question cycle.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "graphics/graphics_start.h"
#include "pc/pc.h"
#include "practice/midi_start.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/question_cycle.h"
#include "practice/session_score.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Answers = 10000;
constexpr int WarmUpAnswers = 200;
// After a note the wait's all-notes-off (7B 00), then the event's sixteen bytes.
constexpr int BytesUntilEventEnds = 2 + 16;

struct Measure {
  Clock::time_point NoteOn;
  int BytesSinceNoteOn = -1;  // -1: no note in flight
  std::vector<double> Microseconds;
  int Missing = 0;  // answers whose event did not end within the bytes expected
};
Measure Run;

class TimingInstrument : public pc::InstrumentPort {
 public:
  void Send(uint8_t) override {
    if (Run.BytesSinceNoteOn < 0) return;
    if (++Run.BytesSinceNoteOn < BytesUntilEventEnds) return;
    std::chrono::duration<double, std::micro> elapsed = Clock::now() - Run.NoteOn;
    Run.Microseconds.push_back(elapsed.count());
    Run.BytesSinceNoteOn = -1;
  }
};

// Plays the right note at each question's first look at the keyboard; Esc once all are played.
class Student : public pc::MachineHost {
 public:
  void IdlePoll() override {
    if (Run.BytesSinceNoteOn >= 0) {
      ++Run.Missing;
      Run.BytesSinceNoteOn = -1;
    }
    if (Played == WarmUpAnswers + Answers) {
      Machine->Keyboard.Push({27, 1});
      return;
    }
    if (Played++ == WarmUpAnswers) Run.Microseconds.clear();
    Run.BytesSinceNoteOn = 0;
    Run.NoteOn = Clock::now();
    for (uint8_t byte : {uint8_t{0x90}, TargetNote, uint8_t{0x40}}) Machine->Mpu->Receive(byte);
  }
  pc::Machine* Machine = nullptr;
  int Played = 0;
};

void Practise() {
  ResetProgramState();
  OpenMidiInterface();
  PracticeRange = AllNotes;
  RandomSeed = 0x0C0FFEE0;
  StartGraphics();
  do {
    pc::ClearDevice();
    AskQuestion();
  } while (!IsQuitKey(AnswerKey));
}

double Percentile(const std::vector<double>& sorted, double fraction) {
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

}  // namespace

int main() {
  TimingInstrument instrument;
  Student student;
  pc::Machine machine({.Host = &student, .MpuPresent = true, .Instrument = &instrument});
  student.Machine = &machine;
  int exitCode = machine.Run(&Practise);

  std::vector<double> sorted = Run.Microseconds;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) {
    std::printf("no answer event was heard (exit code %d)\n", exitCode);
    return 1;
  }
  std::printf("answer latency over %zu answers: p50 %.2f us, p99 %.2f us, max %.2f us (goal: p99 under 100 us)\n",
              sorted.size(), Percentile(sorted, 0.50), Percentile(sorted, 0.99), sorted.back());
  std::printf("right first time %d of %d asked; %d answers without a whole event; exit code %d\n",
              SessionScore.RightFirstTime, SessionScore.Asked, Run.Missing, exitCode);
}
