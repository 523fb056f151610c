#pragma once
// The page's microphone: the notes the listener hears, played into the PC's interface as a
// keyboard on channel 1 would, and what the strip's row says of it. Knows nothing of a browser:
// the page hands over the samples and says when the microphone comes and goes.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/listen/note_listener.h"

namespace host {

// Notes shifted by the student's transpose, for an instrument that does not sound as written
// (guitar, clarinet). A note ends shifted as it began, whatever the transpose meanwhile.
class NoteShift {
 public:
  static constexpr int Lowest = -24, Highest = 24;

  // Refused outside Lowest..Highest, the shift kept.
  bool Set(int semitones);
  int Semitones() const { return By; }
  // A note-on, note-off or key pressure shifted in place; any other message as it is. False where
  // the note falls outside MIDI's notes: the message is to be dropped.
  bool Apply(std::span<uint8_t> message);

 private:
  static constexpr int Notes = 128, Channels = 16;
  int By = 0;
  std::array<int8_t, Channels * Notes> HeldBy{};  // the shift each sounding note began with
  std::bitset<Channels * Notes> Held;
};

class WebListen {
 public:
  using Play = std::function<void(std::span<const uint8_t>)>;

  // How long nothing louder than QuietLevel reaches the microphone before the row says so.
  static constexpr double QuietSeconds = 8.0;
  static constexpr float QuietLevel = 0.001f;  // -60 dB of full scale

  // `shift` is the session's, shared with the MIDI input; `play` takes each message heard, shifted.
  WebListen(NoteShift& shift, Play play) : Shift(shift), Heard(std::move(play)) {}

  // The microphone gives mono samples at this rate from now; false where the listener cannot
  // listen at it (the row then says there is no microphone).
  bool Start(int sampleRate);
  void Feed(std::span<const float> samples);
  // The microphone is gone: refused or absent (`absent`), lost, or turned off. The note sounding
  // ends, so that none hangs.
  void Stop(bool absent);
  bool Listening() const { return Listener != nullptr; }

  // What the strip's row says: "listening", with the note last heard ("listening: C4"),
  // "listening: too quiet", "no microphone", or nothing while it is off.
  std::string Words() const;

 private:
  void Hear(const HeardNote& note);
  void EndNote();

  NoteShift& Shift;
  Play Heard;
  std::unique_ptr<NoteListener> Listener;
  int Rate = 0;
  bool Absent = false;
  int Sounding = -1;   // the note played into the interface, shifted
  int LastNote = -1;   // the note last heard, shifted, for the row
  int64_t QuietSamples = 0;
};

}  // namespace host
