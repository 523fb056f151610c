/*
 * Turns typed characters and key names into the character and scan code pairs a PC BIOS would
 * deliver. KeyForCharacter is a plain search of KeyCaps. KeyForName strips at most one modifier,
 * then tries function keys, NamedKeys and single characters in that order, and gives nothing for a
 * combination it has no code for. AltKeypadComposer stands apart and turns its gathered digits
 * into a key on Release.
 */
#include "host/shared/pc_keys.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

namespace host {

namespace {

using pc::Keystroke;

// Scan codes of the US layout, unshifted and shifted characters side by side.
struct KeyCap {
  char Plain, Shifted;
  uint8_t Scan;
};
constexpr KeyCap KeyCaps[] = {
    {'`', '~', 41},  {'1', '!', 2},   {'2', '@', 3},   {'3', '#', 4},   {'4', '$', 5},
    {'5', '%', 6},   {'6', '^', 7},   {'7', '&', 8},   {'8', '*', 9},   {'9', '(', 10},
    {'0', ')', 11},  {'-', '_', 12},  {'=', '+', 13},  {'q', 'Q', 16},  {'w', 'W', 17},
    {'e', 'E', 18},  {'r', 'R', 19},  {'t', 'T', 20},  {'y', 'Y', 21},  {'u', 'U', 22},
    {'i', 'I', 23},  {'o', 'O', 24},  {'p', 'P', 25},  {'[', '{', 26},  {']', '}', 27},
    {'\\', '|', 43}, {'a', 'A', 30},  {'s', 'S', 31},  {'d', 'D', 32},  {'f', 'F', 33},
    {'g', 'G', 34},  {'h', 'H', 35},  {'j', 'J', 36},  {'k', 'K', 37},  {'l', 'L', 38},
    {';', ':', 39},  {'\'', '"', 40}, {'z', 'Z', 44},  {'x', 'X', 45},  {'c', 'C', 46},
    {'v', 'V', 47},  {'b', 'B', 48},  {'n', 'N', 49},  {'m', 'M', 50},  {',', '<', 51},
    {'.', '>', 52},  {'/', '?', 53},  {' ', ' ', 57},
};

constexpr uint8_t ScanEsc = 1, ScanBackspace = 14, ScanTab = 15, ScanEnter = 28, ScanF1 = 59;
// First codes of runs of ten, F1 to F10 or Alt+1 to Alt+0; the rest are reached by adding an
// offset.
constexpr uint8_t ScanShiftF1 = 84, ScanCtrlF1 = 94, ScanAltF1 = 104, ScanAlt1 = 120;
constexpr uint8_t ScanAltMinus = 130, ScanAltEquals = 131, ScanCtrlPrtSc = 114, ScanCtrl2 = 3;

struct NamedKey {
  std::string_view Name;
  Keystroke Plain;
  // Empty when Ctrl with this key gives no code, so "Ctrl+Up" is refused.
  std::optional<Keystroke> Ctrl;
};
const NamedKey NamedKeys[] = {
    {"Enter", {13, ScanEnter}, Keystroke{10, ScanEnter}},
    {"Esc", {27, ScanEsc}, std::nullopt},
    {"Tab", {9, ScanTab}, std::nullopt},
    {"Backspace", {8, ScanBackspace}, Keystroke{127, ScanBackspace}},
    {"Space", {' ', 57}, std::nullopt},
    {"Up", {0, 72}, std::nullopt},
    {"Down", {0, 80}, std::nullopt},
    {"Left", {0, 75}, Keystroke{0, 115}},
    {"Right", {0, 77}, Keystroke{0, 116}},
    {"Home", {0, 71}, Keystroke{0, 119}},
    {"End", {0, 79}, Keystroke{0, 117}},
    {"PgUp", {0, 73}, Keystroke{0, 132}},
    {"PgDn", {0, 81}, Keystroke{0, 118}},
    {"Ins", {0, 82}, std::nullopt},
    {"Del", {0, 83}, std::nullopt},
    {"PrtSc", {'*', 55}, Keystroke{0, ScanCtrlPrtSc}},
};

std::optional<int> FunctionKeyNumber(std::string_view name) {
  // A lone "F" is too short here and goes on to be looked up as the letter.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  int number = 0;
  for (char c : name.substr(1)) {
    // The cast matters: isdigit is undefined for a negative char.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 10) return std::nullopt;
  return number;
}

const KeyCap* CapFor(char character) {
  for (const KeyCap& cap : KeyCaps)
    if (cap.Plain == character || cap.Shifted == character) return &cap;
  return nullptr;
}

}  // namespace

std::optional<Keystroke> KeyForCharacter(char character) {
  if (const KeyCap* cap = CapFor(character))
    return Keystroke{static_cast<uint8_t>(character), cap->Scan};
  return std::nullopt;
}

std::optional<Keystroke> KeyForName(std::string_view name) {
  enum class Modifier { None, Shift, Ctrl, Alt } modifier = Modifier::None;
  constexpr std::pair<std::string_view, Modifier> Prefixes[] = {
      {"Shift+", Modifier::Shift}, {"Ctrl+", Modifier::Ctrl}, {"Alt+", Modifier::Alt}};
  // The name must be longer than the prefix, so a bare "Ctrl+" is not split. Only one prefix goes:
  // "Ctrl+Shift+A" leaves "Shift+A", which matches nothing further down.
  for (const auto& [prefix, which] : Prefixes)
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
      modifier = which;
      name.remove_prefix(prefix.size());
      break;
    }

  if (auto number = FunctionKeyNumber(name)) {
    // Indexed by Modifier, so the order must match the enum's. "Shift+F3" gives 84 + 3 - 1 = 86.
    static constexpr uint8_t Bases[] = {ScanF1, ScanShiftF1, ScanCtrlF1, ScanAltF1};
    return Keystroke{0, static_cast<uint8_t>(Bases[static_cast<int>(modifier)] + *number - 1)};
  }
  for (const NamedKey& key : NamedKeys) {
    if (key.Name != name) continue;
    if (modifier == Modifier::None) return key.Plain;
    if (modifier == Modifier::Ctrl) return key.Ctrl;
    if (modifier == Modifier::Shift && name == "Tab") return Keystroke{0, ScanTab};
    return std::nullopt;
  }
  if (name.size() != 1) return std::nullopt;
  char character = name[0];
  const KeyCap* cap = CapFor(character);
  // A blank is accepted only under its name, "Space".
  if (!cap || character == ' ') return std::nullopt;
  bool letter = std::isalpha(static_cast<unsigned char>(character)) != 0;
  bool digit = std::isdigit(static_cast<unsigned char>(character)) != 0;
  switch (modifier) {
    case Modifier::None:
      return Keystroke{static_cast<uint8_t>(character), cap->Scan};
    case Modifier::Shift:
      // Takes the shifted side of the cap whichever side was named: "Shift+1" gives '!' and both
      // "Shift+a" and "Shift+A" give 'A'.
      return Keystroke{static_cast<uint8_t>(cap->Shifted), cap->Scan};
    case Modifier::Ctrl:
      // Ctrl turns letters into 1 to 26: "Ctrl+Q" gives character 17 with Q's own scan code, 16.
      if (letter) return Keystroke{static_cast<uint8_t>(std::toupper(character) - 'A' + 1), cap->Scan};
      if (character == '2') return Keystroke{0, ScanCtrl2};
      if (character == '6') return Keystroke{30, cap->Scan};
      if (character == '-') return Keystroke{31, cap->Scan};
      if (character == '[') return Keystroke{27, cap->Scan};
      if (character == '\\') return Keystroke{28, cap->Scan};
      if (character == ']') return Keystroke{29, cap->Scan};
      return std::nullopt;
    case Modifier::Alt:
      if (letter) return Keystroke{0, cap->Scan};
      // The 0 key sits after 9 on the top row, so Alt+1 gives 120, Alt+9 gives 128 and Alt+0 gives
      // 129.
      if (digit) return Keystroke{0, static_cast<uint8_t>(ScanAlt1 + (character == '0' ? 9 : character - '1'))};
      if (character == '-') return Keystroke{0, ScanAltMinus};
      if (character == '=') return Keystroke{0, ScanAltEquals};
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<pc::Keystroke> AltKeypadComposer::Release() {
  uint8_t value = Value;
  // Cleared before the test so the next Alt starts afresh. Digits 3, 0, 0 make 300, which the byte
  // keeps as 44.
  Value = 0;
  if (value == 0) return std::nullopt;
  return pc::Keystroke{value, 0};
}

}  // namespace host
