/*
 * Builds three-byte MIDI messages for heard notes and moves the notes in a keyboard's own
 * messages, both through one range check. SentNote remembers the pitch it sent, and its note-off
 * uses that instead of working the pitch out again.
 */
#include "host/listen/heard_midi.h"

namespace host {

namespace {

constexpr uint8_t NoteOff = 0x80, NoteOn = 0x90, KeyPressure = 0xA0;
constexpr uint8_t KindBits = 0xF0;
constexpr int HighestNote = 127;

std::optional<uint8_t> Moved(int note, int transpose) {
  const int moved = note + transpose;
  if (moved < 0 || moved > HighestNote) return std::nullopt;
  return static_cast<uint8_t>(moved);
}

}  // namespace

std::optional<std::array<uint8_t, 3>> HeardMessage(const HeardNote& heard, int transpose) {
  const std::optional<uint8_t> note = Moved(heard.Note, transpose);
  if (!note) return std::nullopt;
  if (heard.What == HeardNote::Kind::On) return std::array<uint8_t, 3>{NoteOn, *note, HeardVelocity};
  return std::array<uint8_t, 3>{NoteOff, *note, 0};
}

bool TransposeMessage(std::span<uint8_t> message, int transpose) {
  if (message.size() < 2) return true;
  const uint8_t kind = message[0] & KindBits;
  if (kind != NoteOff && kind != NoteOn && kind != KeyPressure) return true;
  const std::optional<uint8_t> note = Moved(message[1], transpose);
  if (!note) return false;
  message[1] = *note;
  return true;
}

std::optional<int> SentNote::Hear(const HeardNote& heard, int transpose, const Send& send) {
  LetGo(send);
  if (heard.What == HeardNote::Kind::Off) return std::nullopt;
  const std::optional<std::array<uint8_t, 3>> message = HeardMessage(heard, transpose);
  if (!message) return std::nullopt;
  // Kept as transposed: 60 moved by 2 sounds as 62, and 62 is released even if the transposition
  // is 5 by then.
  Sounding = (*message)[1];
  send(*message);
  return Sounding;
}

void SentNote::LetGo(const Send& send) {
  if (Sounding < 0) return;
  // Sounding came from a message already in range and moves by 0 here, so the optional holds a
  // value.
  const std::array<uint8_t, 3> message = *HeardMessage({HeardNote::Kind::Off, Sounding, 0}, 0);
  // Cleared before sending, so a call back into LetGo from send finds nothing to end.
  Sounding = -1;
  send(message);
}

}  // namespace host
