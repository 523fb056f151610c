// The terminal's bytes, whatever a terminal or a paste sends: every key decoded is one the PC's
// keyboard can give, the events do not depend on how the bytes were cut into reads, nothing
// waits once the timeout has passed, and the mouse's buttons stay the PC's three.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/pc_keys.h"
#include "host/terminal/terminal_input.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;
using host::TerminalEvent;
using host::TerminalInput;

uint16_t Code(pc::Keystroke key) { return static_cast<uint16_t>(key.ScanCode << 8 | key.Character); }

// Every key pair the PC's keyboard gives: the typed characters, the named keys with Shift, Ctrl
// or Alt where the BIOS has a code for them, and a character with scan code 0 as Alt and the
// keypad digits compose it.
std::set<uint16_t> PcKeys() {
  std::set<uint16_t> keys;
  std::vector<std::string> names{"Enter", "Esc", "Tab", "Backspace", "Space", "Up", "Down", "Left", "Right",
                                 "Home", "End", "PgUp", "PgDn", "Ins", "Del", "PrtSc"};
  for (int number = 1; number <= 10; ++number) names.push_back("F" + std::to_string(number));
  for (char c = 0x20; c < 0x7F; ++c) {
    if (auto key = host::KeyForCharacter(c)) keys.insert(Code(*key));
    names.emplace_back(1, c);
  }
  for (std::string_view prefix : {"", "Shift+", "Ctrl+", "Alt+"})
    for (const std::string& name : names)
      if (auto key = host::KeyForName(std::string(prefix) + name)) keys.insert(Code(*key));
  for (int character = 1; character <= 0xFF; ++character) keys.insert(static_cast<uint16_t>(character));
  return keys;
}

void CheckEvents(const std::vector<TerminalEvent>& events) {
  static const std::set<uint16_t> Keys = PcKeys();
  for (const TerminalEvent& event : events) {
    switch (event.Type) {
      case TerminalEvent::Kind::Key: Require(Keys.count(Code(event.Key)) == 1); break;
      case TerminalEvent::Kind::HostKey: Require(event.FunctionKey == 11 || event.FunctionKey == 12); break;
      case TerminalEvent::Kind::Mouse: break;
    }
  }
}

constexpr int64_t Forever = int64_t{1} << 40;

std::vector<TerminalEvent> ReadWhole(std::string_view bytes) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed(bytes, 0, events);
  input.Expire(Forever, events);
  Require(!input.Waiting());
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<TerminalEvent> whole = ReadWhole(bytes);
  CheckEvents(whole);
  // A byte gives one event at most; the timeout settles one more.
  Require(whole.size() <= size + 1);

  // The same bytes in reads of any length, all at once, decode the same.
  std::minstd_rand cuts(static_cast<uint32_t>(size) + 1);
  TerminalInput pieces;
  std::vector<TerminalEvent> cut;
  for (size_t at = 0; at < size;) {
    size_t length = 1 + cuts() % 8;
    pieces.Feed(bytes.substr(at, length), 0, cut);
    at += length;
  }
  pieces.Expire(Forever, cut);
  Require(cut == whole);

  // With time passing between reads, what is decoded is still the PC's, and the deadline settles
  // whatever waits.
  std::minstd_rand times(static_cast<uint32_t>(size) * 7 + 3);
  TerminalInput timed;
  std::vector<TerminalEvent> events;
  pc::MouseState mouse;
  host::TerminalMouse reports;
  int64_t now = 0;
  for (size_t at = 0; at < size;) {
    size_t length = 1 + times() % 4;
    timed.Feed(bytes.substr(at, length), now, events);
    at += length;
    constexpr int64_t Steps[] = {0, 1, TerminalInput::EscTimeout - 1, TerminalInput::EscTimeout, 1'000'000};
    now += Steps[times() % std::size(Steps)];
    if (auto deadline = timed.Deadline()) {
      if (times() % 2) {
        timed.Expire(*deadline, events);
        Require(!timed.Waiting());
        now = std::max(now, *deadline);
      }
    }
  }
  timed.Expire(now + TerminalInput::EscTimeout, events);
  Require(!timed.Waiting());
  CheckEvents(events);
  for (const TerminalEvent& event : events)
    if (event.Type == TerminalEvent::Kind::Mouse) reports.Apply(event.Mouse, mouse);
  Require((mouse.Buttons() & ~(pc::LeftButton | pc::RightButton | pc::MiddleButton)) == 0);
  return 0;
}
