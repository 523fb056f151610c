#include "host/history/history_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "practice/key_signature.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"

namespace {

const std::string HistoryHeader =
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n";

TEST(HistoryTable, GivenPracticesAndQuestionsThenTheTableShowsTheLastPracticesAndTheMostMissedNotes) {
  std::string history = HistoryHeader +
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
            "                                                          right  longest           seconds\n"
            "started           range                       asked  first time   streak    time  per note\n"
            "2026-12-24 11:00  All notes on the staff          5         60%        2    1:15     1.00s\n"
            "\n"
            "The notes most often missed the first time:\n"
            "             missed the   seconds\n"
            "note  asked  first time  per note\n"
            "E3        1    1 (100%)      8.0s\n"
            "C3        2     1 (50%)      3.0s\n");
}

// The seconds per note are the mean of the practice's questions, each timed from its note's
// drawing, so that one question has its time where the report's average leaves the first
// untimed; a practice with no line in Questions.csv shows History.csv's average. The time and the
// other figures stay History.csv's.
TEST(HistoryTable, GivenQuestionsOfAPracticeThenItsSecondsPerNoteAreTheirMeanElseHistorysAverage) {
  std::string history = HistoryHeader +
                        "2026-12-24 10:00:00,0,\"C Position\",1,1,1,0,0.00\r\n"
                        "2026-12-24 11:00:00,0,\"C Position\",3,2,2,7,3.50\r\n"
                        "2026-12-24 12:00:00,0,\"C Position\",2,2,2,5,5.00\r\n";
  std::string questions =
      "started,question,note,note_name,staff,tries,seconds\r\n"
      "2026-12-24 10:00:00,1,60,C4,treble,1,2.5\r\n"
      "2026-12-24 11:00:00,1,62,D4,treble,1,1.5\r\n"
      "2026-12-24 11:00:00,2,64,E4,treble,1,3.0\r\n"
      "2026-12-24 11:00:00,3,65,F4,treble,1,4.5\r\n";
  std::string table = host::HistoryTable(history, questions, 3);
  EXPECT_NE(table.find("2026-12-24 10:00  C Position                      1        100%        1    0:00     2.50s\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("2026-12-24 11:00  C Position                      3         67%        2    0:07     3.00s\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("2026-12-24 12:00  C Position                      2        100%        2    0:05     5.00s\n"),
            std::string::npos)
      << table;
}

// A long name goes on in the range column below; the mark of a practice that ended without its
// report stands under its start, on a line of its own where the name has one line only.
TEST(HistoryTable, GivenLongNamesAndPracticesEndedEarlyThenNamesWrapWholeAndEachEndedEarlyIsMarked) {
  std::string history = HistoryHeader +
                        "2026-12-24 10:00:00,12,\"Notes on the staff and above and below the staff\",9,9,9,60,6.67\r\n"
                        "2026-12-24 11:00:00,0,\"C Position\",2,2,2,10,5.00,ended early\r\n"
                        "2026-12-24 12:00:00,14,\"Notes on the Treble Clef and above\",4,1,1,40,10.00,ended early\r\n";
  EXPECT_EQ(host::HistoryTable(history, "", 3),
            "The last 3 of 3 practices:\n"
            "                                                          right  longest           seconds\n"
            "started           range                       asked  first time   streak    time  per note\n"
            "2026-12-24 10:00  Notes on the staff and          9        100%        9    1:00     6.67s\n"
            "                  above and below the staff\n"
            "2026-12-24 11:00  C Position                      2        100%        2    0:10     5.00s\n"
            "(ended early)\n"
            "2026-12-24 12:00  Notes on the Treble Clef        4         25%        1    0:40    10.00s\n"
            "(ended early)     and above\n"
            "\n"
            "No questions recorded yet.\n");
}

// A practice in a key shows it after its range's name, on the name's last line where it fits and
// on a line of its own where not; one without a key shows its name alone, as it always did. A
// note asked in a sharp key and in a flat one is one note, under its latest name.
TEST(HistoryTable, GivenPracticesWithAndWithoutAKeyThenTheRangeColumnNamesTheKeyOfThoseThatHadOne) {
  std::string history = HistoryHeader +
                        "2026-12-24 09:00:00,0,\"C Position\",3,2,2,14,4.67\r\n"
                        "2026-12-24 10:00:00,0,\"C Position\",5,3,2,75,15.00,key Bb\r\n"
                        "2026-12-24 11:00:00,0,\"C Position\",4,4,4,20,5.00,key C#,accidentals\r\n"
                        "2026-12-24 12:00:00,0,\"C Position\",2,1,1,10,5.00,key G,ended early\r\n"
                        "2026-12-24 13:00:00,12,\"Notes on the staff and above and below the staff\",9,9,9,60,6.67,"
                        "key Eb,accidentals,ended early\r\n";
  std::string questions =
      "started,question,note,note_name,staff,tries,seconds\r\n"
      "2026-12-24 11:00:00,1,70,A#4,treble,2,4.0\r\n"
      "2026-12-24 12:00:00,1,66,F#4,treble,3,6.0\r\n"
      "2026-12-24 13:00:00,1,70,Bb4,treble,1,2.0\r\n";
  EXPECT_EQ(host::HistoryTable(history, questions),
            "The last 5 of 5 practices:\n"
            "                                                          right  longest           seconds\n"
            "started           range                       asked  first time   streak    time  per note\n"
            "2026-12-24 09:00  C Position                      3         67%        2    0:14     4.67s\n"
            "2026-12-24 10:00  C Position in Bb major          5         60%        2    1:15    15.00s\n"
            "2026-12-24 11:00  C Position                      4        100%        4    0:20     4.00s\n"
            "                  in C# major + accidentals\n"
            "2026-12-24 12:00  C Position in G major           2         50%        1    0:10     6.00s\n"
            "(ended early)\n"
            "2026-12-24 13:00  Notes on the staff and          9        100%        9    1:00     2.00s\n"
            "(ended early)     above and below the staff\n"
            "                  in Eb major + accidentals\n"
            "\n"
            "The notes most often missed the first time:\n"
            "             missed the   seconds\n"
            "note  asked  first time  per note\n"
            "F#4       1    1 (100%)      6.0s\n"
            "Bb4       2     1 (50%)      3.0s\n");
}

// Every key, signs and all, after every range's name: the key stands whole on one line and the
// table keeps the width of its heads.
TEST(HistoryTable, GivenEachKeyWithAccidentalsAfterEachRangeNameThenTheKeyIsWholeAndTheTableNoWider) {
  for (uint8_t range = CPosition; range <= TrebleClefAndAbove; ++range)
    for (const MajorKey& key : MajorKeys) {
      std::string line = "2026-12-24 10:00:00," + std::to_string(range) + "," + CsvQuoted(RangeMenuText(range)) +
                         ",3,2,2,14,4.67,key " + std::string(key.Name) + ",accidentals,ended early\r\n";
      std::string table = host::HistoryTable(HistoryHeader + line, "");
      EXPECT_NE(table.find("in " + std::string(key.Name) + " major + accidentals\n"), std::string::npos) << table;
      std::vector<std::string> rows;
      for (size_t start = 0, end; (end = table.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(table.substr(start, end - start));
      ASSERT_GT(rows.size(), 2u);
      for (const std::string& row : rows) EXPECT_LE(row.size(), rows[2].size()) << row;
    }
}

// A damaged line may hold the largest counts its fields can; the table still shows them.
TEST(HistoryTable, GivenAPracticeWithTheLargestCountsThenItsRowShowsThem) {
  std::string history = "2026-12-24 10:00:00,0,\"C Position\",2147483647,2147483647,7,1e300,1e6\r\n";
  std::string table = host::HistoryTable(history, "", 1);
  EXPECT_NE(table.find("2026-12-24 10:00  C Position                  2147483647        100%        7  "
                       "16666666666666:40  1000000.00s\n"),
            std::string::npos)
      << table;
}

TEST(HistoryTable, GivenNoFilesThenItSaysNothingIsRecordedYet) {
  EXPECT_EQ(host::HistoryTable("", ""), "No practice recorded yet.\n\nNo questions recorded yet.\n");
}

struct WrapCase {
  std::string Text;
  size_t Width;
  std::vector<std::string> Lines;
};

TEST(WrapWords, GivenTextAndAWidthThenTheLinesBreakAtSpacesOnly) {
  const WrapCase cases[] = {
      {"C Position", 26, {"C Position"}},
      {"Notes on the staff and above and below the staff", 26, {"Notes on the staff and", "above and below the staff"}},
      {"Notes on the Bass Clef and below", 26, {"Notes on the Bass Clef and", "below"}},
      {"abc def", 7, {"abc def"}},  // exactly the width
      {"abc def", 6, {"abc", "def"}},
      {"a Supercalifragilistic word", 10, {"a", "Supercalifragilistic", "word"}},  // too long, still whole
      {"  two   spaces ", 26, {"two spaces"}},
      {"", 26, {""}},
  };
  for (const WrapCase& c : cases) EXPECT_EQ(host::WrapWords(c.Text, c.Width), c.Lines) << c.Text;
}

TEST(WrapWords, GivenEachRangeNameThenItFitsTheRangeColumnInTwoLinesWithEveryWordWhole) {
  for (uint8_t range = CPosition; range <= TrebleClefAndAbove; ++range) {
    std::string name = RangeMenuText(range);
    std::vector<std::string> lines = host::WrapWords(name, host::RangeColumnWidth);
    EXPECT_LE(lines.size(), 2u) << name;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), host::RangeColumnWidth) << name;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, name);
  }
}

}  // namespace
