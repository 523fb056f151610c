#include "pc/clock.h"

#include <ctime>
#include <thread>

namespace pc {

namespace {
constexpr int DaysPerWeek = 7;
constexpr int ThursdayFirstOfJanuary1970 = 4;
}  // namespace

int64_t DayNumber(const CivilDate& date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.Year}, month{static_cast<unsigned>(date.Month)},
                           day{static_cast<unsigned>(date.Day)}};
  return sys_days{ymd}.time_since_epoch().count();
}

CivilDate DateOfDay(int64_t dayNumber) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{dayNumber}}};
  return {.Year = static_cast<int>(ymd.year()),
          .Month = static_cast<int>(static_cast<unsigned>(ymd.month())),
          .Day = static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int DayOfWeek(int64_t dayNumber) {
  return static_cast<int>(((dayNumber + ThursdayFirstOfJanuary1970) % DaysPerWeek + DaysPerWeek) % DaysPerWeek);
}

bool IsValidDate(const CivilDate& date) {
  using namespace std::chrono;
  if (date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Day > 31) return false;
  return year_month_day{year{date.Year}, month{static_cast<unsigned>(date.Month)},
                        day{static_cast<unsigned>(date.Day)}}
      .ok();
}

RealClock::RealClock() : Start(std::chrono::steady_clock::now()) {
  auto wall = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    wall.time_since_epoch()).count() % 1'000'000;
  StartDay = DayNumber({.Year = local.tm_year + 1900, .Month = local.tm_mon + 1, .Day = local.tm_mday});
  StartOfDay = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1'000'000 + micros;
}

int64_t RealClock::Now() {
  auto elapsed = std::chrono::steady_clock::now() - Start;
  return StartOfDay + std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void RealClock::Pause(int64_t micros) {
  if (micros > 0) std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

}  // namespace pc
