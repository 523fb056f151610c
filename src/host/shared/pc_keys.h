#pragma once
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

}  // namespace host
