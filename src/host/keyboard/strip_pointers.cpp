#include "host/keyboard/strip_pointers.h"

namespace host {

void StripPointers::Press(int pointer, std::optional<int> key, bool finger, Steady::time_point now) {
  Held& held = Pressed[pointer];
  End(held.Key);
  held = {key, finger, std::nullopt, now};
  Start(key);
}

void StripPointers::Drag(int pointer, std::optional<int> key, Steady::time_point now) {
  auto pressed = Pressed.find(pointer);
  if (pressed == Pressed.end()) return;
  Held& held = pressed->second;
  if (!held.Finger) {
    if (held.Key == key) return;
    End(held.Key);
    held.Key = key;
    Start(key);
    return;
  }
  if (held.Key == key && !held.Landing) return;
  // Back on the key that sounds: nothing waits any longer.
  if (held.Key && held.Key == key) {
    held.Landing.reset();
    return;
  }
  if (held.Landing == key) return;
  End(held.Key);
  held.Key.reset();
  held.Landing = key;
  held.Since = now;
}

void StripPointers::Settle(Steady::time_point now) {
  for (auto& [pointer, held] : Pressed) {
    if (!held.Landing || now - held.Since < Rest) continue;
    held.Key = held.Landing;
    held.Landing.reset();
    Start(held.Key);
  }
}

std::optional<StripPointers::Steady::time_point> StripPointers::SettlesAt() const {
  std::optional<Steady::time_point> soonest;
  for (const auto& [pointer, held] : Pressed)
    if (held.Landing && (!soonest || held.Since + Rest < *soonest)) soonest = held.Since + Rest;
  return soonest;
}

void StripPointers::Lift(int pointer) {
  auto pressed = Pressed.find(pointer);
  if (pressed == Pressed.end()) return;
  End(pressed->second.Key);
  Pressed.erase(pressed);
}

void StripPointers::LiftAll() {
  while (!Pressed.empty()) Lift(Pressed.begin()->first);
}

void StripPointers::Silence() {
  for (auto& [pointer, held] : Pressed) {
    End(held.Key);
    held.Key.reset();
    held.Landing.reset();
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
