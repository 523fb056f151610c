#include "pc/clock.h"

#include <ctime>
#include <thread>

namespace pc {

RealClock::RealClock() : Start(std::chrono::steady_clock::now()) {
  auto wall = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    wall.time_since_epoch()).count() % 1'000'000;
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
