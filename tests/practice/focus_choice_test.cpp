#include "practice/focus_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/home_directory.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int Draws = 10'000;

// A history in which every note of the range was answered 40 times, right the first time in
// three seconds, but for `missed`, which took three tries and six seconds each time.
std::string History(int missed) {
  std::string text = "started,question,note,note_name,staff,tries,seconds\r\n";
  for (int round = 0; round < 40; ++round)
    for (int step : RangeSteps()) {
      int note = StaffStepToMidiNote(static_cast<StaffStep>(step));
      text += "2026-12-24 10:00:00," + std::to_string(round + 1) + "," + std::to_string(note) + ",X," +
              (note < 60 ? "bass," : "treble,") + (note == missed ? "3,6.0" : "1,3.0") + "\r\n";
    }
  // A damaged line and a foreign one are passed over.
  return text + "2026-12-24 10:00:00,1,60\r\nnot a question at all\r\n";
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

}  // namespace
