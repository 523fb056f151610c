#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "host/listen/note_listener.h"

namespace host {

// A heard note's strength is not known: a keyboard's middle velocity.
inline constexpr uint8_t HeardVelocity = 64;

// The message a keyboard on channel 1 would send for a heard note, moved by `transpose`
// semitones; none where that leaves the MIDI notes.
std::optional<std::array<uint8_t, 3>> HeardMessage(const HeardNote& heard, int transpose);

// A whole message from a MIDI keyboard with its note moved by `transpose` semitones (notes on and
// off and key pressure, on any channel); false where the note leaves the MIDI notes, so the message
// is dropped, since half a transposed note would stick. Other messages are kept as they are.
bool TransposeMessage(std::span<uint8_t> message, int transpose);

// The heard note a host has played into the interface, so that it ends at the pitch it began at
// whatever the transposition since, and can be let go when the listening stops or its input goes.
class SentNote {
 public:
  using Send = std::function<void(std::span<const uint8_t>)>;

  // A heard note as the interface gets it: the note sounding ends first, then a note-on that stays
  // within the MIDI notes is sent; that note, as sent, is returned.
  std::optional<int> Hear(const HeardNote& heard, int transpose, const Send& send);
  void LetGo(const Send& send);

 private:
  int Sounding = -1;
};

}  // namespace host
