#pragma once
#include <array>
#include <cstdint>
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

}  // namespace host
