#pragma once
// A PC for the input tests: a mouse whose every read is scripted, and a host that feeds input
// one idle poll at a time as the script host does.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "input/mouse.h"
#include "pc/pc.h"
#include "practice/program_state.h"

namespace input_test {

// Enough reads to cover a one-second release wait many times over; a wait still going after
// them would never end.
constexpr int ReadLimit = 100'000;

class ScriptedMouse : public pc::MouseInput {
 public:
  std::deque<int16_t> Motions;     // one per read of the motion counter, then no motion
  std::deque<uint8_t> ButtonReads;  // one per read of the buttons, then Held
  uint8_t Held = 0;

  int16_t TakeVerticalMotion() override {
    Count();
    if (Motions.empty()) return 0;
    int16_t motion = Motions.front();
    Motions.pop_front();
    return motion;
  }
  uint8_t Buttons() override {
    Count();
    if (ButtonReads.empty()) return Held;
    uint8_t buttons = ButtonReads.front();
    ButtonReads.pop_front();
    return buttons;
  }

 private:
  void Count() {
    if (++Reads > ReadLimit) throw pc::InputExhausted{};
  }
  int Reads = 0;
};

class ScriptedHost : public pc::MachineHost {
 public:
  std::deque<std::function<void()>> Steps;  // one per idle poll, then nothing more comes

  void IdlePoll() override {
    if (Steps.empty()) {
      if (++IdleAfterScript > ReadLimit) throw pc::InputExhausted{};
      return;
    }
    auto step = std::move(Steps.front());
    Steps.pop_front();
    step();
  }

 private:
  int IdleAfterScript = 0;
};

struct TestMachine {
  explicit TestMachine(bool withMouse = true) : Machine(Config(withMouse)), Scope(Machine) {
    ResetProgramState();
    MouseReset();
  }

  void Type(std::initializer_list<pc::Keystroke> keys) {
    for (pc::Keystroke key : keys) Machine.Keyboard.Push(key);
  }
  // Idle polls that find nothing, then one that types the key.
  void TypeAfterPolls(int emptyPolls, pc::Keystroke key) {
    for (int i = 0; i < emptyPolls; ++i) Host.Steps.push_back([] {});
    Host.Steps.push_back([this, key] { Machine.Keyboard.Push(key); });
  }
  int64_t Now() { return Machine.OwnClock.Now(); }

  ScriptedMouse Mouse;
  ScriptedHost Host;
  pc::Machine Machine;
  pc::MachineScope Scope;

 private:
  pc::MachineConfig Config(bool withMouse) {
    pc::MachineConfig config;
    config.MousePresent = withMouse;
    config.Mouse = &Mouse;
    config.Host = &Host;
    return config;
  }
};

// Any key's scan code will do for a typed character: only Alt+keypad characters come without one.
constexpr uint8_t TypedScanCode = 0x10;

// Keys as a person presses them: a text is typed one character after the other.
struct Typing {
  Typing(const char* text) {
    for (char c : std::string_view(text)) Keys.push_back({static_cast<uint8_t>(c), TypedScanCode});
  }
  Typing(pc::Keystroke key) : Keys{key} {}
  std::vector<pc::Keystroke> Keys;
};

inline std::vector<pc::Keystroke> Keys(std::initializer_list<Typing> parts) {
  std::vector<pc::Keystroke> keys;
  for (const Typing& part : parts) keys.insert(keys.end(), part.Keys.begin(), part.Keys.end());
  return keys;
}

}  // namespace input_test
