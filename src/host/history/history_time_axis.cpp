/*
 * Reads time stamps as seconds from the start of 1970 and works out the labelled marks of a time
 * axis. ChooseTimeStep picks a step for the span, and TimeMarks takes that step with the two ends,
 * finds the times first and labels them afterwards. Steps up to weeks are even stretches of
 * seconds, while months and years go through the calendar because their lengths vary. No time zone
 * is applied, so the labels show the same clock time as the stamps.
 */
#include "host/history/history_time_axis.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace host {

namespace {

using namespace std::chrono;

constexpr long long MinuteSeconds = 60, HourSeconds = 3600, DaySeconds = 86400;
// The marks a span may get before the step grows: enough to read a time off, few enough to
// leave room for their labels.
constexpr long long MostMarks = 8;
// 1970-01-05, the first Monday from the start of the count.
constexpr long long FirstMonday = 4;
constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Rung {
  TimeStep Step;
  long long Seconds;  // about, for a month or a year
};
constexpr long long MonthAbout = 30 * DaySeconds, YearAbout = 365 * DaySeconds;
// The rungs must stay in rising order of Seconds, as ChooseTimeStep takes the first that is long
// enough and falls back on the last.
constexpr Rung Ladder[] = {
    {{TimeUnit::Minute, 1}, MinuteSeconds},     {{TimeUnit::Minute, 2}, 2 * MinuteSeconds},
    {{TimeUnit::Minute, 5}, 5 * MinuteSeconds}, {{TimeUnit::Minute, 10}, 10 * MinuteSeconds},
    {{TimeUnit::Minute, 15}, 15 * MinuteSeconds}, {{TimeUnit::Minute, 30}, 30 * MinuteSeconds},
    {{TimeUnit::Hour, 1}, HourSeconds},         {{TimeUnit::Hour, 2}, 2 * HourSeconds},
    {{TimeUnit::Hour, 3}, 3 * HourSeconds},     {{TimeUnit::Hour, 6}, 6 * HourSeconds},
    {{TimeUnit::Hour, 12}, 12 * HourSeconds},   {{TimeUnit::Day, 1}, DaySeconds},
    {{TimeUnit::Day, 2}, 2 * DaySeconds},       {{TimeUnit::Day, 7}, 7 * DaySeconds},
    {{TimeUnit::Day, 14}, 14 * DaySeconds},     {{TimeUnit::Month, 1}, MonthAbout},
    {{TimeUnit::Month, 2}, 2 * MonthAbout},     {{TimeUnit::Month, 3}, 3 * MonthAbout},
    {{TimeUnit::Month, 6}, 6 * MonthAbout},     {{TimeUnit::Year, 1}, YearAbout},
    {{TimeUnit::Year, 2}, 2 * YearAbout},       {{TimeUnit::Year, 5}, 5 * YearAbout},
    {{TimeUnit::Year, 10}, 10 * YearAbout},     {{TimeUnit::Year, 20}, 20 * YearAbout},
    {{TimeUnit::Year, 50}, 50 * YearAbout},     {{TimeUnit::Year, 100}, 100 * YearAbout},
    {{TimeUnit::Year, 1000}, 1000 * YearAbout},
};

// Plain division rounds towards zero, which would put times before 1970 on the wrong day: -1
// second belongs to day -1, not day 0. `b` must not be zero.
long long FloorDivide(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
// Rounds up through the floor of the negated value: 7 by 3 is -(-3) = 3.
long long CeilDivide(long long a, long long b) { return -FloorDivide(-a, b); }

// The caller makes sure that the characters exist. Text that does not start as a number leaves the
// value at 0.
int Number(const std::string& text, size_t at, size_t length) {
  int value = 0;
  std::from_chars(text.data() + at, text.data() + at + length, value);
  return value;
}

year_month_day DateOf(long long seconds) { return year_month_day{sys_days{days{FloorDivide(seconds, DaySeconds)}}}; }

long long SecondsOf(year_month_day date) { return sys_days{date}.time_since_epoch().count() * DaySeconds; }

std::string DayLabel(year_month_day date) {
  return std::string(MonthNames[static_cast<unsigned>(date.month()) - 1]) + " " +
         std::to_string(static_cast<unsigned>(date.day()));
}

std::string YearLabel(year_month_day date) { return std::to_string(static_cast<int>(date.year())); }

// The marks of a step of fixed length, `offset` seconds past a multiple of it.
std::vector<long long> EvenMarks(long long from, long long to, long long length, long long offset) {
  std::vector<long long> marks;
  // Starts at the first mark not before `from` and includes both ends: from 100 with a length of
  // 60 and no offset, the first mark is 120.
  for (long long t = CeilDivide(from - offset, length) * length + offset; t <= to; t += length) marks.push_back(t);
  return marks;
}

}  // namespace

std::optional<long long> StampSeconds(const std::string& stamp) {
  // sizeof counts the closing null, hence the 1 taken off: a stamp has exactly 19 characters. The
  // separators themselves are not looked at.
  if (stamp.size() != sizeof "YYYY-MM-DD HH:MM:SS" - 1) return std::nullopt;
  year_month_day date{year{Number(stamp, 0, 4)}, month{static_cast<unsigned>(Number(stamp, 5, 2))},
                      day{static_cast<unsigned>(Number(stamp, 8, 2))}};
  int hour = Number(stamp, 11, 2), minute = Number(stamp, 14, 2), second = Number(stamp, 17, 2);
  // ok() refuses days the calendar lacks, such as 30 February, and also a month or day that was
  // read as 0.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return SecondsOf(date) + hour * HourSeconds + minute * MinuteSeconds + second;
}

// An hour is too long for eight steps of 5 minutes, 2400 seconds, but fits in eight of 10 minutes,
// 4800. A span of exactly eight steps can hold nine marks when its ends fall on them.
TimeStep ChooseTimeStep(long long spanSeconds) {
  for (const Rung& rung : Ladder)
    if (rung.Seconds * MostMarks >= spanSeconds) return rung.Step;
  return std::end(Ladder)[-1].Step;
}

std::vector<TimeMark> TimeMarks(long long from, long long to, TimeStep step) {
  std::vector<long long> times;
  switch (step.Unit) {
    case TimeUnit::Minute:
      // The ladder's minute and hour steps divide a day evenly, so their marks fall at the same
      // clock times each day.
      times = EvenMarks(from, to, step.Count * MinuteSeconds, 0);
      break;
    case TimeUnit::Hour:
      times = EvenMarks(from, to, step.Count * HourSeconds, 0);
      break;
    case TimeUnit::Day:
      // Weeks start on Mondays; days count from the start of the count.
      times = EvenMarks(from, to, step.Count * DaySeconds, step.Count % 7 == 0 ? FirstMonday * DaySeconds : 0);
      break;
    case TimeUnit::Month:
    case TimeUnit::Year: {
      // A year step is handled as twelve months, so its marks fall on 1 January of years divisible
      // by the count.
      int months = step.Unit == TimeUnit::Month ? step.Count : step.Count * 12;
      year_month_day first = DateOf(from);
      // Months are numbered from January of year 0. March 2024 is 24290; for a step of 3 it is
      // rounded up to 24291, April, so quarters begin in January, April, July and October.
      long long index = static_cast<int>(first.year()) * 12LL + static_cast<unsigned>(first.month()) - 1;
      index = CeilDivide(index, months) * months;
      for (;; index += months) {
        year_month_day date{year{static_cast<int>(FloorDivide(index, 12))}, month{static_cast<unsigned>(index - FloorDivide(index, 12) * 12 + 1)},
                            day{1}};
        long long t = SecondsOf(date);
        if (t > to) break;
        // The first month may have begun before `from`: with a monthly step and a start on 15
        // March, 1 March is passed over.
        if (t >= from) times.push_back(t);
      }
      break;
    }
  }
  std::vector<TimeMark> marks;
  for (long long t : times) {
    year_month_day date = DateOf(t);
    TimeMark mark{t, "", ""};
    switch (step.Unit) {
      case TimeUnit::Minute:
      case TimeUnit::Hour: {
        // Seconds since midnight; the floor keeps them from going negative before 1970.
        long long ofDay = t - FloorDivide(t, DaySeconds) * DaySeconds;
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(ofDay / HourSeconds),
                      static_cast<int>(ofDay % HourSeconds / MinuteSeconds));
        mark.Label = clock;
        mark.Context = DayLabel(date) + " " + YearLabel(date);
        break;
      }
      case TimeUnit::Day:
        mark.Label = DayLabel(date);
        mark.Context = YearLabel(date);
        break;
      case TimeUnit::Month:
        mark.Label = MonthNames[static_cast<unsigned>(date.month()) - 1];
        mark.Context = YearLabel(date);
        break;
      case TimeUnit::Year:
        mark.Label = YearLabel(date);
        break;
    }
    // Each mark gets its full Context first. The loop below runs from the last mark back, so each
    // is compared with a neighbour not yet cleared; going forward, the third of three alike would
    // meet an empty text and keep its own.
    marks.push_back(std::move(mark));
  }
  // What stays the same from mark to mark is said once.
  for (size_t i = marks.size(); i-- > 1;)
    if (marks[i].Context == marks[i - 1].Context) marks[i].Context.clear();
  return marks;
}

}  // namespace host
