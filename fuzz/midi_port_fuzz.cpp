// Messages from a MIDI port, whatever a device or another program sends: a release as note-on
// of velocity 0 becomes its note-off and nothing else changes, the interface hands the program
// every byte in order, the keys lit follow the notes, and the built-in synth's sound stays a
// sound (finite samples) whatever it is told.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/midi/midi_ports.h"
#include "host/keyboard/piano_keys.h"
#include "host/sound/synth.h"
#include "pc/mpu401.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

constexpr uint8_t NoteOn = 0x90, NoteOff = 0x80, SystemReset = 0xFF;
constexpr uint16_t DataPort = 0x330, StatusPort = 0x331;
constexpr int RenderFrames = 64;
// Far beyond any voice count's sum; what matters is that no sample is infinite or NaN.
constexpr float LoudestSample = 1000;

// The synth of the real hosts, with the soundfont they find; none when this machine has none.
host::Synth* SharedSynth() {
  static std::unique_ptr<host::Synth> synth = [] {
    std::string error;
    return host::Synth::Open("", host::Synth::DefaultSampleRate, error);
  }();
  return synth.get();
}

bool IsRelease(const std::vector<unsigned char>& message) {
  return message.size() == 3 && (message[0] & 0xF0) == NoteOn && message[2] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::RecordingInstrument instrument;
  pc::Mpu401 mpu(pc::IrqLine{}, instrument);
  host::SoundingNotes notes;
  host::Synth* synth = SharedSynth();
  if (synth) synth->Play(std::vector<uint8_t>{SystemReset});
  std::vector<float> sound(2 * RenderFrames);

  // Each message: a length byte (up to 63 bytes), then its bytes, as RtMidi hands them over.
  for (size_t at = 0; at < size;) {
    size_t length = std::min<size_t>(data[at] & 0x3F, size - at - 1);
    std::vector<unsigned char> message(data + at + 1, data + at + 1 + length);
    at += 1 + length;

    std::vector<unsigned char> given = message;
    host::ReleaseAsNoteOff(message);
    Require(message.size() == given.size());
    if (IsRelease(given)) {
      Require(message[0] == (NoteOff | (given[0] & 0x0F)) && message[1] == given[1] && message[2] == 0);
    } else {
      Require(message == given);
    }

    for (unsigned char byte : message) mpu.Receive(byte);
    for (unsigned char byte : message) {
      Require((mpu.In(StatusPort) & pc::MpuNoByteWaiting) == 0);
      Require(mpu.In(DataPort) == byte);
    }
    Require((mpu.In(StatusPort) & pc::MpuNoByteWaiting) != 0);

    std::span<const uint8_t> whole(message.data(), message.size());
    notes.Take(whole);
    if (message.size() == 3 && (message[0] & 0xF0) == NoteOn && message[2] != 0) Require(notes.Sounds(message[1] & 0x7F));

    if (synth) {
      synth->Play(whole);
      synth->Render(sound.data(), RenderFrames);
      for (float sample : sound) Require(std::isfinite(sample) && std::fabs(sample) < LoudestSample);
    }
  }
  // A reset ends every note.
  notes.Take(std::vector<uint8_t>{SystemReset});
  for (int note = 0; note < 128; ++note) Require(!notes.Sounds(note));
  return 0;
}
