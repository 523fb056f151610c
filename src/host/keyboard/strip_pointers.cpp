#include "host/keyboard/strip_pointers.h"

namespace host {

void StripPointers::Press(int pointer, std::optional<int> key) {
  std::optional<int>& held = Pressed[pointer];
  End(held);
  held = key;
  Start(key);
}

void StripPointers::Drag(int pointer, std::optional<int> key) {
  auto pressed = Pressed.find(pointer);
  if (pressed == Pressed.end() || pressed->second == key) return;
  End(pressed->second);
  pressed->second = key;
  Start(key);
}

void StripPointers::Lift(int pointer) {
  auto pressed = Pressed.find(pointer);
  if (pressed == Pressed.end()) return;
  End(pressed->second);
  Pressed.erase(pressed);
}

void StripPointers::LiftAll() {
  while (!Pressed.empty()) Lift(Pressed.begin()->first);
}

void StripPointers::Silence() {
  for (auto& [pointer, key] : Pressed) {
    End(key);
    key.reset();
  }
}

void StripPointers::Start(std::optional<int> key) {
  if (key && Holders[*key]++ == 0) Sound(*key, true);
}

void StripPointers::End(std::optional<int> key) {
  if (!key) return;
  auto holders = Holders.find(*key);
  if (holders == Holders.end()) return;
  if (--holders->second > 0) return;
  Holders.erase(holders);
  Sound(*key, false);
}

}  // namespace host
