#pragma once
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "host/midi/midi_stream.h"

namespace host {

// The practice takes its answers on channel 1 alone and passes over notes on any other, as it
// always has; a keyboard set to another channel then seems dead. This watches the bytes going
// into the interface and gives the student one line about it, once for each channel.
class ChannelWatch {
 public:
  static constexpr int AnswerChannel = 1;

  // Takes the next byte going into the interface; gives the line for the user when it ends the
  // first note played on a channel other than the answers'.
  std::optional<std::string> Put(uint8_t byte);

 private:
  MidiStream Stream;
  std::bitset<16> Told;
};

}  // namespace host
