// Cost of the PC calls the program makes in its tightest loops: a port read (the MPU-401 status
// polls) and a keyboard peek (every idle poll of the menus).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "pc/pc.h"

namespace {

constexpr long Calls = 50'000'000;  // per round
constexpr int Rounds = 7;
constexpr uint16_t UnclaimedPort = 0x2F8;
volatile uint32_t Sink = 0;

template <typename Body>
double NanosecondsPerCall(Body body) {
  uint32_t sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < Calls; ++i) sum += body();
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  Sink = sum;
  return elapsed.count() / Calls;
}

// Best and median of several rounds: the best is the cost itself, the median shows the noise of
// a shared machine.
template <typename Body>
void Report(const char* name, Body body) {
  NanosecondsPerCall(body);  // warm up
  std::array<double, Rounds> rounds{};
  for (double& round : rounds) round = NanosecondsPerCall(body);
  std::sort(rounds.begin(), rounds.end());
  std::printf("%-40s best %6.2f ns, median %6.2f ns per call\n", name, rounds.front(), rounds[Rounds / 2]);
}

}  // namespace

int main() {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.Keyboard.Push({'a', 0x1E});

  Report("pc::PortIn, unclaimed port", [] { return uint32_t{pc::PortIn(UnclaimedPort)}; });
  Report("pc::Intr(0x16) peek, key waiting", [] {
    pc::Registers regs;
    regs.AX = 0x0100;
    pc::Intr(0x16, regs);
    return uint32_t{regs.AX} + (regs.Zero() ? 1u : 0u);
  });
  std::printf("(%d rounds of %ld calls each; goal: under 10 ns)\n", Rounds, Calls);
  return 0;
}
