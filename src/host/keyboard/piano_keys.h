#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/options.h"

namespace host {

// Whether the piano keys start on: --piano-keys=on, or auto while no MIDI input reaches a device.
bool PianoKeysStartOn(PianoKeysMode mode, bool inputReachesDevice);

// "C4" for MIDI note 60, "F#2" for 42: middle C is C4.
std::string NoteName(int note);

// The computer's letter rows as two octaves of piano keys, as virtual-keyboard programs lay them
// out: Z S X D C V G B H N J M and the comma from the lower row's C, Q 2 W 3 E R 5 T 6 Y 7 U I 9
// O 0 P from the C above it. The lower row's C starts at C3 and shifts an octave at a time, from
// C1 to C7.
class PianoKeys {
 public:
  static constexpr int LowestC = 24, FirstC = 48, HighestC = 96;

  bool On = false;

  // The note of a key (a letter in either case, a digit or the comma) where it is a piano key.
  std::optional<uint8_t> NoteOf(char key) const;
  // PgDn and PgUp; false where the rows cannot go further.
  bool OctaveDown();
  bool OctaveUp();
  int LowerC() const { return Lower; }
  // The key that plays a note now, in capitals: Q rather than the comma for the upper row's C.
  std::optional<char> KeyOf(int note) const;

  // "piano keys on, Z is C3", or "piano keys off".
  std::string State() const;

 private:
  int Lower = FirstC;
};

// Which notes sound now, from every message that plays: the student's keyboard, the strip, the
// piano keys. A note sounds from its note-on to its note-off on the same channel; all-notes-off,
// all-sounds-off and a reset end every note. Messages may come from any thread.
class SoundingNotes {
 public:
  void Take(std::span<const uint8_t> message);
  bool Sounds(int note) const { return note >= 0 && note < 128 && Channels[static_cast<size_t>(note)].load() != 0; }
  // Counts every change, so a host can see whether to draw again.
  uint64_t Changes() const { return Changed.load(); }

 private:
  void Set(int channel, int note, bool on);
  void Clear(int channel);

  std::array<std::atomic<uint16_t>, 128> Channels{};  // a bit for each channel the note sounds on
  std::atomic<uint64_t> Changed{0};
};

}  // namespace host
