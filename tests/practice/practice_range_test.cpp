#include "practice/practice_range.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "pc/pc.h"

namespace {

struct StepNoteCase {
  int Step;
  int Note;
};

void PrintTo(const StepNoteCase& c, std::ostream* os) { *os << "step " << c.Step; }

class StaffStepNotes : public testing::TestWithParam<StepNoteCase> {};

TEST_P(StaffStepNotes, GivenStepWhenConvertedThenMidiNoteOfThatLineOrSpace) {
  EXPECT_EQ(StaffStepToMidiNote(static_cast<StaffStep>(GetParam().Step)), GetParam().Note);
}

INSTANTIATE_TEST_SUITE_P(Scale, StaffStepNotes,
                         testing::Values(StepNoteCase{.Step = 0, .Note = 19}, StepNoteCase{.Step = 6, .Note = 29},
                                         StepNoteCase{.Step = 14, .Note = 43}, StepNoteCase{.Step = 22, .Note = 57},
                                         StepNoteCase{.Step = 24, .Note = 60}, StepNoteCase{.Step = 26, .Note = 64},
                                         StepNoteCase{.Step = 34, .Note = 77}, StepNoteCase{.Step = 35, .Note = 79},
                                         StepNoteCase{.Step = 43, .Note = 93}));

struct RangeCase {
  uint8_t Range;
  std::set<int> Steps;
};

std::set<int> Span(int first, int last) {
  std::set<int> steps;
  for (int s = first; s <= last; ++s) steps.insert(s);
  return steps;
}

std::set<int> Join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

void PrintTo(const RangeCase& c, std::ostream* os) { *os << "range " << int(c.Range); }

class RangeSteps : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeSteps, GivenRangeWhenManyNotesChosenThenExactlyItsStepsAppear) {
  PracticeRange = GetParam().Range;
  RandomSeed = 12345;
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) seen.insert(ChooseStaffStep());
  EXPECT_EQ(seen, GetParam().Steps);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeSteps,
    testing::Values(RangeCase{CPosition, Join(Span(17, 21), Span(24, 28))}, RangeCase{MiddleCPosition, Span(20, 28)},
                    RangeCase{GPosition, Join(Span(14, 18), Span(28, 32))},
                    RangeCase{DPosition, Join(Span(18, 22), Span(25, 29))},
                    RangeCase{EPosition, Join(Span(19, 23), Span(26, 30))},
                    RangeCase{FPosition, Join(Span(20, 24), Span(27, 31))},
                    RangeCase{APosition, Join(Span(15, 19), Span(29, 33))},
                    RangeCase{BPosition, Join(Span(16, 20), Span(30, 34))}, RangeCase{OnStaff, Span(13, 35)},
                    RangeCase{AboveStaff, Span(35, 43)}, RangeCase{BelowStaff, Span(6, 14)},
                    RangeCase{AboveOrBelowStaff, Join(Span(6, 14), Span(35, 43))}, RangeCase{AllNotes, Span(6, 43)},
                    RangeCase{BassClefAndBelow, Span(6, 24)}, RangeCase{TrebleClefAndAbove, Span(24, 43)}));

TEST(RandomBelow, GivenSameSeedWhenDrawnThenSameSequenceEachInRange) {
  RandomSeed = 99;
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(RandomBelow(7));
  RandomSeed = 99;
  for (int i = 0; i < 100; ++i) {
    int value = RandomBelow(7);
    EXPECT_EQ(value, first[i]);
    EXPECT_LT(value, 7);
  }
}

TEST(RandomBelow, GivenAboveOrBelowRangeWhenGroupDrawnFirstThenItDecidesTheStaff) {
  // The group number comes first from the generator: replay it to see which way it went.
  PracticeRange = AboveOrBelowStaff;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    RandomSeed = seed;
    bool above = RandomBelow(2) == 1;
    RandomSeed = seed;
    int step = ChooseStaffStep();
    EXPECT_EQ(above, step >= 35) << "seed " << seed;
  }
}

TEST(RandomBelow, GivenClockWhenSeededThenSeedComesFromTheTimeOfDay) {
  pc::VirtualClock clock(((10 * 60 + 30) * 60 + 15) * 1'000'000LL + 420'000);
  pc::MachineConfig config;
  config.Clock = &clock;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  SeedRandomFromClock();
  EXPECT_EQ(RandomSeed, (10u << 24) | (30u << 16) | (15u << 8) | 42u);
}

}  // namespace
