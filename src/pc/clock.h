#pragma once
#include <chrono>
#include <cstdint>

namespace pc {

constexpr int64_t MicrosPerDay = 86'400'000'000LL;

// Where the PC's time of day comes from. Times are microseconds since the clock's midnight;
// they keep counting past midnight, and the services reduce them to the time of day.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual int64_t Now() = 0;
  // A read of the DOS time of day (int 21h function 2Ch).
  virtual int64_t ReadDosTime() { return Now(); }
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
  void Advance(int64_t micros) { Time += micros; }

 private:
  int64_t Time;
};

// The host's wall clock: local time of day at start, then a steady clock.
class RealClock : public TimeSource {
 public:
  RealClock();
  int64_t Now() override;
  void Pause(int64_t micros) override;

 private:
  int64_t StartOfDay;
  std::chrono::steady_clock::time_point Start;
};

}  // namespace pc
