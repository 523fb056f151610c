#include "host/web/web_keys.h"

#include <string>
#include <utility>

#include "host/shared/cp437.h"

namespace host {

namespace {

// KeyboardEvent.key of the keys the BIOS names, by the names the shared key table knows.
constexpr std::pair<std::string_view, std::string_view> NamedKeys[] = {
    {"Enter", "Enter"},     {"Escape", "Esc"},       {"Tab", "Tab"},        {"Backspace", "Backspace"},
    {"ArrowUp", "Up"},      {"ArrowDown", "Down"},   {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
    {"Home", "Home"},       {"End", "End"},          {"PageUp", "PgUp"},    {"PageDown", "PgDn"},
    {"Insert", "Ins"},      {"Delete", "Del"},       {"F1", "F1"},          {"F2", "F2"},
    {"F3", "F3"},           {"F4", "F4"},            {"F5", "F5"},          {"F6", "F6"},
    {"F7", "F7"},           {"F8", "F8"},            {"F9", "F9"},          {"F10", "F10"},
};

// KeyboardEvent.code of the keys whose US character a Ctrl or Alt combination goes by.
constexpr std::pair<std::string_view, char> UsPlaces[] = {
    {"Minus", '-'},     {"Equal", '='},        {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Backslash", '\\'}, {"Semicolon", ';'},   {"Quote", '\''},      {"Backquote", '`'},
    {"Comma", ','},     {"Period", '.'},       {"Slash", '/'},
};

std::optional<std::string_view> NameOf(std::string_view key) {
  for (const auto& [browser, name] : NamedKeys)
    if (browser == key) return name;
  return std::nullopt;
}

std::optional<char> UsCharacterAt(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  for (const auto& [place, character] : UsPlaces)
    if (place == code) return character;
  return std::nullopt;
}

std::optional<int> KeypadDigit(std::string_view code) {
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') return code[6] - '0';
  return std::nullopt;
}

// One character, as UTF-8.
bool IsOneCharacter(std::string_view text) {
  if (text.empty()) return false;
  size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return length == text.size();
}

}  // namespace

std::optional<pc::Keystroke> BrowserKeyboard::KeyDown(const BrowserKey& key) {
  if (key.Alt) {
    if (auto digit = KeypadDigit(key.Code)) {
      Composer.Digit(*digit);
      return std::nullopt;
    }
    Composer.Cancel();
  }
  std::optional<std::string_view> name = NameOf(key.Key);
  // The keypad's * is the PC's PrtSc key: '*' plain, the print echo code with Ctrl.
  if (key.Code == "NumpadMultiply" || (key.Key == "PrintScreen" && key.Ctrl)) name = "PrtSc";
  std::string character;
  if (!name && (key.Ctrl || key.Alt)) {
    if (key.Key == " ") character = "Space";
    else if (auto us = UsCharacterAt(key.Code)) character = std::string(1, *us);
    else if (key.Key.size() == 1 && key.Key[0] > ' ' && key.Key[0] < 0x7F) character = std::string(key.Key);
    if (!character.empty()) name = character;
  }
  if (name) {
    std::string_view prefix = key.Alt ? "Alt+" : key.Ctrl ? "Ctrl+" : key.Shift ? "Shift+" : "";
    auto stroke = KeyForName(std::string(prefix) + std::string(*name));
    // Shift changes nothing on a key that has no shifted code of its own (Shift+Enter is Enter).
    if (!stroke && !key.Alt && !key.Ctrl) stroke = KeyForName(*name);
    return stroke;
  }
  if (key.Ctrl || key.Alt || !IsOneCharacter(key.Key)) return std::nullopt;
  std::string pc;
  if (!Utf8ToCp437(key.Key, pc) || pc.empty()) return std::nullopt;
  auto code = static_cast<uint8_t>(pc[0]);
  auto stroke = code >= ' ' && code < 0x7F ? KeyForCharacter(static_cast<char>(code)) : std::nullopt;
  return stroke ? *stroke : pc::Keystroke{code, 0};
}

std::optional<pc::Keystroke> BrowserKeyboard::KeyUp(const BrowserKey& key) {
  if (key.Code == "AltLeft") return Composer.Release();
  return std::nullopt;
}

std::optional<char> PianoRowKeyAt(std::string_view code) {
  std::optional<char> character = UsCharacterAt(code);
  if (!character) return std::nullopt;
  char c = *character;
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ',') return c;
  return std::nullopt;
}

}  // namespace host
