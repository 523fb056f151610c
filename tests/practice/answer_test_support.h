#pragma once
// What the tests of the answers share: MIDI bytes written as the instrument's log shows them,
// the bytes of the default events, scripts built line by line, and the notes a seed will ask.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "practice/grand_staff.h"
#include "practice/practice_range.h"

namespace answer_test {

using Bytes = std::vector<uint8_t>;

// Two hex digits a byte, capitals, one blank between: "C9 63 B9".
inline std::string Hex(const Bytes& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

inline std::string Hex(uint8_t byte) { return Hex(Bytes{byte}); }

// Byte runs joined with one blank, the empty ones left out.
inline std::string Joined(std::initializer_list<std::string_view> runs) {
  std::string text;
  for (std::string_view run : runs) {
    if (run.empty()) continue;
    if (!text.empty()) text += ' ';
    text += run;
  }
  return text;
}

// The events with the default settings, as the instrument hears them.
inline constexpr std::string_view RightEvent = "C9 63 B9 07 64 99 36 64 99 36 00 C9 01 B9 07 64";
inline constexpr std::string_view WrongEvent = "C9 63 B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64";
// Controller 123 under running status; the UART command before it goes to the command port.
inline constexpr std::string_view AllNotesOff = "7B 00";

inline std::string Script(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) (text += line) += '\n';
  return text;
}

// The notes that questions in a range ask, one after another, when the generator starts from
// the seed: the program's own choice replayed. The generator is left as it was.
inline std::vector<uint8_t> NotesAsked(uint32_t seed, uint8_t range, int count) {
  const uint32_t savedSeed = RandomSeed;
  const uint8_t savedRange = PracticeRange;
  RandomSeed = seed;
  PracticeRange = range;
  std::vector<uint8_t> notes;
  for (int i = 0; i < count; ++i) {
    StaffStep step = ChooseStaffStep();
    ChooseClef(step);
    notes.push_back(StaffStepToMidiNote(step));
  }
  RandomSeed = savedSeed;
  PracticeRange = savedRange;
  return notes;
}

}  // namespace answer_test
