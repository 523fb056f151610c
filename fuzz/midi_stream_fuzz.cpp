// The bytes the program writes to the interface, whatever they are: each message cut from them
// is whole (a status byte, then as many data bytes as it takes, or a system exclusive closed by
// its end), its status is the last one the stream gave, every real-time byte comes out at once
// on its own, and after any stream a whole message given next comes out as it was given.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/midi/midi_stream.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

constexpr uint8_t StatusBit = 0x80, FirstSystem = 0xF0, FirstRealTime = 0xF8;
constexpr uint8_t SysexStart = 0xF0, SysexEnd = 0xF7;

// How long a message with this status is; 0 for system exclusive, whose end says.
size_t LengthOf(uint8_t status) {
  if (status < FirstSystem) {
    uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
  }
  switch (status) {
    case SysexStart: return 0;
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
  }
}

void CheckWhole(std::span<const uint8_t> message, uint8_t lastStatus) {
  uint8_t status = message[0];
  Require(status == lastStatus);
  if (status == SysexStart) {
    Require(message.size() >= 2 && message.size() <= host::MidiStream::LongestSysex && message.back() == SysexEnd);
    for (size_t i = 1; i + 1 < message.size(); ++i) Require(!(message[i] & StatusBit));
    return;
  }
  Require(status != SysexEnd && status != 0xF4 && status != 0xF5);
  Require(message.size() == LengthOf(status));
  for (size_t i = 1; i < message.size(); ++i) Require(!(message[i] & StatusBit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::MidiStream stream;
  // The last status byte other than real-time and the end of system exclusive: every message
  // that ends carries it, as its own or, under running status, the channel status it continues.
  uint8_t lastStatus = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t byte = data[i];
    if ((byte & StatusBit) && byte < FirstRealTime && byte != SysexEnd) lastStatus = byte;
    std::span<const uint8_t> message = stream.Put(byte);
    if (byte >= FirstRealTime) {
      Require(message.size() == 1 && message[0] == byte);
      continue;
    }
    if (message.empty()) continue;
    CheckWhole(message, lastStatus);
    // A message ends at its last byte: this one.
    Require(message.back() == byte);
  }
  // Whatever came before, a note-on with its status comes through whole.
  constexpr uint8_t NoteOn[] = {0x90, 0x3C, 0x40};
  Require(stream.Put(NoteOn[0]).empty() && stream.Put(NoteOn[1]).empty());
  std::span<const uint8_t> last = stream.Put(NoteOn[2]);
  Require(last.size() == 3 && last[0] == NoteOn[0] && last[1] == NoteOn[1] && last[2] == NoteOn[2]);
  return 0;
}
