#pragma once
// The strip's keys under the pointers that press them: the mouse's button, each finger on a touch
// screen. A press plays the key under it, a drag moves from key to key, a lift ends its note; a
// key that two pointers hold sounds once, until the last of them lets go.
#include <functional>
#include <map>
#include <optional>

namespace host {

class StripPointers {
 public:
  using Play = std::function<void(int note, bool on)>;
  explicit StripPointers(Play play) : Sound(std::move(play)) {}

  // `key` is the key under the pointer; none where it is off the keys.
  void Press(int pointer, std::optional<int> key);
  // For a pointer pressed; nothing for another.
  void Drag(int pointer, std::optional<int> key);
  void Lift(int pointer);
  void LiftAll();
  // The strip went from under the pointers: their notes end, and they stay pressed.
  void Silence();
  bool Holds(int pointer) const { return Pressed.count(pointer) != 0; }
  bool Any() const { return !Pressed.empty(); }

 private:
  void Start(std::optional<int> key);
  void End(std::optional<int> key);

  Play Sound;
  std::map<int, std::optional<int>> Pressed;  // each pointer pressed, and the key it holds
  std::map<int, int> Holders;                 // how many pointers hold each key
};

}  // namespace host
