#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pc/mpu401.h"

namespace host {

// Cuts the byte stream the program writes to the interface into whole MIDI messages, as a
// device at the end of a MIDI cable reads it: running status, real-time bytes anywhere, system
// exclusive collected up to its end.
class MidiStream {
 public:
  // System exclusive messages longer than this, F0 and F7 counted, are dropped whole, so that a
  // stream that never ends one holds no more than this.
  static constexpr std::size_t LongestSysex = 8192;

  // Takes the next byte; gives the message it completes, or nothing. A byte completes at most
  // one message. The bytes stay valid until the next call.
  std::span<const uint8_t> Put(uint8_t byte);

 private:
  std::span<const uint8_t> PutStatus(uint8_t status);

  std::vector<uint8_t> Message;  // the message being collected, status first
  std::size_t Length = 0;        // its whole length; 0 when none is being collected
  uint8_t RunningStatus = 0;     // the channel status that data bytes continue; 0: none
  bool InSysex = false;
  bool SysexTooLong = false;
  std::array<uint8_t, 1> RealTime{};
};

// The interface's MIDI output as a device at the end of its cable takes it: each byte cut into
// whole messages, and each message handed on.
class MessageOutput : public pc::InstrumentPort {
 public:
  using Handler = std::function<void(std::span<const uint8_t>)>;
  explicit MessageOutput(Handler whole) : Whole(std::move(whole)) {}
  void Send(uint8_t byte) override {
    std::span<const uint8_t> message = Stream.Put(byte);
    if (!message.empty()) Whole(message);
  }

 private:
  Handler Whole;
  MidiStream Stream;
};

}  // namespace host
