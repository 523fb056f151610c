#include "host/history/history_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct StepCase {
  const char* Name;
  int Note;
  const char* NoteName;
  int Step;
  int Sign;  // +1 a sharp before the head, -1 a flat
};

class ChartStaffSteps : public testing::TestWithParam<StepCase> {};

// A note stands where its name puts it: Bb4 on B's line, A#4 in A's space.
TEST_P(ChartStaffSteps, GivenANoteAndItsNameThenItStandsOnTheStepOfTheNamesLetter) {
  EXPECT_EQ(host::StaffStep(GetParam().Note, GetParam().NoteName), GetParam().Step);
}

// The sign is what the letter it stands on needs to sound as the note.
TEST_P(ChartStaffSteps, GivenANoteAndItsNameThenItsSignIsWhatItsLetterNeeds) {
  EXPECT_EQ(host::ChartSign(GetParam().Note, GetParam().NoteName), GetParam().Sign);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, ChartStaffSteps,
    testing::Values(StepCase{"MiddleC", 60, "C4", 0, 0}, StepCase{"NoName", 66, "", 3, 1},
                    StepCase{"SharpOnTheLetterBelow", 66, "F#4", 3, 1}, StepCase{"FlatOnTheLetterAbove", 66, "Gb4", 4, -1},
                    StepCase{"BFlat", 70, "Bb4", 6, -1}, StepCase{"ASharp", 70, "A#4", 5, 1},
                    StepCase{"BNatural", 71, "B4", 6, 0}, StepCase{"FlatInTheBass", 51, "Eb3", -5, -1},
                    StepCase{"SharpLowInTheBass", 30, "F#1", -18, 1}, StepCase{"HighFlat", 106, "Bb7", 27, -1},
                    StepCase{"WhiteKeyUnderAForeignName", 59, "Bb3", -1, 0}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.Name); });

struct ApartCase {
  const char* What;
  std::vector<double> At;
  double Apart;
  std::vector<double> Places;
};

TEST(StandApart, GivenPlacesAlongTheAxisThenThoseTooCloseMoveApartAsLittleAsMayBeWithinTheAxis) {
  const ApartCase cases[] = {
      {"far enough apart: unmoved", {0.1, 0.5, 0.9}, 0.1, {0.1, 0.5, 0.9}},
      {"two at one place: either side of it", {0.5, 0.5}, 0.1, {0.45, 0.55}},
      {"a crowd pushes on its neighbour", {0.3, 0.35, 0.4}, 0.1, {0.25, 0.35, 0.45}},
      {"at the start: kept within", {0.0, 0.0, 0.0}, 0.1, {0.0, 0.1, 0.2}},
      {"at the end: kept within", {0.5, 1.0, 1.0}, 0.1, {0.5, 0.9, 1.0}},
      {"too many for the distance: the whole axis", {0.5, 0.5, 0.5}, 0.8, {0.0, 0.5, 1.0}},
      {"one alone", {0.3}, 0.1, {0.3}},
      {"none", {}, 0.1, {}},
  };
  for (const ApartCase& c : cases) {
    std::vector<double> places = host::StandApart(c.At, c.Apart);
    ASSERT_EQ(places.size(), c.Places.size()) << c.What;
    for (size_t i = 0; i < places.size(); ++i) EXPECT_NEAR(places[i], c.Places[i], 1e-9) << c.What << " at " << i;
  }
}

const std::string HistoryHead = "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n";

// Four minutes of practices get an axis of minutes, and stand across most of it.
TEST(HistoryChartFigures, GivenFourMinutesOfPracticesThenTheAxisIsMinutesLongMarkedEachMinute) {
  std::string history = HistoryHead +
                        "2026-12-24 10:00:00,0,\"C Position\",3,2,2,30,10.00\r\n"
                        "2026-12-24 10:02:00,0,\"C Position\",3,2,2,30,10.00\r\n"
                        "2026-12-24 10:04:00,0,\"C Position\",3,2,2,30,10.00\r\n";
  host::ChartFigures figures = host::HistoryChartFigures(history, "");
  ASSERT_EQ(figures.Sessions.size(), 3u);
  EXPECT_LE(figures.To - figures.From, 6 * 60);
  EXPECT_GE(figures.Sessions.back().At - figures.Sessions.front().At, 0.7);
  ASSERT_GE(figures.Marks.size(), 4u);
  for (size_t i = 1; i < figures.Marks.size(); ++i) EXPECT_EQ(figures.Marks[i].Seconds - figures.Marks[i - 1].Seconds, 60);
  EXPECT_EQ(figures.Marks.front().Label, "10:00");
}

// Over a year, practices minutes apart would be one dot: they stand apart, the others where their
// time puts them.
TEST(HistoryChartFigures, GivenPracticesThatWouldOverlapThenTheyStandApartAndTheOthersAtTheirTime) {
  std::string history = HistoryHead +
                        "2026-01-05 10:00:00,0,\"C Position\",3,2,2,30,10.00\r\n"
                        "2026-07-01 10:00:00,0,\"C Position\",3,2,2,30,10.00\r\n"
                        "2026-07-01 10:10:00,0,\"C Position\",3,1,1,30,10.00\r\n"
                        "2026-07-01 10:20:00,0,\"C Position\",3,3,3,30,10.00\r\n"
                        "2026-12-24 10:00:00,0,\"C Position\",3,2,2,30,10.00\r\n";
  host::ChartFigures figures = host::HistoryChartFigures(history, "");
  ASSERT_EQ(figures.Sessions.size(), 5u);
  auto timeAt = [&](const host::PlacedSession& p) {
    return static_cast<double>(p.Time - figures.From) / static_cast<double>(figures.To - figures.From);
  };
  for (size_t i = 1; i < 4; ++i)
    EXPECT_GE(figures.Sessions[i + 1].At - figures.Sessions[i].At, host::SessionsApart - 1e-9) << i;
  EXPECT_NEAR(figures.Sessions[2].At, timeAt(figures.Sessions[2]), 1e-9) << "the middle one stays";
  EXPECT_DOUBLE_EQ(figures.Sessions[0].At, timeAt(figures.Sessions[0]));
  EXPECT_DOUBLE_EQ(figures.Sessions[4].At, timeAt(figures.Sessions[4]));
}

// The chart's seconds are the table's: a practice of one question has its time, and the scale
// reaches the slowest practice.
TEST(HistoryChartFigures, GivenAPracticeOfOneQuestionThenItsSecondsAreItsQuestionsElseHistorysAverage) {
  std::string history = HistoryHead +
                        "2026-12-24 10:00:00,0,\"C Position\",1,1,1,0,0.00\r\n"
                        "2026-12-24 11:00:00,0,\"C Position\",2,2,2,5,5.00\r\n";
  std::string questions =
      "started,question,note,note_name,staff,tries,seconds\r\n"
      "2026-12-24 10:00:00,1,60,C4,treble,1,9.5\r\n";
  host::ChartFigures figures = host::HistoryChartFigures(history, questions);
  ASSERT_EQ(figures.Sessions.size(), 2u);
  EXPECT_DOUBLE_EQ(figures.Sessions[0].SecondsPerNote, 9.5);
  EXPECT_DOUBLE_EQ(figures.Sessions[1].SecondsPerNote, 5.0);
  EXPECT_DOUBLE_EQ(figures.Slowest, 12);
}

// The legend names each range once for each key it was practised in, by range and then key.
TEST(HistoryChartFigures, GivenPracticesInKeysThenTheLegendNamesEachRangeWithItsKeys) {
  std::string history = HistoryHead +
                        "2026-12-24 09:00:00,8,\"All notes on the staff\",3,2,2,14,4.67,key G\r\n"
                        "2026-12-24 10:00:00,0,\"C Position\",3,2,2,14,4.67\r\n"
                        "2026-12-24 11:00:00,0,\"C Position\",3,2,2,14,4.67,key Bb\r\n"
                        "2026-12-24 12:00:00,0,\"C Position\",3,2,2,14,4.67,key Bb,accidentals,ended early\r\n"
                        "2026-12-24 13:00:00,0,\"C Position\",3,2,2,14,4.67,key Bb\r\n";
  host::ChartFigures figures = host::HistoryChartFigures(history, "");
  std::vector<std::string> names;
  for (const host::LegendEntry& entry : figures.Legend) names.push_back(std::to_string(entry.Range) + " " + entry.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"0 C Position", "0 C Position in Bb major",
                                             "0 C Position in Bb major + accidentals",
                                             "8 All notes on the staff in G major"}));
}

}  // namespace
