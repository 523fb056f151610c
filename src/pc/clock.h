#pragma once
#include <chrono>
#include <cstdint>

namespace pc {

constexpr int64_t MicrosPerDay = 86'400'000'000LL;

// A date of the Gregorian calendar, and its day number: days since 1970-01-01.
struct CivilDate {
  int Year = 1970;
  int Month = 1;  // 1..12
  int Day = 1;    // 1..31
  bool operator==(const CivilDate&) const = default;
};
int64_t DayNumber(const CivilDate& date);
CivilDate DateOfDay(int64_t dayNumber);
// 0 is Sunday, as DOS counts.
int DayOfWeek(int64_t dayNumber);
bool IsValidDate(const CivilDate& date);

// The day a clock without a date of its own starts on: 2000-01-01.
constexpr int64_t DefaultFirstDay = 10957;

// Where the PC's time of day comes from. Times are microseconds since the clock's midnight;
// they keep counting past midnight, and the services reduce them to the time of day.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual int64_t Now() = 0;
  // A read of the DOS time of day (int 21h function 2Ch).
  virtual int64_t ReadDosTime() { return Now(); }
  // The day number of the day whose midnight Now() counts from, so that the date and the time
  // of day always belong to the same moment. Every source says it: a wrapper passes it on.
  virtual int64_t FirstDay() const = 0;
  virtual void Pause(int64_t micros) = 0;
};

// Time that moves only when told: by a pause, by the host, and 1 ms at each DOS time read, so a
// program that spins on the clock sees it run.
class VirtualClock : public TimeSource {
 public:
  static constexpr int64_t DosReadStep = 1000;
  static constexpr int64_t Noon = 12LL * 3600 * 1'000'000;

  explicit VirtualClock(int64_t start = Noon) : Time(start) {}
  int64_t Now() override { return Time; }
  int64_t ReadDosTime() override {
    int64_t now = Time;
    Time += DosReadStep;
    return now;
  }
  void Pause(int64_t micros) override { Time += micros > 0 ? micros : 0; }
  void Set(int64_t micros) { Time = micros; }
  int64_t FirstDay() const override { return Day0; }
  // The date now becomes date; the time of day stays.
  void SetDate(const CivilDate& date) { Day0 = DayNumber(date) - Time / MicrosPerDay; }
  // The time of day becomes micros after midnight; the date stays, as DOS's TIME leaves it.
  void SetTimeOfDay(int64_t micros) { Time = Time - Time % MicrosPerDay + micros; }
  void Advance(int64_t micros) { Time += micros; }

 private:
  int64_t Time;
  int64_t Day0 = DefaultFirstDay;
};

// The host's wall clock: local date and time of day at start, then a steady clock.
class RealClock : public TimeSource {
 public:
  RealClock();
  int64_t Now() override;
  int64_t FirstDay() const override { return StartDay; }
  void Pause(int64_t micros) override;

 private:
  int64_t StartOfDay;
  int64_t StartDay;
  std::chrono::steady_clock::time_point Start;
};

}  // namespace pc
