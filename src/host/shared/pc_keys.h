#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/bios_keyboard.h"

namespace host {

// The (character, scan code) pair a PC keyboard gives for a printable ASCII character typed on
// a US layout, Shift included.
std::optional<pc::Keystroke> KeyForCharacter(char character);
// A named key with an optional Shift+, Ctrl+ or Alt+ in front: "Enter", "Shift+Tab",
// "Ctrl+End", "Alt+Q", "Ctrl+2", "F10"; only combinations the PC's BIOS gives a code for.
std::optional<pc::Keystroke> KeyForName(std::string_view name);

// Alt held while digits are typed on the keypad: on releasing Alt the BIOS gives character N,
// scan code 0. N is kept in a byte as the BIOS keeps it, so it wraps past 255; 0 gives nothing.
class AltKeypadComposer {
 public:
  void Digit(int digit) { Value = static_cast<uint8_t>(Value * 10 + digit); }
  void Cancel() { Value = 0; }
  std::optional<pc::Keystroke> Release();

 private:
  uint8_t Value = 0;
};

}  // namespace host
