#include "host/history/history_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
