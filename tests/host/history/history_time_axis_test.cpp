#include "host/history/history_time_axis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using host::TimeStep;
using host::TimeUnit;

constexpr long long Hour = 3600, Day = 24 * Hour;

struct StampCase {
  std::string Stamp;
  std::optional<long long> Seconds;
};

TEST(StampSeconds, GivenAStampThenItsSecondsOrNoneForADateThatIsNoSuchThing) {
  const StampCase cases[] = {
      {"1970-01-01 00:00:00", 0},
      {"2026-12-24 10:00:00", 1798106400},
      {"2028-02-29 23:59:59", 1835481599},  // a leap day
      {"2026-02-29 10:00:00", std::nullopt},
      {"2026-13-01 10:00:00", std::nullopt},
      {"2026-12-24 24:00:00", std::nullopt},
      {"2026-12-24 10:60:00", std::nullopt},
      {"2026-12-24", std::nullopt},
  };
  for (const StampCase& c : cases) {
    EXPECT_EQ(host::StampSeconds(c.Stamp), c.Seconds) << c.Stamp;
  }
}

struct StepCase {
  const char* Span;
  long long Seconds;
  TimeStep Step;
};

TEST(ChooseTimeStep, GivenTheSpanShownThenTheStepIsARoundOneWithAHandfulOfMarks) {
  const StepCase cases[] = {
      {"a few minutes", 300, {TimeUnit::Minute, 1}},  {"an hour", Hour, {TimeUnit::Minute, 10}},
      {"an evening", 5 * Hour, {TimeUnit::Hour, 1}},  {"a day", Day, {TimeUnit::Hour, 3}},
      {"a week", 7 * Day, {TimeUnit::Day, 1}},        {"a month", 30 * Day, {TimeUnit::Day, 7}},
      {"a year", 365 * Day, {TimeUnit::Month, 2}},    {"ten years", 3650 * Day, {TimeUnit::Year, 2}},
  };
  for (const StepCase& c : cases) {
    TimeStep step = host::ChooseTimeStep(c.Seconds);
    EXPECT_EQ(step, c.Step) << c.Span;
  }
}

struct MarksCase {
  const char* What;
  std::string From, To;
  TimeStep Step;
  std::vector<std::string> Labels, Contexts;
};

// Marks fall on round times, and what the label leaves out is said where it changes.
TEST(TimeMarks, GivenASpanAndAStepThenTheMarksAndTheirLabels) {
  const MarksCase cases[] = {
      {"hours over midnight", "2026-12-31 19:30:00", "2027-01-01 04:00:00", {TimeUnit::Hour, 2},
       {"20:00", "22:00", "00:00", "02:00", "04:00"}, {"Dec 31 2026", "", "Jan 1 2027", "", ""}},
      {"minutes within an hour", "2026-12-24 10:05:00", "2026-12-24 10:50:00", {TimeUnit::Minute, 15},
       {"10:15", "10:30", "10:45"}, {"Dec 24 2026", "", ""}},
      {"weeks from Monday", "2026-12-01 12:00:00", "2026-12-31 12:00:00", {TimeUnit::Day, 7},
       {"Dec 7", "Dec 14", "Dec 21", "Dec 28"}, {"2026", "", "", ""}},
      {"months over a new year", "2026-10-15 00:00:00", "2027-03-01 00:00:00", {TimeUnit::Month, 2},
       {"Nov", "Jan", "Mar"}, {"2026", "2027", ""}},
      {"years", "2003-06-01 00:00:00", "2019-06-01 00:00:00", {TimeUnit::Year, 5},
       {"2005", "2010", "2015"}, {"", "", ""}},
  };
  for (const MarksCase& c : cases) {
    std::vector<host::TimeMark> marks =
        host::TimeMarks(*host::StampSeconds(c.From), *host::StampSeconds(c.To), c.Step);
    std::vector<std::string> labels, contexts;
    for (const host::TimeMark& mark : marks) {
      labels.push_back(mark.Label);
      contexts.push_back(mark.Context);
    }
    EXPECT_EQ(labels, c.Labels) << c.What;
    EXPECT_EQ(contexts, c.Contexts) << c.What;
  }
}

}  // namespace
