// The verdict's colours on the strip: the key played for a moment, the key asked after wrong tries.
#include "host/keyboard/strip_verdict.h"

#include <gtest/gtest.h>

#include <ostream>

#include "practice/answer_verdict.h"

namespace {

using host::StripMarks;
using host::StripVerdict;
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The question's screen: the graphics screen's clears when it was drawn.
constexpr uint64_t Question = 5;

StripMarks MarksAt(const StripVerdict& verdict, Steady::time_point now, bool practice = true,
                   uint64_t screen = Question) {
  StripMarks marks;
  verdict.Mark(marks, practice, screen, now);
  return marks;
}

TEST(StripVerdict, GivenAnAnswerThenTheKeyPlayedShowsTheVerdictForItsMomentAndThenTheStripIsDue) {
  StripVerdict verdict(0);
  Steady::time_point now = Steady::now();
  EXPECT_FALSE(verdict.Due(now, Question));
  verdict.Hear({.Asked = 60, .Played = 62, .Right = false, .Tries = 1}, now, Question);
  EXPECT_TRUE(verdict.Due(now, Question));
  StripMarks marks = MarksAt(verdict, now);
  EXPECT_EQ(marks.Verdict, 62);
  EXPECT_FALSE(marks.VerdictRight);
  verdict.Drawn(marks, true, Question);
  EXPECT_FALSE(verdict.Due(now + milliseconds(999), Question));
  EXPECT_EQ(verdict.ChangeAt(), now + StripVerdict::Lit);
  ASSERT_TRUE(verdict.Due(now + StripVerdict::Lit, Question));

  marks = MarksAt(verdict, now + StripVerdict::Lit);
  EXPECT_FALSE(marks.Verdict);
  verdict.Drawn(marks, true, Question);
  EXPECT_FALSE(verdict.Due(now + StripVerdict::Lit, Question));
  EXPECT_FALSE(verdict.ChangeAt());

  verdict.Hear({.Asked = 60, .Played = 60, .Right = true, .Tries = 2}, now, Question);
  marks = MarksAt(verdict, now);
  EXPECT_EQ(marks.Verdict, 60);
  EXPECT_TRUE(marks.VerdictRight);
}

TEST(StripVerdict, GivenAKeyThatEndedTheWaitThenNoKeyShowsAVerdict) {
  StripVerdict verdict(0);
  Steady::time_point now = Steady::now();
  verdict.Hear({.Asked = 60, .Played = std::nullopt, .Right = false, .Tries = 1}, now, Question);
  EXPECT_FALSE(MarksAt(verdict, now).Verdict);
}

struct HintCase {
  const char* Name;
  int HintAfter;
  AnswerVerdict Verdict;
  std::optional<int> Hint;
};

void PrintTo(const HintCase& c, std::ostream* out) { *out << c.Name; }

class StripHint : public testing::TestWithParam<HintCase> {};

TEST_P(StripHint, GivenWrongTriesThenTheKeyAskedShowsOnceThereAreEnough) {
  const HintCase& c = GetParam();
  StripVerdict verdict(c.HintAfter);
  Steady::time_point now = Steady::now();
  verdict.Hear(c.Verdict, now, Question);
  // The hint outlasts the verdict's moment.
  EXPECT_EQ(MarksAt(verdict, now + StripVerdict::Lit * 10).Hint, c.Hint);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripHint,
    testing::Values(HintCase{"OneTryTooFew", 2, {60, 62, false, 1}, std::nullopt},
                    HintCase{"EnoughTries", 2, {60, 62, false, 2}, 60},
                    HintCase{"MoreTries", 2, {65, 62, false, 5}, 65},
                    HintCase{"BelowTheStripAnOctaveUp", 1, {24, 62, false, 1}, 36},
                    HintCase{"FarBelowTheStrip", 1, {11, 62, false, 1}, 47},
                    HintCase{"RightAnswer", 1, {60, 60, true, 3}, std::nullopt},
                    HintCase{"NoHints", 0, {60, 62, false, 9}, std::nullopt}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.Name); });

TEST(StripVerdict, GivenThePracticesScreenGoneThenNothingShowsAndTheHintIsOverOnceDrawn) {
  StripVerdict verdict(1);
  Steady::time_point now = Steady::now();
  verdict.Hear({.Asked = 60, .Played = 62, .Right = false, .Tries = 1}, now, Question);
  StripMarks off = MarksAt(verdict, now, false);
  EXPECT_FALSE(off.Verdict);
  EXPECT_FALSE(off.Hint);
  EXPECT_EQ(MarksAt(verdict, now).Hint, 60);  // not yet drawn off the practice's screen
  verdict.Drawn(off, false, Question);
  EXPECT_FALSE(MarksAt(verdict, now).Hint);
  EXPECT_FALSE(verdict.ChangeAt());
}

TEST(StripVerdict, GivenARightAnswerAfterAHintThenTheHintGoes) {
  StripVerdict verdict(1);
  Steady::time_point now = Steady::now();
  verdict.Hear({.Asked = 60, .Played = 62, .Right = false, .Tries = 1}, now, Question);
  verdict.Hear({.Asked = 60, .Played = 60, .Right = true, .Tries = 2}, now, Question);
  EXPECT_FALSE(MarksAt(verdict, now).Hint);
}

struct ScreenCase {
  const char* Name;
  AnswerVerdict Verdict;
  uint64_t Screen;  // the screen on show when the strip is drawn
  std::optional<int> Played, Hint;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.Name; }

class StripMarksScreen : public testing::TestWithParam<ScreenCase> {};

// The report and each new question come on a cleared screen; the last question's marks stay on
// the report no longer.
TEST_P(StripMarksScreen, GivenMarksOfAQuestionWhenTheScreenIsClearedThenTheyGoWithTheirQuestion) {
  const ScreenCase& c = GetParam();
  StripVerdict verdict(1);
  Steady::time_point now = Steady::now();
  verdict.Hear(c.Verdict, now, Question);
  StripMarks marks = MarksAt(verdict, now, true, c.Screen);
  EXPECT_EQ(marks.Verdict, c.Played);
  EXPECT_EQ(marks.Hint, c.Hint);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripMarksScreen,
    testing::Values(ScreenCase{"WrongOnItsQuestion", {60, 62, false, 1}, Question, 62, 60},
                    ScreenCase{"WrongOnTheReport", {60, 62, false, 1}, Question + 1, std::nullopt, std::nullopt},
                    ScreenCase{"RightOnTheQuestionItBrought", {60, 60, true, 2}, Question + 1, 60, std::nullopt},
                    ScreenCase{"RightOnTheReportAfterIt", {60, 60, true, 1}, Question + 2, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.Name); });

TEST(StripVerdict, GivenAHintDrawnWhenTheScreenIsClearedThenTheStripIsDueAndTheHintIsOverOnceDrawn) {
  StripVerdict verdict(1);
  Steady::time_point now = Steady::now();
  verdict.Hear({.Asked = 60, .Played = 62, .Right = false, .Tries = 1}, now, Question);
  verdict.Drawn(MarksAt(verdict, now), true, Question);
  // Long after the verdict's moment only the hint was left to draw again.
  Steady::time_point later = now + StripVerdict::Lit * 10;
  verdict.Drawn(MarksAt(verdict, later), true, Question);
  EXPECT_FALSE(verdict.Due(later, Question));
  ASSERT_TRUE(verdict.Due(later, Question + 1));
  StripMarks report = MarksAt(verdict, later, true, Question + 1);
  EXPECT_FALSE(report.Hint);
  verdict.Drawn(report, true, Question + 1);
  EXPECT_FALSE(verdict.Due(later, Question + 1));
  // Over for good: the question's screen does not bring it back.
  EXPECT_FALSE(MarksAt(verdict, later).Hint);
}

}  // namespace
