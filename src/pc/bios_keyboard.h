#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace pc {

struct Keystroke {
  uint8_t Character = 0;
  uint8_t ScanCode = 0;
  bool operator==(const Keystroke&) const = default;
};

// The BIOS type-ahead buffer: 16 word slots, one always free, so 15 keystrokes wait at most;
// a key pressed on a full buffer is lost (the PC beeps).
class BiosKeyboard {
 public:
  static constexpr int Capacity = 15;

  bool Push(Keystroke key);
  // Inline: every idle poll of the program peeks here.
  std::optional<Keystroke> Peek() const {
    if (Empty()) return std::nullopt;
    return Buffer[Head];
  }
  std::optional<Keystroke> Take() {
    if (Empty()) return std::nullopt;
    Keystroke key = Buffer[Head];
    Head = (Head + 1) % Slots;
    return key;
  }
  void Flush() { Head = Tail = 0; }
  bool Empty() const { return Head == Tail; }
  int Count() const { return (Tail - Head + Slots) % Slots; }

 private:
  static constexpr int Slots = Capacity + 1;
  std::array<Keystroke, Slots> Buffer{};
  int Head = 0, Tail = 0;
};

}  // namespace pc
