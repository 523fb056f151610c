#include "pc/bios_keyboard.h"

namespace pc {

bool BiosKeyboard::Push(Keystroke key) {
  int next = (Tail + 1) % Slots;
  if (next == Head) return false;
  Buffer[Tail] = key;
  Tail = next;
  return true;
}

}  // namespace pc
