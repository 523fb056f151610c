#include "host/terminal/terminal_input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/shared/cp437.h"
#include "host/shared/pc_keys.h"

namespace host {

namespace {

using pc::Keystroke;

constexpr uint8_t Esc = 0x1B, Delete = 0x7F;
constexpr int LargestParameter = 9999;
// `CSI 23 ~` and `CSI 24 ~`: keys of today's keyboards that the PC's has not.
constexpr int F11Code = 23, F12Code = 24;

// xterm's modifier parameter is 1 plus a mask of these.
constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4, MetaBit = 8;

bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterOrIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

// A key with xterm's modifier parameter. The PC's BIOS reads Alt before Ctrl before Shift, so one
// of them wins; a shifted key the PC has no code of its own for gives the key's plain code, as
// Shift with a grey cursor key does on the PC.
std::optional<Keystroke> ModifiedKey(std::string_view name, int modifier) {
  int bits = modifier > 1 ? (modifier - 1) & 0x0F : 0;
  std::string_view prefix = (bits & (AltBit | MetaBit)) ? "Alt+" : (bits & CtrlBit) ? "Ctrl+" : (bits & ShiftBit) ? "Shift+" : "";
  std::optional<Keystroke> key = KeyForName(std::string(prefix) + std::string(name));
  if (!key && prefix == "Shift+") key = KeyForName(name);
  return key;
}

// The key a control byte stands for: the PC's own key where the terminal sends its code, else
// Ctrl with the letter or sign.
std::optional<Keystroke> ControlKey(uint8_t byte) {
  switch (byte) {
    case 0x00: return KeyForName("Ctrl+2");
    case 0x08:
    case Delete: return KeyForName("Backspace");
    case 0x09: return KeyForName("Tab");
    case 0x0D: return KeyForName("Enter");
    case 0x1C: return KeyForName("Ctrl+\\");
    case 0x1D: return KeyForName("Ctrl+]");
    case 0x1E: return KeyForName("Ctrl+6");
    case 0x1F: return KeyForName("Ctrl+-");
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A) return KeyForName(std::string("Ctrl+") + static_cast<char>('A' + byte - 1));
  return std::nullopt;
}

// The keys of `CSI code ~` (and rxvt's `^`, `$`, `@` endings); 7 and 8 are rxvt's Home and End.
std::string_view TildeKeyName(int code) {
  static constexpr std::array<std::pair<int, std::string_view>, 18> Names{{
      {1, "Home"}, {2, "Ins"},  {3, "Del"},  {4, "End"},  {5, "PgUp"}, {6, "PgDn"},
      {7, "Home"}, {8, "End"},  {11, "F1"},  {12, "F2"},  {13, "F3"},  {14, "F4"},
      {15, "F5"},  {17, "F6"},  {18, "F7"},  {19, "F8"},  {20, "F9"},  {21, "F10"},
  }};
  for (const auto& [number, name] : Names)
    if (number == code) return name;
  return {};
}

// The keys of a CSI or SS3 sequence ending in a letter.
std::string_view LetterKeyName(uint8_t final) {
  switch (final) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return "F3";
    case 'S': return "F4";
    default: return {};
  }
}

// Decimal parameters separated by ';', an empty one as 0; false for anything else in them.
bool Parameters(std::string_view text, std::vector<int>& values) {
  values.assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& value = values.back();
      value = std::min(LargestParameter, value * 10 + (c - '0'));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

void TerminalInput::Emit(std::optional<Keystroke> key, std::vector<TerminalEvent>& events) {
  if (key) events.push_back({TerminalEvent::Kind::Key, *key, {}});
}

void TerminalInput::Feed(std::string_view bytes, int64_t now, std::vector<TerminalEvent>& events) {
  for (char c : bytes) {
    Expire(now, events);
    Byte(static_cast<uint8_t>(c), events);
    LastByte = now;
  }
}

void TerminalInput::Expire(int64_t now, std::vector<TerminalEvent>& events) {
  if (State == Phase::Ground || now - LastByte < EscTimeout) return;
  if (State == Phase::Escape) Emit(KeyForName("Esc"), events);
  // ESC O alone is Alt with a capital O, which SS3 shares its start with.
  if (State == Phase::Ss3 && Sequence.empty()) Emit(KeyForName("Alt+O"), events);
  State = Phase::Ground;
  Sequence.clear();
}

void TerminalInput::Byte(uint8_t byte, std::vector<TerminalEvent>& events) {
  switch (State) {
    case Phase::Ground:
      Ground(byte, events);
      return;
    case Phase::Escape:
      if (byte == '[' || byte == 'O') {
        State = byte == '[' ? Phase::Csi : Phase::Ss3;
        Sequence.clear();
      } else if (byte == Esc) {
        Emit(KeyForName("Esc"), events);
      } else {
        // Alt with a printable key; Alt with a control or a non-ASCII key has no PC code.
        if (byte >= 0x20 && byte < Delete) Emit(KeyForName(std::string("Alt+") + static_cast<char>(byte)), events);
        State = Phase::Ground;
      }
      return;
    case Phase::Csi:
    case Phase::Ss3:
    case Phase::Discard:
      if (byte == Esc) {
        State = Phase::Escape;
      } else if (IsFinal(byte) && State != Phase::Discard) {
        if (State == Phase::Csi && Sequence.empty() && byte == 'M') {
          State = Phase::X10Mouse;
        } else if (State == Phase::Csi && Sequence.empty() && byte == '[') {
          State = Phase::LinuxFunction;
        } else {
          if (State == Phase::Csi) DispatchCsi(byte, events);
          else DispatchSs3(byte, events);
          State = Phase::Ground;
        }
        Sequence.clear();
      } else if (IsFinal(byte)) {
        State = Phase::Ground;
      } else if (IsParameterOrIntermediate(byte)) {
        if (State != Phase::Discard && Sequence.size() >= LongestSequence) State = Phase::Discard;
        if (State != Phase::Discard) Sequence += static_cast<char>(byte);
      } else {
        // A byte that cannot be in a sequence ends it unfinished; the byte counts on its own.
        State = Phase::Ground;
        Sequence.clear();
        Ground(byte, events);
      }
      return;
    case Phase::X10Mouse:
      Sequence += static_cast<char>(byte);
      if (Sequence.size() == 3) {
        int button = static_cast<uint8_t>(Sequence[0]) - 32;
        events.push_back({TerminalEvent::Kind::Mouse, {},
                          MouseReport{button, static_cast<uint8_t>(Sequence[1]) - 32, static_cast<uint8_t>(Sequence[2]) - 32,
                                      (button & 3) == 3 && (button & 96) == 0}});
        State = Phase::Ground;
        Sequence.clear();
      }
      return;
    case Phase::LinuxFunction:
      // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
      if (byte >= 'A' && byte <= 'E') Emit(KeyForName("F" + std::to_string(byte - 'A' + 1)), events);
      State = byte == Esc ? Phase::Escape : Phase::Ground;
      return;
    case Phase::Utf8:
      if ((byte & 0xC0) != 0x80) {
        State = Phase::Ground;
        Ground(byte, events);
        return;
      }
      CodePoint = CodePoint << 6 | (byte & 0x3F);
      if (--ContinuationBytes == 0) {
        State = Phase::Ground;
        if (CodePoint >= 0x80)
          if (std::optional<uint8_t> character = UnicodeToCp437(CodePoint))
            Emit(Keystroke{*character, 0}, events);
      }
      return;
  }
}

void TerminalInput::Ground(uint8_t byte, std::vector<TerminalEvent>& events) {
  if (byte == Esc) {
    State = Phase::Escape;
  } else if (byte >= 0x20 && byte < Delete) {
    Emit(KeyForCharacter(static_cast<char>(byte)), events);
  } else if (byte < 0x20 || byte == Delete) {
    Emit(ControlKey(byte), events);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // A character beyond ASCII comes as the PC's code with scan code 0, as Alt and the keypad
    // digits give it.
    ContinuationBytes = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    CodePoint = byte & (0x3F >> ContinuationBytes);
    State = Phase::Utf8;
  }
}

void TerminalInput::DispatchCsi(uint8_t final, std::vector<TerminalEvent>& events) {
  std::string_view text = Sequence;
  char marker = 0;
  if (!text.empty() && text[0] >= '<' && text[0] <= '?') {
    marker = text[0];
    text.remove_prefix(1);
  }
  std::vector<int> values;
  if (!Parameters(text, values)) return;
  if (marker == '<') {
    if ((final == 'M' || final == 'm') && values.size() == 3)
      events.push_back({TerminalEvent::Kind::Mouse, {}, MouseReport{values[0], values[1], values[2], final == 'm'}});
    return;
  }
  if (marker != 0) return;
  int modifier = values.size() > 1 ? values[1] : 1;
  if (std::string_view name = LetterKeyName(final); !name.empty()) {
    Emit(ModifiedKey(name, modifier), events);
  } else if (final == 'Z') {
    Emit(KeyForName("Shift+Tab"), events);
  } else if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (values[0] == F11Code || values[0] == F12Code) {
      events.push_back({TerminalEvent::Kind::HostKey, {}, {}, values[0] == F11Code ? 11 : 12});
      return;
    }
    std::string_view key = TildeKeyName(values[0]);
    if (key.empty()) return;
    if (final == '^') modifier = 1 + CtrlBit;
    if (final == '$') modifier = 1 + ShiftBit;
    if (final == '@') modifier = 1 + CtrlBit + ShiftBit;
    Emit(ModifiedKey(key, modifier), events);
  }
}

void TerminalInput::DispatchSs3(uint8_t final, std::vector<TerminalEvent>& events) {
  std::vector<int> values;
  if (!Parameters(Sequence, values)) return;
  int modifier = Sequence.empty() ? 1 : values.back();
  if (final == 'M') Emit(ModifiedKey("Enter", modifier), events);
  else if (std::string_view name = LetterKeyName(final); !name.empty()) Emit(ModifiedKey(name, modifier), events);
}

void TerminalMouse::Apply(const MouseReport& report, pc::MouseState& mouse) {
  constexpr int Motion = 32, Wheel = 64, ExtraButtons = 128;
  if (LastRow && report.Row != *LastRow) mouse.Move(static_cast<int16_t>(report.Row - *LastRow));
  LastRow = report.Row;
  int code = report.Button;
  if (code & ExtraButtons) return;
  if (code & Wheel) {
    if ((code & 3) == 0) mouse.Move(-1);
    if ((code & 3) == 1) mouse.Move(1);
    return;
  }
  static constexpr std::array<uint8_t, 4> Masks{pc::LeftButton, pc::MiddleButton, pc::RightButton, 0};
  uint8_t mask = Masks[code & 3];
  if (code & Motion) {
    // Motion reports name the button held, or none.
    Pressed = mask ? static_cast<uint8_t>(Pressed | mask) : 0;
  } else if (report.Released) {
    Pressed = mask ? static_cast<uint8_t>(Pressed & ~mask) : 0;
  } else {
    Pressed |= mask;
  }
  mouse.SetButtons(Pressed);
}

}  // namespace host
