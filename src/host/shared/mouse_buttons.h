#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace host {

// The mouse buttons as the program's polls see them. A press shows for at least a short while,
// however soon it is released (a touchpad's tap, a synthetic click), so that the polls that look
// at the buttons several times over see it down, as they would see a real click.
class MouseButtons {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds ShortestPress{50};

  void Press(uint8_t button, Clock::time_point now);
  void Release(uint8_t button);
  // The buttons down at this moment, as a mask of pc::LeftButton, RightButton, MiddleButton.
  uint8_t Down(Clock::time_point now);
  // When a press released early stops showing; none while no such press shows.
  std::optional<Clock::time_point> NextChange() const;

 private:
  uint8_t Held = 0, Shown = 0;
  std::array<Clock::time_point, 8> PressedAt{};
};

}  // namespace host
