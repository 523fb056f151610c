#pragma once
// The page's MIDI: what the program sends, cut into whole messages for the page's output port,
// and what the page's input port and piano keys play, into the PC's interface.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>

#include "host/keyboard/piano_keys.h"
#include "host/midi/channel_watch.h"
#include "host/midi/midi_stream.h"
#include "pc/mpu401.h"

namespace host {

class WebMidi {
 public:
  using Teller = std::function<void(const std::string&)>;
  // `send` takes each whole message the program sends; `heard` each whole message the student
  // plays, from the input port or the page's own keys, as it reaches the interface; `tell` the
  // lines for the student about what was played (notes on a channel the practice does not answer).
  WebMidi(MessageOutput::Handler send, MessageOutput::Handler heard, Teller tell = nullptr)
      : Out(std::move(send)), Heard(std::move(heard)), Tell(std::move(tell)) {}

  // The interface's output.
  pc::InstrumentPort& Instrument() { return Out; }
  void Attach(pc::Mpu401* mpu) { Mpu = mpu; }

  // A byte from the page's input port, as it came. A browser hands over in one go what a MIDI
  // cable brings at 3,125 bytes a second, so the bytes wait here until the interface has room;
  // beyond Backlog they are lost, as on a cable overrun.
  static constexpr std::size_t Backlog = 65536;
  void Receive(uint8_t byte);
  // Hands the interface the waiting bytes it has room for, at every poll; true when it gave any.
  bool Feed();
  // A whole message from the page's own keys, played as a keyboard on the cable would, after
  // what the input brought before it.
  void Play(std::span<const uint8_t> message);
  const SoundingNotes& Sounding() const { return Notes; }

 private:
  MessageOutput Out;
  MessageOutput::Handler Heard;
  Teller Tell;
  ChannelWatch Channels;
  std::deque<uint8_t> Waiting;
  MidiStream In;  // cuts the input into messages for the notes sounding, whatever comes
  SoundingNotes Notes;
  pc::Mpu401* Mpu = nullptr;
};

}  // namespace host
