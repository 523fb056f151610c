#include "host/midi/channel_watch.h"

namespace host {

namespace {

constexpr uint8_t KindBits = 0xF0, ChannelBits = 0x0F, NoteOn = 0x90;
constexpr std::size_t NoteOnLength = 3;

}  // namespace

std::optional<std::string> ChannelWatch::Put(uint8_t byte) {
  std::span<const uint8_t> message = Stream.Put(byte);
  // A note-on of velocity 0 lets a key go: only a key pressed is a note played.
  if (message.size() != NoteOnLength || (message[0] & KindBits) != NoteOn || message[2] == 0) return std::nullopt;
  int channel = (message[0] & ChannelBits) + 1;
  if (channel == AnswerChannel || Told[channel - 1]) return std::nullopt;
  Told.set(channel - 1);
  return "notes on channel " + std::to_string(channel) + " are not answers: set the keyboard to channel " +
         std::to_string(AnswerChannel);
}

}  // namespace host
