#include "host/web/web_midi.h"

namespace host {

void WebMidi::Receive(uint8_t byte) {
  if (Mpu) Mpu->Receive(byte);
  std::span<const uint8_t> message = In.Put(byte);
  if (!message.empty()) Notes.Take(message);
}

void WebMidi::Play(std::span<const uint8_t> message) {
  if (Mpu)
    for (uint8_t byte : message) Mpu->Receive(byte);
  Notes.Take(message);
}

}  // namespace host
