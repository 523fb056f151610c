#include "host/history/history_figures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StepCase {
  const char* Name;
  int Note;
  const char* NoteName;
  int Step;
};

class ChartStaffSteps : public testing::TestWithParam<StepCase> {};

// A note stands where its name puts it: Bb4 on B's line, A#4 in A's space.
TEST_P(ChartStaffSteps, GivenANoteAndItsNameThenItStandsOnTheStepOfTheNamesLetter) {
  EXPECT_EQ(host::StaffStep(GetParam().Note, GetParam().NoteName), GetParam().Step);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, ChartStaffSteps,
    testing::Values(StepCase{"MiddleC", 60, "C4", 0}, StepCase{"NoName", 66, "", 3},
                    StepCase{"SharpOnTheLetterBelow", 66, "F#4", 3}, StepCase{"FlatOnTheLetterAbove", 66, "Gb4", 4},
                    StepCase{"BFlat", 70, "Bb4", 6}, StepCase{"ASharp", 70, "A#4", 5},
                    StepCase{"BNatural", 71, "B4", 6}, StepCase{"FlatInTheBass", 51, "Eb3", -5},
                    StepCase{"WhiteKeyUnderAForeignName", 59, "Bb3", -1}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.Name); });

}  // namespace
