#pragma once
// The program word FOCUS: the note choice within the range prefers the notes that the practice
// history shows missed the first time, or slow. Every note of the range stays possible, and the
// draws come from the program's own generator, so a run with the same start stays the same run.
#include <array>
#include <cstdint>
#include <vector>

// How many of the last questions answered count, so that old misses fade.
constexpr std::size_t FocusRecentQuestions = 1000;

struct FocusState {
  bool On = false;
  std::array<uint16_t, 128> Asked{}, Missed{};
  std::array<uint32_t, 128> Tenths{};
};
inline FocusState Focus;
inline void ResetFocus() { Focus = {}; }

// Looks for FOCUS among the program's words, in any case, and when it is there reads the history
// from the home directory. At the start, once the home directory is known.
void CheckFocusWord();
// A note's weight: 4, and up to 32 more as often as it was missed first time, and up to 8 more
// as much slower than the average note it was.
uint32_t FocusWeight(uint8_t note);
// One of `steps`, drawn in proportion to their notes' weights.
int ChooseFocusedStep(const std::vector<int>& steps);
