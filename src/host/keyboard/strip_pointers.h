#pragma once
// The strip's keys under the pointers that press them: the mouse's button, each finger on a touch
// screen. A press plays the key under it, a lift ends its note; a key that two pointers hold
// sounds once, until the last of them lets go. The mouse glides from key to key as it is dragged.
// A finger that slides onto another key ends its note at once but plays the new key only once it
// has rested there for `Rest`: a slip across the keys answers nothing on the way.
#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace host {

class StripPointers {
 public:
  using Steady = std::chrono::steady_clock;
  using Play = std::function<void(int note, bool on)>;
  // Long enough to cross a key or two in a slide, short enough not to be felt as a delay.
  static constexpr std::chrono::milliseconds Rest{120};

  explicit StripPointers(Play play) : Sound(std::move(play)) {}

  // `key` is the key under the pointer; none where it is off the keys. A finger's later moves wait
  // for it to rest; the mouse's do not.
  void Press(int pointer, std::optional<int> key, bool finger = false, Steady::time_point now = {});
  // For a pointer pressed; nothing for another.
  void Drag(int pointer, std::optional<int> key, Steady::time_point now = {});
  // Plays the key of each finger that has rested on it since it slid there.
  void Settle(Steady::time_point now);
  // When the next finger that slid to a key will have rested there; none while none waits.
  std::optional<Steady::time_point> SettlesAt() const;
  void Lift(int pointer);
  void LiftAll();
  // The strip went from under the pointers: their notes end, and they stay pressed.
  void Silence();
  bool Holds(int pointer) const { return Pressed.count(pointer) != 0; }
  bool Any() const { return !Pressed.empty(); }

 private:
  struct Held {
    std::optional<int> Key;      // the key sounding for it
    bool Finger = false;
    std::optional<int> Landing;  // a finger's key not yet played, since Since
    Steady::time_point Since{};
  };
  void Start(std::optional<int> key);
  void End(std::optional<int> key);

  Play Sound;
  std::map<int, Held> Pressed;  // each pointer pressed
  std::map<int, int> Holders;   // how many pointers hold each key
};

}  // namespace host
