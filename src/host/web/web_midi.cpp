#include "host/web/web_midi.h"

namespace host {

void WebMidi::Receive(uint8_t byte) {
  if (!Mpu || Waiting.size() >= Backlog) return;
  Waiting.push_back(byte);
  Feed();
}

bool WebMidi::Feed() {
  if (!Mpu || Waiting.empty()) return false;
  bool fed = false;
  for (std::size_t room = Mpu->Room(); room > 0 && !Waiting.empty(); --room) {
    uint8_t byte = Waiting.front();
    Waiting.pop_front();
    Mpu->Receive(byte);
    fed = true;
    if (std::optional<std::string> line = Channels.Put(byte))
      if (Tell) Tell(*line);
    std::span<const uint8_t> message = In.Put(byte);
    if (message.empty()) continue;
    Notes.Take(message);
    if (Heard) Heard(message);
  }
  return fed;
}

// In the order they came with what the input brought.
void WebMidi::Play(std::span<const uint8_t> message) {
  for (uint8_t byte : message) Receive(byte);
}

}  // namespace host
