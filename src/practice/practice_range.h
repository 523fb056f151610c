#pragma once
// The note ranges the student practises, the menu that picks one, and the random choice of a
// note in them.
#include <cstdint>
#include <vector>

// Diatonic steps upwards from G0, one line or one space of the staff each; 24 is middle C.
using StaffStep = uint8_t;

// Codes of the ranges; the range menu lists them in another order.
enum PracticeRangeCode : uint8_t {
  CPosition = 0,
  MiddleCPosition = 1,
  GPosition = 2,
  DPosition = 3,
  EPosition = 4,
  FPosition = 5,
  APosition = 6,
  BPosition = 7,
  OnStaff = 8,
  AboveStaff = 9,
  BelowStaff = 10,
  AboveOrBelowStaff = 11,
  AllNotes = 12,
  BassClefAndBelow = 13,
  TrebleClefAndAbove = 14,
};

inline uint8_t PracticeRange = CPosition;

uint8_t StaffStepToMidiNote(StaffStep step);

// The generator behind RandomBelow: seeded once from the time of day.
inline uint32_t RandomSeed = 0;
void SeedRandomFromClock();
// A uniformly distributed integer in 0 .. n - 1 (0 when n is 0).
uint16_t RandomBelow(uint16_t n);

StaffStep ChooseStaffStep();
// Every step the range can ask.
std::vector<int> RangeSteps();

// The range's line in the range menu, 0 for its first, and that line's text.
uint8_t RangeMenuPosition(uint8_t range);
const char* RangeMenuText(uint8_t range);

// The range menu, once before graphics start: sets PracticeRange, opens the options screen when
// asked, and ends the program on Esc.
void ChoosePracticeRange();
// The advice for the ranges with notes below the staff; waits for a key or a mouse button.
void ShowLowNotesNotice();

void ResetPracticeRange();
