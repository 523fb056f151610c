/*
 * Checks how the time of day becomes session marks, and how the score and the time between the
 * marks become the four score lines and the final report. A GraphicsMachine stands in for the PC:
 * tests set its clock, fill the globals SessionScore and SessionClock, call the drawing code and
 * read back the recorded texts or the lit pixels. The final report waits for input, so a key is
 * pushed before it is shown. The last tests run it under the script host instead, where the wait
 * itself is tested.
 */
#include "practice/session_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "input/mouse.h"
#include "pc/bgi/bgi_test_support.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/graphics_test_machine.h"
#include "practice/session_score.h"

namespace {

using practice_test::GraphicsMachine;
using practice_test::ScreenCase;
using pc_test::PrintTo;

// Asks the current machine, so a test needs one alive when it calls this. The list starts again
// when the screen is cleared: after score lines and then a report it holds only the report's five
// texts.
std::vector<pc::DrawnText> TextsDrawn() { return pc::CurrentMachine().Graphics.TextsDrawn(); }

// --- The real-time clock -------------------------------------------------------------------------

struct BcdCase {
  uint8_t Bcd = 0;
  int Value = 0;
};

// The cast to int prints the byte as a number; a uint8_t would come out as a character.
void PrintTo(const BcdCase& c, std::ostream* out) { *out << "0x" << std::hex << int{c.Bcd}; }

class BcdBytes : public testing::TestWithParam<BcdCase> {};

// Each half of the byte is one decimal digit: 0x59 is 5 * 10 + 9 = 59, where the plain value of
// the byte would be 89.
TEST_P(BcdBytes, GivenPackedBcdByteWhenConvertedThenItsTwoDigits) {
  EXPECT_EQ(BcdToBinary(GetParam().Bcd), GetParam().Value);
}

// 0x09 and 0x10 stand on either side of the carry into the tens digit. The value makes the test's
// name, so no value may occur twice.
INSTANTIATE_TEST_SUITE_P(Digits, BcdBytes,
                         testing::Values(BcdCase{0x00, 0}, BcdCase{0x09, 9}, BcdCase{0x10, 10}, BcdCase{0x23, 23},
                                         BcdCase{0x59, 59}, BcdCase{0x99, 99}),
                         [](const auto& info) { return "Bcd" + std::to_string(info.param.Value); });

TEST(ReadClock, GivenTimeOfDayWhenReadThenWholeHoursMinutesAndSeconds) {
  GraphicsMachine testPc;
  // The clock is set in microseconds since midnight: 86398 seconds and 0.99 of the next, a
  // fraction that must be dropped and not rounded up to 59. The LL keeps the product in 64 bits,
  // as it is far beyond 32.
  testPc.Clock.Set(((23LL * 60 + 59) * 60 + 58) * 1'000'000 + 990'000);

  EXPECT_EQ(ReadClock(), (TimeMark{23, 59, 58}));
}

TEST(ReadClock, GivenClockPastMidnightWhenReadThenTimeOfTheNewDay) {
  GraphicsMachine testPc;
  // Seven seconds into the second day: the whole day must be taken off, leaving 0:00:07.
  testPc.Clock.Set(pc::MicrosPerDay + 7 * 1'000'000);

  EXPECT_EQ(ReadClock(), (TimeMark{0, 0, 7}));
}

struct ElapsedCase {
  const char* Name = "";
  TimeMark Start{}, Latest{}, Elapsed{};
};

class ElapsedTimes : public testing::TestWithParam<ElapsedCase> {
 protected:
  GraphicsMachine testPc;
};

// The marks are taken through the program's own calls at two set times, start before latest, so
// this covers reading the clock and storing the marks as well as the subtraction.
TEST_P(ElapsedTimes, GivenMarksFromTheClockWhenElapsedTimeThenTheDifference) {
  const ElapsedCase& c = GetParam();
  testPc.SetTime(c.Start.Hours, c.Start.Minutes, c.Start.Seconds);
  MarkSessionStart();
  testPc.SetTime(c.Latest.Hours, c.Latest.Minutes, c.Latest.Seconds);
  MarkSessionLatest();

  EXPECT_EQ(ElapsedTime(), c.Elapsed);
  EXPECT_EQ(SessionClock.StartMark, c.Start);
  EXPECT_EQ(SessionClock.LatestMark, c.Latest);
}

// A negative part borrows from the next larger one: from 10:15:30 to 10:16:05 the seconds give 5 -
// 30 + 60 = 35 and the minutes 16 - 15 - 1 = 0. The marks hold no date, so a latest mark below the
// start is taken as the next day: 22:30:40 to midnight is 1:29:20, and 1:15:00 more makes 2:44:20.
INSTANTIATE_TEST_SUITE_P(
    Marks, ElapsedTimes,
    testing::Values(ElapsedCase{"SameSecond", {12, 0, 0}, {12, 0, 0}, {0, 0, 0}},
                    ElapsedCase{"SecondsBorrowAMinute", {10, 15, 30}, {10, 16, 5}, {0, 0, 35}},
                    ElapsedCase{"BorrowThroughMinutesAndHours", {10, 59, 59}, {11, 0, 0}, {0, 0, 1}},
                    ElapsedCase{"OverAnHour", {9, 0, 0}, {10, 2, 5}, {1, 2, 5}},
                    ElapsedCase{"PastMidnight", {23, 59, 50}, {0, 0, 10}, {0, 0, 20}},
                    ElapsedCase{"HoursPastMidnight", {22, 30, 40}, {1, 15, 0}, {2, 44, 20}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The score lines and the report ---------------------------------------------------------------

struct ScoreCase {
  const char* Name = "";
  SessionScoreRecord Score{};
  // Left at midnight for both when a case gives no times, so the elapsed time is 0.
  TimeMark Start{}, Latest{};
  std::string RightLine, StreakLine, Time, Average;  // as the score lines show them
  std::string ReportTime;                             // the report's third line
};

class ScoreTexts : public testing::TestWithParam<ScoreCase> {
 protected:
  // Members are built before this body runs, so the machine declared below is already up and the
  // score and marks set here are the ones drawn.
  ScoreTexts() {
    SessionScore = GetParam().Score;
    SessionClock = {.ClockStarted = true, .StartMark = GetParam().Start, .LatestMark = GetParam().Latest};
  }
  GraphicsMachine testPc;  // 640 x 480: score lines centred on x 479, the report on 319, from y 23
};

// The record holds each text with the point passed to it, so order, wording and the ten-pixel line
// spacing are all checked at once.
TEST_P(ScoreTexts, GivenScoreAndMarksWhenScoreLinesDrawnThenFourLinesAtTheTopRight) {
  const ScoreCase& c = GetParam();

  DrawScoreLines();

  EXPECT_EQ(TextsDrawn(), (std::vector<pc::DrawnText>{
                              {479, 23, c.RightLine},
                              {479, 33, c.StreakLine},
                              {479, 43, "Time: " + c.Time},
                              {479, 53, "Average time per question: " + c.Average + " seconds"},
                          }));
}

TEST_P(ScoreTexts, GivenScoreAndMarksWhenFinalReportShownThenItsFiveLinesInTheMiddle) {
  const ScoreCase& c = GetParam();
  // The report returns only after input. The space, with scan code 57, is already queued, so the
  // wait ends at once.
  testPc.Machine.Keyboard.Push({' ', 57});

  ShowFinalReport();

  EXPECT_EQ(TextsDrawn(), (std::vector<pc::DrawnText>{
                              {319, 23, c.RightLine},
                              {319, 33, c.StreakLine},
                              {319, 43, c.ReportTime},
                              {319, 53, "an average of " + c.Average + " seconds per question"},
                              {319, 73, "Press space to continue"},
                          }));
}

// Percentages and averages round half up: 1 of 8 is 12.5 and shows 13, and 67 seconds over 4
// questions is 16.75. Rounding can reach 100 with an answer missing, as 249 of 250 is 99.6. With
// nothing asked both are 0, with no division by zero. Minutes do not turn into hours: 1:02:05 is
// 3725 seconds, shown as 62:05, and over 5 questions gives 745.00.
INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreTexts,
    testing::Values(
        ScoreCase{.Name = "FourQuestionsInAMinuteAndSeven",
                  .Score = {.Asked = 4, .RightFirstTime = 3, .Streak = 2, .LongestStreak = 2},
                  .Start = {10, 0, 0},
                  .Latest = {10, 1, 7},
                  .RightLine = "3 out of 4 (75 percent)",
                  .StreakLine = "2 in a row correct; longest streak 2",
                  .Time = "1:07",
                  .Average = "16.75",
                  .ReportTime = "It took you 1 minutes 7 seconds to do 4 questions,"},
        ScoreCase{.Name = "NothingAskedNoAnswerYet",
                  .RightLine = "0 out of 0 (0 percent)",
                  .StreakLine = "0 in a row correct; longest streak 0",
                  .Time = "0:00",
                  .Average = "0.00",
                  .ReportTime = "It took you 0 minutes 0 seconds to do 0 questions,"},
        ScoreCase{.Name = "TwoOfThreeRoundsUp",
                  .Score = {.Asked = 3, .RightFirstTime = 2, .Streak = 0, .LongestStreak = 1},
                  .Start = {10, 0, 0},
                  .Latest = {10, 0, 30},
                  .RightLine = "2 out of 3 (67 percent)",
                  .StreakLine = "0 in a row correct; longest streak 1",
                  .Time = "0:30",
                  .Average = "10.00",
                  .ReportTime = "It took you 0 minutes 30 seconds to do 3 questions,"},
        // 12.5 percent and 7.5 seconds: halves round up.
        ScoreCase{.Name = "OneOfEightHalfRoundsUp",
                  .Score = {.Asked = 8, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1},
                  .Start = {10, 0, 0},
                  .Latest = {10, 1, 0},
                  .RightLine = "1 out of 8 (13 percent)",
                  .StreakLine = "1 in a row correct; longest streak 1",
                  .Time = "1:00",
                  .Average = "7.50",
                  .ReportTime = "It took you 1 minutes 0 seconds to do 8 questions,"},
        ScoreCase{.Name = "OverAnHourInMinutes",
                  .Score = {.Asked = 5, .RightFirstTime = 5, .Streak = 5, .LongestStreak = 5},
                  .Start = {9, 0, 0},
                  .Latest = {10, 2, 5},
                  .RightLine = "5 out of 5 (100 percent)",
                  .StreakLine = "5 in a row correct; longest streak 5",
                  .Time = "62:05",
                  .Average = "745.00",
                  .ReportTime = "It took you 62 minutes 5 seconds to do 5 questions,"},
        // 23 / 40 = 0.575 exactly, which a binary 0.575 times 100 puts just below 57.5.
        ScoreCase{.Name = "HalfAHundredthRoundsUp",
                  .Score = {.Asked = 40, .RightFirstTime = 39, .Streak = 39, .LongestStreak = 39},
                  .Start = {10, 0, 0},
                  .Latest = {10, 0, 23},
                  .RightLine = "39 out of 40 (98 percent)",
                  .StreakLine = "39 in a row correct; longest streak 39",
                  .Time = "0:23",
                  .Average = "0.58",
                  .ReportTime = "It took you 0 minutes 23 seconds to do 40 questions,"},
        ScoreCase{.Name = "HundredthsWithLeadingZero",
                  .Score = {.Asked = 20, .RightFirstTime = 10, .Streak = 3, .LongestStreak = 4},
                  .Start = {10, 0, 0},
                  .Latest = {10, 1, 1},
                  .RightLine = "10 out of 20 (50 percent)",
                  .StreakLine = "3 in a row correct; longest streak 4",
                  .Time = "1:01",
                  .Average = "3.05",
                  .ReportTime = "It took you 1 minutes 1 seconds to do 20 questions,"},
        // 999 / 250 = 3.996.
        ScoreCase{.Name = "HundredthsRoundIntoTheNextSecond",
                  .Score = {.Asked = 250, .RightFirstTime = 249, .Streak = 100, .LongestStreak = 149},
                  .Start = {10, 0, 0},
                  .Latest = {10, 16, 39},
                  .RightLine = "249 out of 250 (100 percent)",
                  .StreakLine = "100 in a row correct; longest streak 149",
                  .Time = "16:39",
                  .Average = "4.00",
                  .ReportTime = "It took you 16 minutes 39 seconds to do 250 questions,"},
        ScoreCase{.Name = "PastMidnight",
                  .Score = {.Asked = 1, .RightFirstTime = 0, .Streak = 0, .LongestStreak = 0},
                  .Start = {23, 59, 50},
                  .Latest = {0, 0, 10},
                  .RightLine = "0 out of 1 (0 percent)",
                  .StreakLine = "0 in a row correct; longest streak 0",
                  .Time = "0:20",
                  .Average = "20.00",
                  .ReportTime = "It took you 0 minutes 20 seconds to do 1 questions,"},
        // 100 times the counts is beyond 16 bits; 86399 / 32767 = 2.6367.
        ScoreCase{.Name = "LargestCounts",
                  .Score = {.Asked = 32767, .RightFirstTime = 32766, .Streak = 32766, .LongestStreak = 32766},
                  .Start = {0, 0, 0},
                  .Latest = {23, 59, 59},
                  .RightLine = "32766 out of 32767 (100 percent)",
                  .StreakLine = "32766 in a row correct; longest streak 32766",
                  .Time = "1439:59",
                  .Average = "2.64",
                  .ReportTime = "It took you 1439 minutes 59 seconds to do 32767 questions,"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The record keeps the points as passed; the pixels show how they were justified.
class ScoreLinePixels : public testing::Test {
 protected:
  // Where the text of one line lit pixels: the lit pixels in rows top to bottom.
  std::optional<bgi_test::Box> LitBetweenRows(int top, int bottom) const {
    std::optional<bgi_test::Box> box;
    for (bgi_test::Point p : bgi_test::LitPixels(testPc.Machine.Graphics)) {
      // Both limits belong to the range. It picks out one text line, so it must leave out the rows
      // of its neighbours.
      if (p.Y < top || p.Y > bottom) continue;
      // The box starts as the first pixel found. Started from zeros, Left and Top could never rise
      // to the real edge. With no lit pixel in the rows there is no box at all.
      if (!box) box = bgi_test::Box{p.X, p.Y, p.X, p.Y};
      box->Left = std::min(box->Left, p.X);
      box->Right = std::max(box->Right, p.X);
      box->Top = std::min(box->Top, p.Y);
      box->Bottom = std::max(box->Bottom, p.Y);
    }
    return box;
  }
  GraphicsMachine testPc;
};

// Centred on x: the glyphs start in the first cell of the span and end in its last; the top
// edge on y: the pixels lie in the eight rows from y, between the rows of the lines around.
void ExpectInCells(const std::optional<bgi_test::Box>& lit, int left, int right, int top) {
  // Leaves this function when nothing was lit, so the lines below do not read an empty optional.
  // The calling test goes on.
  ASSERT_TRUE(lit);
  EXPECT_GE(lit->Left, left);
  // A glyph need not fill its cell of 8 pixels, so each side may fall short by up to 7. For a span
  // of 391 to 566, the left edge must lie in 391 to 398 and the right in 559 to 566.
  EXPECT_LT(lit->Left, left + 8);
  EXPECT_LE(lit->Right, right);
  EXPECT_GT(lit->Right, right - 8);
  EXPECT_GE(lit->Top, top);
  EXPECT_LE(lit->Bottom, top + 7);
}

TEST_F(ScoreLinePixels, GivenOtherJustificationBeforeWhenScoreLinesDrawnThenCentredWithTopEdgeOnEachY) {
  // Settings left by other drawing. If the score lines relied on them, the text would start at x
  // 479 instead of being centred there, and would stand above its y.
  pc::SetTextJustify(pc::LeftText, pc::BottomText);

  DrawScoreLines();

  // "0 out of 0 (0 percent)": 22 cells of 8 pixels round x 479.
  ExpectInCells(LitBetweenRows(16, 32), 391, 566, 23);
}

TEST_F(ScoreLinePixels, GivenOtherJustificationBeforeWhenFinalReportShownThenCentredWithTopEdgeOnEachY) {
  pc::SetTextJustify(pc::RightText, pc::BottomText);
  testPc.Machine.Keyboard.Push({' ', 57});

  ShowFinalReport();

  // "Press space to continue": 23 cells round x 319.
  ExpectInCells(LitBetweenRows(63, 90), 227, 410, 73);
}

TEST_F(ScoreLinePixels, GivenDrawingBeforeWhenFinalReportShownThenScreenClearedFirst) {
  DrawScoreLines();
  // A line well below the report's text, so the report cannot cover it by drawing over it.
  pc::Line(0, 400, 639, 400);
  // A key other than space, which shows that the wait does not insist on the key its prompt names.
  testPc.Machine.Keyboard.Push({'x', 45});

  ShowFinalReport();

  // Five texts and not nine: the four score lines went with the clearing.
  EXPECT_EQ(TextsDrawn().size(), 5u);
  // The text record does not include plain lines, so the pixels are asked whether the one at y 400
  // is gone.
  EXPECT_EQ(testPc.LitRows(0), std::set<int>{});
}

struct PlaceCase {
  ScreenCase Screen{};
  int16_t ScoreX = 0, ReportX = 0, TopY = 0;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.Screen.Name; }

class TextPlaces : public testing::TestWithParam<PlaceCase> {
 protected:
  // Starts the machine on the case's screen instead of the default one.
  TextPlaces() : testPc(GetParam().Screen) {}
  GraphicsMachine testPc;
};

TEST_P(TextPlaces, GivenScreenWhenScoreLinesAndReportDrawnThenAtFractionsOfItsSize) {
  const PlaceCase& c = GetParam();

  DrawScoreLines();
  // Copied before the report is shown, as the report clears the screen and with it the record.
  std::vector<pc::DrawnText> score = TextsDrawn();
  testPc.Machine.Keyboard.Push({' ', 57});
  ShowFinalReport();
  std::vector<pc::DrawnText> report = TextsDrawn();

  // A wrong count ends the test here, before the loops compare places.
  ASSERT_EQ(score.size(), 4u);
  for (size_t k = 0; k < score.size(); ++k) {
    EXPECT_EQ(score[k].X, c.ScoreX) << k;
    EXPECT_EQ(score[k].Y, c.TopY + 10 * static_cast<int>(k)) << k;
  }
  ASSERT_EQ(report.size(), 5u);
  // In steps of ten pixels from the top. Step 4 is left blank above the prompt, which puts it at
  // 23 + 50 = 73 on the 480-row screen. One entry is needed for each text of the report.
  const int reportRows[] = {0, 1, 2, 3, 5};
  for (size_t k = 0; k < report.size(); ++k) {
    EXPECT_EQ(report[k].X, c.ReportX) << k;
    EXPECT_EQ(report[k].Y, c.TopY + 10 * reportRows[k]) << k;
  }
}

// The places agree with three quarters and one half of the largest x and a twentieth of the
// largest y, rounded down. On 640 x 480 these are 639 * 3 / 4 = 479, 639 / 2 = 319 and 479 / 20 =
// 23; with 350 rows the top is 349 / 20 = 17.
INSTANTIATE_TEST_SUITE_P(Screens, TextPlaces,
                         testing::Values(PlaceCase{practice_test::Vga480, 479, 319, 23},
                                         PlaceCase{practice_test::Vga350, 479, 319, 17},
                                         PlaceCase{practice_test::Cga200, 479, 319, 9},
                                         PlaceCase{practice_test::Ibm768, 767, 511, 38}),
                         [](const auto& info) { return std::string(info.param.Screen.Name); });

// --- The report's wait, under the script host ------------------------------------------------------

void ShowReportOfOneQuestion() {
  // The script host supplies the machine here, so this function does the whole set-up itself. The
  // reset and the screen come first, and the score and marks are set just before the report that
  // reads them.
  practice_test::ResetQuestionScreenState();
  practice_test::StartScreen(pc::VgaDriver, 2);
  MouseReset();
  SessionScore = {.Asked = 1, .RightFirstTime = 1, .Streak = 1, .LongestStreak = 1};
  SessionClock = {.ClockStarted = true, .StartMark = {12, 0, 0}, .LatestMark = {12, 0, 9}};
  ShowFinalReport();
}

// The texts are expected before the click, while the report is still waiting. Nothing but the
// click is there to end the wait, so exit code 0 shows that a mouse button is enough.
TEST(FinalReport, GivenReportOnShowWhenMouseButtonClickedThenItReturns) {
  auto run = host::RunScript(
      "expect-gtext 319 23 \"1 out of 1 (100 percent)\"\n"
      "expect-gtext 319 43 \"It took you 0 minutes 9 seconds to do 1 questions,\"\n"
      "expect-gtext 319 53 \"an average of 9.00 seconds per question\"\n"
      "mouse click left\n",
      &ShowReportOfOneQuestion);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
}

TEST(FinalReport, GivenReportOnShowWhenNoKeyComesThenItKeepsWaiting) {
  auto run = host::RunScript("expect-gtext 319 73 \"Press space to continue\"\n", &ShowReportOfOneQuestion);

  // Running out of script is the passing result here: the report was still waiting when nothing
  // was left to feed it. Had it returned by itself, the program would have ended normally.
  EXPECT_EQ(run.ExitCode, host::ExitScriptRanOut) << run.Errors;
}

}  // namespace
