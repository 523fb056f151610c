#pragma once
// The chart's time axis: the moments of the history as seconds, the step between the axis's
// marks chosen for the span shown, and the marks with their labels.
#include <optional>
#include <string>
#include <vector>

namespace host {

// A practice's start, YYYY-MM-DD HH:MM:SS, as seconds of the calendar from 1970-01-01 00:00:00,
// with no time zone: the clock the student saw. None for a date or time that is no such thing.
std::optional<long long> StampSeconds(const std::string& stamp);

enum class TimeUnit { Minute, Hour, Day, Month, Year };

struct TimeStep {
  TimeUnit Unit = TimeUnit::Day;
  int Count = 1;
  bool operator==(const TimeStep&) const = default;
};

// The smallest of the usual steps (5 minutes, 3 hours, a week, 2 months, 5 years...) that puts
// no more than a handful of marks on a span of this many seconds.
TimeStep ChooseTimeStep(long long spanSeconds);

// A mark on the axis: its label, and under it what the label leaves out (the date under the
// hours, the year under the days and months), given where it changes and at the first mark.
struct TimeMark {
  long long Seconds = 0;
  std::string Label, Context;
};

// The marks of `step` from `from` to `to`, on its round values: the hour, midnight, Mondays for
// weeks, the first of the month, the first of January.
std::vector<TimeMark> TimeMarks(long long from, long long to, TimeStep step);

}  // namespace host
