#include "pc/bios_keyboard.h"

namespace pc {

bool BiosKeyboard::Push(Keystroke key) {
  int next = (Tail + 1) % Slots;
  if (next == Head) return false;
  Buffer[Tail] = key;
  Tail = next;
  return true;
}

std::optional<Keystroke> BiosKeyboard::Peek() const {
  if (Empty()) return std::nullopt;
  return Buffer[Head];
}

std::optional<Keystroke> BiosKeyboard::Take() {
  if (Empty()) return std::nullopt;
  Keystroke key = Buffer[Head];
  Head = (Head + 1) % Slots;
  return key;
}

}  // namespace pc
