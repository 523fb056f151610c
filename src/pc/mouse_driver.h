#pragma once
#include <array>
#include <cstdint>

#include "pc/activity.h"
#include "pc/registers.h"

namespace pc {

class AddressMap;

constexpr uint8_t LeftButton = 1, RightButton = 2, MiddleButton = 4;

// What the mouse hardware reports; the host behind it decides how motion is delivered.
class MouseInput {
 public:
  virtual ~MouseInput() = default;
  // Vertical mickeys since the last call, positive downwards.
  virtual int16_t TakeVerticalMotion() = 0;
  virtual uint8_t Buttons() = 0;
};

// A plain mouse: motion adds up until it is read.
class MouseState : public MouseInput {
 public:
  int16_t TakeVerticalMotion() override {
    int16_t motion = Motion;
    Motion = 0;
    return motion;
  }
  uint8_t Buttons() override { return Pressed; }
  void Move(int16_t dy) { Motion = static_cast<int16_t>(Motion + dy); }
  void SetButtons(uint8_t mask) { Pressed = mask; }

 private:
  int16_t Motion = 0;
  uint8_t Pressed = 0;
};

// The mouse driver behind int 33h: functions 0 (reset), 3 (buttons), 9 (graphics pointer),
// 11 (motion counters). Without a mouse the driver is not installed and reset answers 0.
class MouseDriver {
 public:
  static constexpr uint16_t Installed = 0xFFFF;
  static constexpr uint16_t ButtonCount = 3;

  MouseDriver(MouseInput* input, const AddressMap& memory, Activity& seen)
      : Input(input), Memory(memory), Seen(seen) {}
  void Service(Registers& regs);
  bool Present() const { return Input != nullptr; }
  const std::array<uint16_t, 32>& PointerMasks() const { return Masks; }
  uint16_t HotSpotColumn() const { return HotColumn; }
  uint16_t HotSpotRow() const { return HotRow; }
  int ResetCount() const { return Resets; }

 private:
  MouseInput* Input;
  const AddressMap& Memory;
  Activity& Seen;
  uint8_t LastButtons = 0;  // as the last button status reported them
  std::array<uint16_t, 32> Masks{};
  uint16_t HotColumn = 0, HotRow = 0;
  int Resets = 0;
};

}  // namespace pc
