#include "host/history/history_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
  const char* Name;
  const char* Line;
  bool Read;
};

class SessionLines : public testing::TestWithParam<LineCase> {};

TEST_P(SessionLines, GivenALineOfHistoryThenOnlyAWholeRecordIsRead) {
  EXPECT_EQ(host::ReadSessionLine(GetParam().Line).has_value(), GetParam().Read) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SessionLines,
    testing::Values(LineCase{"Whole", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67\r", true},
                    LineCase{"NameWithCommaAndQuote", "2026-12-24 10:00:00,4,\"a, \"\"b\"\"\",3,2,2,14,4.67", true},
                    LineCase{"Header", "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds", false},
                    LineCase{"FieldMissing", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14", false},
                    LineCase{"FieldTooMany", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67,9", false},
                    LineCase{"StampBroken", "2026-12-2x 10:00:00,0,\"C Position\",3,2,2,14,4.67", false},
                    LineCase{"RangeBeyondTheMenu", "2026-12-24 10:00:00,15,\"C Position\",3,2,2,14,4.67", false},
                    LineCase{"Negative", "2026-12-24 10:00:00,0,\"C Position\",-3,2,2,14,4.67", false},
                    LineCase{"QuoteLeftOpen", "2026-12-24 10:00:00,0,\"C Position,3,2,2,14,4.67", false},
                    LineCase{"SecondsInfinite", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,inf,4.67", false},
                    LineCase{"AverageNotANumber", "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,nan", false},
                    LineCase{"CutShort", "2026-12-24 10:0", false}, LineCase{"Empty", "", false}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

class QuestionLines : public testing::TestWithParam<LineCase> {};

TEST_P(QuestionLines, GivenALineOfQuestionsThenOnlyAWholeRecordIsRead) {
  EXPECT_EQ(host::ReadQuestionLine(GetParam().Line).has_value(), GetParam().Read) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, QuestionLines,
    testing::Values(LineCase{"Whole", "2026-12-24 10:00:00,1,60,C4,treble,1,2.5\r", true},
                    LineCase{"Sharp", "2026-12-24 10:00:00,2,42,F#2,bass,3,8.0", true},
                    LineCase{"NoTries", "2026-12-24 10:00:00,1,60,C4,treble,0,2.5", false},
                    LineCase{"UnknownStaff", "2026-12-24 10:00:00,1,60,C4,alto,1,2.5", false},
                    LineCase{"NoteBeyondMidi", "2026-12-24 10:00:00,1,128,C4,treble,1,2.5", false},
                    LineCase{"SecondsInfinite", "2026-12-24 10:00:00,1,60,C4,treble,1,inf", false},
                    LineCase{"Header", "started,question,note,note_name,staff,tries,seconds", false}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

TEST(HistoryTable, GivenPracticesAndQuestionsThenTheTableShowsTheLastPracticesAndTheMostMissedNotes) {
  std::string history =
      "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n"
      "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67\r\n"
      "a damaged line\r\n"
      "2026-12-24 11:00:00,8,\"All notes on the staff\",5,3,2,75,15.00\r\n";
  std::string questions =
      "started,question,note,note_name,staff,tries,seconds\r\n"
      "2026-12-24 10:00:00,1,48,C3,bass,1,2.5\r\n"
      "2026-12-24 10:00:00,2,52,E3,bass,3,8.0\r\n"
      "2026-12-24 10:00:00,3,48,C3,bass,2,3.5\r\n"
      "2026-12-24 11:00:00,1,60,C4,treble,1,1.0\r\n";
  EXPECT_EQ(host::HistoryTable(history, questions, 1),
            "The last 1 of 2 practices:\n"
            "started              range                              asked   first streak     time per note\n"
            "2026-12-24 11:00:00  All notes on the staff                 5     60%      2     1:15   15.00s\n"
            "\n"
            "The notes most often missed the first time:\n"
            "note    asked  missed   rate  per note\n"
            "E3          1       1   100%      8.0s\n"
            "C3          2       1    50%      3.0s\n");
}

// A damaged line may hold the largest counts its fields can; the table still shows them.
TEST(HistoryTable, GivenAPracticeWithTheLargestCountsThenItsRowShowsThem) {
  std::string history = "2026-12-24 10:00:00,0,\"C Position\",2147483647,2147483647,7,1e300,1e6\r\n";
  EXPECT_EQ(host::HistoryTable(history, "", 1),
            "The last 1 of 1 practices:\n"
            "started              range                              asked   first streak     time per note\n"
            "2026-12-24 10:00:00  C Position                         2147483647    100%      7 16666666666666:40 1000000.00s\n"
            "\n"
            "No questions recorded yet.\n");
}

TEST(HistoryTable, GivenNoFilesThenItSaysNothingIsRecordedYet) {
  EXPECT_EQ(host::HistoryTable("", ""),
            "No practice recorded yet: a practice is recorded when it ends with its report.\n\nNo questions recorded yet.\n");
}

}  // namespace
