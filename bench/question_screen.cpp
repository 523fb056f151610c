// Cost of drawing one whole question screen at 1024 x 768: clear, score lines, note, staff; and
// the same in C sharp major with signs before the notes, the most a signature draws.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "graphics/graphics_start.h"
#include "pc/pc.h"
#include "practice/accidental_signs.h"
#include "practice/grand_staff.h"
#include "practice/key_signature.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/session_clock.h"

namespace {

constexpr int Screens = 2000;  // per round
constexpr int Rounds = 7;
constexpr int16_t Ibm8514Driver = 6, HighResolutionMode = 1;

double MicrosecondsPerScreen() {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < Screens; ++i) {
    pc::ClearDevice();
    DrawScoreLines();
    StaffStep step = ChooseStaffStep();
    const bool bass = ChooseClef(step);
    const Accidental sign = ChooseAccidental(step);
    DrawNote(step, bass);
    DrawAccidental(step, bass, sign);
    DrawKeySignature();
    DrawGrandStaff();
  }
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / Screens;
}

}  // namespace

int main() {
  pc::MachineConfig config;
  config.Display = pc::Adapter::Ibm8514;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  ResetProgramState();
  PracticeRange = AllNotes;
  pc::RegisterBGIdriver(pc::DriverImage("IBM8514").data());
  int16_t driver = Ibm8514Driver, mode = HighResolutionMode;
  pc::InitGraph(driver, mode, "");
  if (pc::GraphResult() != 0) {
    std::printf("the 1024 x 768 mode did not start\n");
    return 1;
  }
  ScreenMetrics = {pc::GetMaxX(), pc::GetMaxY()};

  for (const char* words : {"", " in C# major with signs"}) {
    PracticeKey = {.Given = *words != 0, .Key = *words != 0 ? *KeyByName("C#") : KeyOfC, .Accidentals = *words != 0};
    MicrosecondsPerScreen();  // warm up
    std::array<double, Rounds> rounds{};
    for (double& round : rounds) round = MicrosecondsPerScreen();
    std::sort(rounds.begin(), rounds.end());
    std::printf("question screen at %d x %d%s: best %.1f us, median %.1f us per screen (goal: under 1000 us)\n",
                ScreenMetrics.MaxX + 1, ScreenMetrics.MaxY + 1, words, rounds.front(), rounds[Rounds / 2]);
  }
}
