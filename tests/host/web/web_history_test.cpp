/*
 * Checks the page's two uses of history text: judging a file handed to it by name and content, and
 * turning the session and question CSV texts into the chart's JSON. The judging runs through a
 * table of file texts built from the constants below, each damaged or varied in one spot. The JSON
 * is searched for fragments rather than compared whole, so fields a test does not name may change
 * without breaking it.
 */
#include "host/web/web_history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string HistoryHead = "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n";
// The figures agree with each other: 2 questions in 8 seconds average 4.00.
const std::string SessionLine = "2026-12-24 10:00:00,0,\"C Position\",2,1,1,8,4.00\r\n";
const std::string QuestionsHead = "started,question,note,note_name,staff,tries,seconds\r\n";
const std::string QuestionLine = "2026-12-24 10:00:00,1,65,F4,treble,1,5.0\r\n";
const std::string Settings = "15\r\n1\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n";

struct FileCase {
  const char* Name;
  std::string Text;
  std::string Trouble;  // empty: the file is taken
};

TEST(DriveFileTrouble, GivenAFileHandedToThePageThenOnlyAWholeOneOfTheThreeIsTaken) {
  const FileCase cases[] = {
      {"History.csv", HistoryHead + SessionLine, ""},
      {"History.csv", HistoryHead, ""},
      {"History.csv", HistoryHead + SessionLine + "2026-12-24 10:00:00,0,\"C Position\",2,1,1,8,4.00,\"ended early\"\n", ""},
      {"History.csv", SessionLine, "History.csv: its first line is not the header of History.csv"},
      {"History.csv", HistoryHead + SessionLine + "2026-12-24 10:00:00,0,\"C Position,2,1,1,8,4.00\r\n", "History.csv: line 3 is damaged"},
      {"History.csv", HistoryHead + "\r\n" + SessionLine + "\r\n", ""},
      {"History.csv", "", "History.csv: the file is empty"},
      {"History.csv", HistoryHead + std::string("\0\0", 2), "History.csv: it is no text file"},
      {"Questions.csv", QuestionsHead + QuestionLine, ""},
      {"Questions.csv", QuestionsHead + "2026-12-24 10:00:00,1,65,F4,alto,1,5.0\r\n", "Questions.csv: line 2 is damaged"},
      {"Questions.csv", HistoryHead + SessionLine, "Questions.csv: its first line is not the header of Questions.csv"},
      {"Clavimar.ini", Settings, ""},
      {"Clavimar.ini", "15\n1\n10\n99\n-54\n+100\n10\n99\n55\n100", ""},
      {"Clavimar.ini", Settings + "\r\n", ""},
      {"Clavimar.ini", "15\r\n1\r\n10\r\nninety\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n", "Clavimar.ini: line 4 is not a number"},
      {"Clavimar.ini", "15\r\n1\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n", "Clavimar.ini: it has 9 of its ten settings"},
      {"Clavimar.ini", "32768\r\n1\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n", "Clavimar.ini: line 1 is not a number"},
      {"Clavimar.ini", Settings + "7\r\n", "Clavimar.ini: it has more than ten lines"},
      {"Notes.txt", "anything", "Notes.txt is none of History.csv, Questions.csv and Clavimar.ini"},
  };
  for (const FileCase& c : cases) EXPECT_EQ(host::DriveFileTrouble(c.Name, c.Text), c.Trouble) << c.Name << ": " << c.Text;
}

TEST(HistoryChartJson, GivenARangeNameWithQuotesAndControlsThenTheyAreEscapedAsJsonText) {
  std::string json = host::HistoryChartJson(HistoryHead + "2026-12-24 10:00:00,0,\"Say \"\"C\"\"\\\t\",2,1,1,8,4.00\r\n", "");
  EXPECT_NE(json.find("\"rangeName\":\"Say \\\"C\\\"\\\\\\u0009\""), std::string::npos) << json;
}

// The page draws what the desktop's chart does: a practice of one question at its question's
// seconds, its place on the axis, the range named with its key, a flat before Bb3.
TEST(HistoryChartJson, GivenAPracticeInAKeyOfOneQuestionThenThePageHasItsSecondsPlaceKeyAndSign) {
  // The session line claims 0 seconds and an average of 0.00, so the 9.5 expected below can come
  // only from the question line with the same start time.
  std::string json = host::HistoryChartJson(HistoryHead + "2026-12-24 10:00:00,0,\"C Position\",1,1,1,0,0.00,key F\r\n",
                                            QuestionsHead + "2026-12-24 10:00:00,1,58,Bb3,bass,1,9.5\r\n");
  for (const char* part : {"\"secondsPerNote\":9.5,\"at\":0.5,", "\"name\":\"C Position in F major\"}",
                           "\"name\":\"Bb3\",\"step\":-1,\"sign\":-1,"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

}  // namespace
