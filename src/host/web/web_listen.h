#pragma once
// The page's microphone: the notes the listener hears, played into the PC's interface as a
// keyboard on channel 1 would, and what the strip's row and the bar say of it. Knows nothing of a
// browser: the page hands over the samples and says when the microphone comes and goes.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/listen/heard_midi.h"
#include "host/listen/listen_state.h"
#include "host/listen/note_listener.h"

namespace host {

// Notes shifted by the student's transpose, for an instrument that does not sound as written
// (guitar, clarinet). A note ends shifted as it began, whatever the transpose meanwhile, so that
// a change while a key is held leaves no note stuck.
class NoteShift {
 public:
  // Refused outside MostTranspose either way, the shift kept.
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

  // `shift` is the session's, shared with the MIDI input; `play` takes each message heard, shifted.
  WebListen(NoteShift& shift, Play play) : Shift(shift), Heard(std::move(play)) {}

  // The microphone gives mono samples at this rate from now, of an instrument tuned to `a4`;
  // false where the listener cannot listen at that rate (the row then says there is no microphone).
  bool Start(int sampleRate, double a4 = NoteListener::DefaultA4);
  void Feed(std::span<const float> samples);
  // The microphone is gone: refused or absent (`absent`), lost, or turned off. The note sounding
  // ends, so that none hangs.
  void Stop(bool absent);
  bool Listening() const { return Listener != nullptr; }

  // What the strip's row says: "listening", with the note last heard ("listening: C4"), "too
  // quiet", "no microphone", or nothing while it is off.
  std::string Words() const;
  // A line for the bar, each once: the microphone clips, or stands off zero.
  std::optional<std::string> TakeNotice();

 private:
  void Hear(const HeardNote& note);

  NoteShift& Shift;
  Play Heard;
  std::unique_ptr<NoteListener> Listener;
  std::optional<ListenState> State;
  std::vector<std::string> Notices;
  bool Absent = false;
  SentNote Sent;
};

}  // namespace host
