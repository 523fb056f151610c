/*
 * Splits the keyboard's input between two SDL events so that no key is typed twice. A key-down
 * with a name of its own, or with Ctrl or Left Alt, is looked up by name at once and marks its
 * text to be swallowed; a plain character gives nothing there and is made from the text event that
 * follows. Digits typed on the keypad under Left Alt gather in the composer, and the release of
 * Left Alt hands over the result. The calls must therefore come in the order SDL sends the events.
 */
#include "host/window/window_keys.h"

#include <string>

#include "host/shared/cp437.h"
#include "host/shared/pc_keys.h"

namespace host {

namespace {

// Right Alt is AltGr on many layouts, where it types characters; only Left Alt is the PC's Alt.
constexpr uint16_t AltModifier = KMOD_LALT;

// These keys leave KeyDown before the composer is cancelled, so pressing Shift amid an Alt number
// does not lose the digits.
bool IsModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

std::optional<int> KeypadDigit(SDL_Keycode key) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<int>(key - SDLK_KP_1) + 1;
  // SDL numbers the keypad's 0 after its 9, so it falls outside the range above.
  if (key == SDLK_KP_0) return 0;
  return std::nullopt;
}

// The keypad's cursor keys, which its digit keys are while Num Lock is off.
std::optional<std::string_view> KeypadCursorName(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_7: return "Home";
    case SDLK_KP_8: return "Up";
    case SDLK_KP_9: return "PgUp";
    case SDLK_KP_4: return "Left";
    case SDLK_KP_6: return "Right";
    case SDLK_KP_1: return "End";
    case SDLK_KP_2: return "Down";
    case SDLK_KP_3: return "PgDn";
    case SDLK_KP_0: return "Ins";
    case SDLK_KP_PERIOD: return "Del";
    default: return std::nullopt;
  }
}

std::optional<std::string_view> NamedKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return "Enter";
    case SDLK_ESCAPE: return "Esc";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_INSERT: return "Ins";
    case SDLK_DELETE: return "Del";
    // The keypad's * is the PC's PrtSc key: '*' plain, the print echo code with Ctrl.
    case SDLK_KP_MULTIPLY: return "PrtSc";
    case SDLK_F1: return "F1";
    case SDLK_F2: return "F2";
    case SDLK_F3: return "F3";
    case SDLK_F4: return "F4";
    case SDLK_F5: return "F5";
    case SDLK_F6: return "F6";
    case SDLK_F7: return "F7";
    case SDLK_F8: return "F8";
    case SDLK_F9: return "F9";
    case SDLK_F10: return "F10";
    default: return std::nullopt;
  }
}

// The US character of a physical key, for Ctrl and Alt combinations on layouts whose key
// codes are not ASCII.
std::optional<char> UsCharacter(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_APOSTROPHE: return '\'';
    case SDL_SCANCODE_GRAVE: return '`';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '/';
    default: return std::nullopt;
  }
}

// Space is left out because KeyDown looks it up under the name "Space".
bool IsPrintableAscii(SDL_Keycode key) { return key > ' ' && key < 0x7F; }

}  // namespace

std::optional<pc::Keystroke> WindowKeyboard::KeyDown(const SDL_Keysym& key) {
  // The mark holds for one key-down only. F1 sets it but brings no text, so without this the next
  // typed letter would be lost.
  SwallowText = false;
  if (IsModifierKey(key.sym)) return std::nullopt;
  bool alt = key.mod & AltModifier, ctrl = key.mod & KMOD_CTRL, shift = key.mod & KMOD_SHIFT;
  bool numLock = key.mod & KMOD_NUM;

  if (alt) {
    // This comes before the cursor names, so under Left Alt the keypad's digits compose a code
    // whatever Num Lock says. Any other key that is not a modifier drops the number begun.
    if (auto digit = KeypadDigit(key.sym)) {
      Composer.Digit(*digit);
      SwallowText = true;
      return std::nullopt;
    }
    Composer.Cancel();
  }

  std::optional<std::string_view> name = NamedKey(key.sym);
  if (auto cursor = KeypadCursorName(key.sym)) {
    // Num Lock, or Shift against it, makes the keypad type digits: they come as text.
    bool digits = numLock != shift;
    if (digits && !ctrl) return std::nullopt;
    // With Ctrl a keypad digit gives neither a keystroke nor text.
    if (digits) {
      SwallowText = true;
      return std::nullopt;
    }
    name = cursor;
  }
  if (!name && key.sym == SDLK_PRINTSCREEN && ctrl) name = "PrtSc";
  // Declared out here because name may become a view into it, and must still be valid at the
  // lookup below.
  std::string character;
  if (!name && (ctrl || alt)) {
    // The layout's own character comes first. A Cyrillic letter's key code is above 0x7F, so Ctrl
    // with it falls through to the US character of the same physical key.
    if (IsPrintableAscii(key.sym)) character = std::string(1, static_cast<char>(key.sym));
    else if (key.sym == SDLK_SPACE) character = "Space";
    else if (auto us = UsCharacter(key.scancode)) character = std::string(1, *us);
    if (!character.empty()) name = character;
  }
  // Plain characters leave here with the mark still clear, so Text makes their keystrokes.
  if (!name) return std::nullopt;

  SwallowText = true;
  // One prefix at most, Alt before Ctrl before Shift: Ctrl+Shift+F1 is looked up as Ctrl+F1.
  std::string_view prefix = alt ? "Alt+" : ctrl ? "Ctrl+" : shift ? "Shift+" : "";
  auto stroke = KeyForName(std::string(prefix) + std::string(*name));
  // Shift changes nothing on a key that has no shifted code of its own (Shift+Enter is Enter).
  if (!stroke && !alt && !ctrl) stroke = KeyForName(*name);
  return stroke;
}

std::optional<pc::Keystroke> WindowKeyboard::KeyUp(const SDL_Keysym& key) {
  if (key.sym == SDLK_LALT) return Composer.Release();
  return std::nullopt;
}

std::vector<pc::Keystroke> WindowKeyboard::Text(std::string_view utf8) {
  std::vector<pc::Keystroke> keys;
  if (SwallowText) {
    SwallowText = false;
    return keys;
  }
  size_t start = 0;
  while (start < utf8.size()) {
    // Takes in the continuation bytes (10xxxxxx), so each pass handles one whole character: for C3
    // A9 the end moves from 1 to 2.
    size_t end = start + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::string character;
    if (Utf8ToCp437(utf8.substr(start, end - start), character)) {
      auto code = static_cast<uint8_t>(character[0]);
      // For example, é is 0x82 in code page 437, outside printable ASCII, so it goes out with scan
      // code 0. ASCII that the key table lacks does so too.
      auto key = code >= ' ' && code < 0x7F ? KeyForCharacter(static_cast<char>(code)) : std::nullopt;
      keys.push_back(key ? *key : pc::Keystroke{code, 0});
    }
    start = end;
  }
  return keys;
}

void WindowKeyboard::Reset() {
  // Left Alt may be let go while another window has the keyboard, and its release then never comes
  // here to finish the number.
  Composer.Cancel();
  SwallowText = false;
}

}  // namespace host
