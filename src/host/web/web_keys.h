#pragma once
// The browser's keys as the PC's (character, scan code) pairs and as piano keys.
#include <optional>
#include <string_view>

#include "host/shared/pc_keys.h"
#include "pc/bios_keyboard.h"

namespace host {

// A key event as the page sees it: KeyboardEvent.key (what the layout makes of it),
// KeyboardEvent.code (where the key is), and the modifiers. Alt is the PC's Alt only where the
// page found no AltGr, which types characters on many layouts.
struct BrowserKey {
  std::string_view Key, Code;
  bool Shift = false, Ctrl = false, Alt = false;
};

// Turns the page's key events into the PC's pairs. Keys the BIOS gives a code of their own
// (named keys, and anything with Ctrl or Alt) go by name; a plain character goes by what the
// layout typed, as the window's text does; Ctrl and Alt combinations go by the key's US place.
class BrowserKeyboard {
 public:
  std::optional<pc::Keystroke> KeyDown(const BrowserKey& key);
  std::optional<pc::Keystroke> KeyUp(const BrowserKey& key);
  // The page lost the keyboard: nothing held carries over.
  void Reset() { Composer.Cancel(); }

 private:
  AltKeypadComposer Composer;
};

// The letter-row key at a physical place ("KeyZ" is 'z', "Digit2" '2', "Comma" ','), for the
// piano keys, which go by position whatever the layout.
std::optional<char> PianoRowKeyAt(std::string_view code);

}  // namespace host
