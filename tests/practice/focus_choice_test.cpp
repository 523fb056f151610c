#include "practice/focus_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/home_directory.h"
#include "practice/key_signature.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int Draws = 10'000;

// A history in which every note of the range was answered 40 times, right the first time in
// three seconds, but for `missed`, which took three tries and six seconds each time; a missed
// note that no step of the range gives as written (F#4) was asked in a key.
std::string History(int missed) {
  std::vector<int> notes;
  for (int step : RangeSteps()) notes.push_back(StaffStepToMidiNote(static_cast<StaffStep>(step)));
  if (std::find(notes.begin(), notes.end(), missed) == notes.end()) notes.push_back(missed);
  std::string text = "started,question,note,note_name,staff,tries,seconds\r\n";
  for (int round = 0; round < 40; ++round)
    for (int note : notes) {
      text += "2026-12-24 10:00:00," + std::to_string(round + 1) + "," + std::to_string(note) + ",X," +
              (note < 60 ? "bass," : "treble,") + (note == missed ? "3,6.0" : "1,3.0") + "\r\n";
    }
  // A damaged line and a foreign one are passed over.
  return text + "2026-12-24 10:00:00,1,60\r\nnot a question at all\r\n";
}

// FOCUS started on a drive whose Questions.csv holds `questions`.
void LoadFocus(const std::string& questions) {
  pc_test::TempFolder folder;
  pc::MachineConfig config;
  config.DriveFolder = folder.Path;
  config.ProgramWords = {"FOCUS"};
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  ResetProgramState();
  FindHomeDirectory();
  pc_test::WriteHostFile(folder.Path / "Questions.csv", questions);
  CheckFocusWord();
}

class FocusChoice : public testing::Test {
 protected:
  // The program started with these words on a drive whose Questions.csv holds `history`.
  std::map<int, int> NotesDrawn(std::vector<std::string> words, bool withHistory, int missed) {
    pc_test::TempFolder folder;
    pc::MachineConfig config;
    config.DriveFolder = folder.Path;
    config.ProgramWords = std::move(words);
    pc::Machine machine(config);
    pc::MachineScope scope(machine);
    ResetProgramState();
    FindHomeDirectory();
    PracticeRange = CPosition;
    if (withHistory) pc_test::WriteHostFile(folder.Path / "Questions.csv", History(missed));
    CheckFocusWord();
    CheckKeyWords();
    RandomSeed = 12345;
    std::map<int, int> drawn;
    for (int i = 0; i < Draws; ++i) ++drawn[StaffStepToMidiNote(ChooseStaffStep())];
    return drawn;
  }
};

TEST_F(FocusChoice, GivenFocusAndANoteMissedFarMoreThenItComesUpEightTimesAsOftenOrMoreAndEveryNoteStill) {
  PracticeRange = CPosition;
  std::vector<int> steps = RangeSteps();
  int missed = StaffStepToMidiNote(static_cast<StaffStep>(steps[2]));
  std::map<int, int> drawn = NotesDrawn({"focus"}, true, missed);
  ASSERT_EQ(drawn.size(), steps.size()) << "every note of the range comes up";
  int others = 0;
  for (auto [note, count] : drawn)
    if (note != missed) others += count;
  double otherAverage = static_cast<double>(others) / static_cast<double>(steps.size() - 1);
  // Weights: 4 for a note never missed in average time, 4 + 32 + 8 for the one always missed at
  // twice the time: eleven times as likely; at least eight times, allowing for the draws.
  EXPECT_GT(drawn[missed], 8 * otherAverage) << drawn[missed] << " against " << otherAverage;
  for (auto [note, count] : drawn) EXPECT_GT(count, 50) << note;
}

// F#4 missed every time: in G major the F4 step sounds it and weighs as the miss; in C major
// that step is F4, never missed, and as likely as any other.
TEST_F(FocusChoice, GivenFSharpMissedThenTheFStepComesUpMoreInGMajorAndNotInCMajor) {
  constexpr int FSharp4 = 66, FStep = 65;
  const std::map<int, int> inG = NotesDrawn({"FOCUS", "KEY=G"}, true, FSharp4);
  const std::map<int, int> inC = NotesDrawn({"FOCUS", "KEY=C"}, true, FSharp4);
  PracticeRange = CPosition;
  const size_t steps = RangeSteps().size();
  ASSERT_EQ(inG.size(), steps);
  ASSERT_EQ(inC.size(), steps);
  int othersInG = 0;
  for (auto [note, count] : inG)
    if (note != FStep) othersInG += count;
  EXPECT_GT(inG.at(FStep), 8 * othersInG / static_cast<int>(steps - 1)) << inG.at(FStep);
  for (auto [note, count] : inC) EXPECT_NEAR(count, Draws / static_cast<double>(steps), 250) << note;
}

TEST_F(FocusChoice, GivenNoFocusThenTheChoiceIsTheRangesOwnWhateverTheHistory) {
  std::map<int, int> plain = NotesDrawn({}, false, 0);
  std::map<int, int> withHistory = NotesDrawn({"VGA"}, true, 67);
  EXPECT_EQ(plain, withHistory);
}

TEST_F(FocusChoice, GivenFocusWithoutAHistoryThenEveryNoteOfTheRangeIsAsLikely) {
  std::map<int, int> drawn = NotesDrawn({"FOCUS"}, false, 0);
  PracticeRange = CPosition;
  ASSERT_EQ(drawn.size(), RangeSteps().size());
  for (auto [note, count] : drawn) EXPECT_NEAR(count, Draws / static_cast<double>(drawn.size()), 250) << note;
}

constexpr uint8_t MiddleC = 60;
constexpr uint32_t NeverAsked = 4, AlwaysMissed = 4 + 32;

struct WeightCase {
  const char* Name;
  std::string Line;
  uint32_t Weight;
};
void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.Name; }

class FocusLines : public testing::TestWithParam<WeightCase> {};

// One question, missed; a line that --history would skip weighs nothing here either.
TEST_P(FocusLines, GivenOneMissedQuestionThenMiddleCWeighsMoreOnlyWhenItsLineIsWhole) {
  LoadFocus("started,question,note,note_name,staff,tries,seconds\r\n" + GetParam().Line + "\r\n");
  EXPECT_EQ(FocusWeight(MiddleC), GetParam().Weight);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FocusLines,
    testing::Values(WeightCase{"Whole", "2026-12-24 10:00:00,1,60,C4,treble,3,6.0", AlwaysMissed},
                    WeightCase{"RightFirstTime", "2026-12-24 10:00:00,1,60,C4,treble,1,6.0", NeverAsked},
                    WeightCase{"StampBroken", "2026-12-24,1,60,C4,treble,3,6.0", NeverAsked},
                    WeightCase{"UnknownStaff", "2026-12-24 10:00:00,1,60,C4,alto,3,6.0", NeverAsked},
                    WeightCase{"SecondsTwoDecimals", "2026-12-24 10:00:00,1,60,C4,treble,3,6.00", NeverAsked},
                    // Whole but for its length: a note name no practice writes.
                    WeightCase{"LongerThanAnyRecord",
                               "2026-12-24 10:00:00,1,60," + std::string(200, 'C') + ",treble,3,6.0", NeverAsked}),
    [](const testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.Name); });

// Only the last 1,000 questions count: a miss before them is forgotten, one among them is not.
TEST(FocusWindow, GivenAMissFollowedByRightAnswersThenItCountsWhileAmongTheLastThousand) {
  const std::string miss = "2026-12-24 10:00:00,1,62,D4,treble,3,2.0\r\n";
  auto rights = [](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "2026-12-24 10:00:00,2,60,C4,treble,1,2.0\r\n";
    return text;
  };
  LoadFocus(miss + rights(FocusRecentQuestions - 1));
  EXPECT_EQ(FocusWeight(MiddleC + 2), AlwaysMissed);
  LoadFocus(miss + rights(FocusRecentQuestions));
  EXPECT_EQ(FocusWeight(MiddleC + 2), NeverAsked);
}

}  // namespace
