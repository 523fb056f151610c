#pragma once
#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/shared/pc_keys.h"
#include "pc/bios_keyboard.h"

namespace host {

// Turns the window's key and text events into the PC's (character, scan code) pairs.
// Keys the PC's BIOS gives a code of its own (named keys, and anything with Ctrl or Alt) are
// taken from the key-down; plain characters come from the text that follows, so the user's
// keyboard layout decides them. A key-down that made its own keystroke swallows its text.
class WindowKeyboard {
 public:
  std::optional<pc::Keystroke> KeyDown(const SDL_Keysym& key);
  std::optional<pc::Keystroke> KeyUp(const SDL_Keysym& key);
  // Text typed: printable ASCII with its US key's scan code, other characters as their PC code
  // with scan code 0; a character the PC does not have is dropped.
  std::vector<pc::Keystroke> Text(std::string_view utf8);
  // The window lost the keyboard: nothing held carries over.
  void Reset();

 private:
  AltKeypadComposer Composer;
  bool SwallowText = false;
};

}  // namespace host
