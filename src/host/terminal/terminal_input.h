#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"

namespace host {

// One mouse report of an xterm-like terminal: the button code as the report gives it (SGR
// numbering: low two bits the button, 32 motion, 64 wheel), the cell (1-based), and whether
// the report was a release.
struct MouseReport {
  int Button = 0;
  int Column = 0, Row = 0;
  bool Released = false;
  bool operator==(const MouseReport&) const = default;
};

// A PC key pair, a mouse report, or a key the PC's keyboard lacks (F11, F12, with any modifier),
// which the host keeps for itself.
struct TerminalEvent {
  enum class Kind { Key, Mouse, HostKey } Type = Kind::Key;
  pc::Keystroke Key{};
  MouseReport Mouse{};
  int FunctionKey = 0;  // 11 or 12 for a HostKey
  bool operator==(const TerminalEvent&) const = default;
};

// Reads the bytes an xterm-like terminal sends in raw mode and turns them into the PC's key
// pairs, mouse reports and the host's keys. Other sequences the PC has no key for are dropped
// whole; a lone ESC (or an unfinished sequence) is settled once no byte has followed it for
// EscTimeout.
class TerminalInput {
 public:
  static constexpr int64_t EscTimeout = 25'000;  // microseconds

  // Bytes read at time `now` (microseconds, any steady origin).
  void Feed(std::string_view bytes, int64_t now, std::vector<TerminalEvent>& events);
  // Settles what waits for more bytes when the timeout has passed: a lone ESC becomes Esc.
  void Expire(int64_t now, std::vector<TerminalEvent>& events);
  bool Waiting() const { return State != Phase::Ground; }
  // When Expire settles what waits; none when nothing does.
  std::optional<int64_t> Deadline() const {
    if (!Waiting()) return std::nullopt;
    return LastByte + EscTimeout;
  }

 private:
  enum class Phase { Ground, Escape, Csi, Ss3, Discard, X10Mouse, LinuxFunction, Utf8 };
  static constexpr size_t LongestSequence = 32;

  void Byte(uint8_t byte, std::vector<TerminalEvent>& events);
  void Ground(uint8_t byte, std::vector<TerminalEvent>& events);
  void DispatchCsi(uint8_t final, std::vector<TerminalEvent>& events);
  void DispatchSs3(uint8_t final, std::vector<TerminalEvent>& events);
  static void Emit(std::optional<pc::Keystroke> key, std::vector<TerminalEvent>& events);

  Phase State = Phase::Ground;
  int64_t LastByte = 0;
  std::string Sequence;  // parameter and intermediate bytes, or the X10 report's bytes
  char32_t CodePoint = 0;
  int ContinuationBytes = 0;
};

// Turns mouse reports into the PC mouse's state: rows moved between reports as vertical
// motion (positive downwards), a wheel notch as one step, buttons 0, 1, 2 as left, middle, right.
class TerminalMouse {
 public:
  void Apply(const MouseReport& report, pc::MouseState& mouse);

 private:
  std::optional<int> LastRow;
  uint8_t Pressed = 0;
};

}  // namespace host
