#include "practice/practice_range.h"

#include <array>

#include "pc/pc.h"

namespace {

constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t DosGetTime = 0x2C;
constexpr int StepsPerOctave = 7;
constexpr int SemitonesPerOctave = 12;
// G, A, B, C, D, E, F of the lowest octave of the scale, as MIDI notes.
constexpr std::array<uint8_t, StepsPerOctave> OctaveBase = {19, 21, 23, 24, 26, 28, 29};

// A linear congruential generator with the constants of the Borland run-time.
constexpr uint32_t RandomMultiplier = 134775813;

}  // namespace

uint8_t StaffStepToMidiNote(StaffStep step) {
  return static_cast<uint8_t>(OctaveBase[step % StepsPerOctave] + SemitonesPerOctave * (step / StepsPerOctave));
}

void SeedRandomFromClock() {
  pc::Registers regs;
  regs.SetAH(DosGetTime);
  pc::Intr(DosInterrupt, regs);
  RandomSeed = (static_cast<uint32_t>(regs.CX) << 16) | regs.DX;
}

uint16_t RandomBelow(uint16_t n) {
  RandomSeed = RandomSeed * RandomMultiplier + 1;
  return static_cast<uint16_t>((static_cast<uint64_t>(RandomSeed) * n) >> 32);
}

StaffStep ChooseStaffStep() {
  // Two hand positions a given number of steps apart: the group is drawn before the note.
  auto twoPositions = [](int lowest, int apart) {
    int group = RandomBelow(2);
    return lowest + apart * group + RandomBelow(5);
  };
  int step = 0;
  switch (PracticeRange) {
    case CPosition: step = twoPositions(17, 7); break;
    case MiddleCPosition: step = 20 + RandomBelow(9); break;
    case GPosition: step = twoPositions(14, 14); break;
    case DPosition: step = twoPositions(18, 7); break;
    case EPosition: step = twoPositions(19, 7); break;
    case FPosition: step = twoPositions(20, 7); break;
    case APosition: step = twoPositions(15, 14); break;
    case BPosition: step = twoPositions(16, 14); break;
    case OnStaff: step = 13 + RandomBelow(23); break;
    case AboveStaff: step = 35 + RandomBelow(9); break;
    case BelowStaff: step = 6 + RandomBelow(9); break;
    case AboveOrBelowStaff: step = RandomBelow(2) == 1 ? 35 + RandomBelow(9) : 6 + RandomBelow(9); break;
    case AllNotes: step = 6 + RandomBelow(38); break;
    case BassClefAndBelow: step = 6 + RandomBelow(19); break;
    case TrebleClefAndAbove: step = 24 + RandomBelow(20); break;
    default: break;
  }
  return static_cast<StaffStep>(step);
}

void ResetPracticeRange() {
  PracticeRange = CPosition;
  RandomSeed = 0;
}
