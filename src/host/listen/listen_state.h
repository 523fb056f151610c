#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/listen/note_listener.h"

namespace host {

// What a host says of its listening, from the samples that reach the listener and the notes it
// hears: the row's "listening: C4" (the note last heard, as the practice gets it), "listening",
// "too quiet" and "no microphone", a level for a meter, and one line each for a signal that clips
// or stands off zero. Fed on one thread; the host guards it where its row is drawn on another.
class ListenState {
 public:
  explicit ListenState(int sampleRate);

  void Feed(std::span<const float> samples);
  // A heard note-on, after the transposition the practice gets.
  void Heard(int note) { LastNote = note; }
  // The input was refused, is absent, or went during the practice.
  void NoMicrophone() { Absent = true; }

  std::string Text() const;
  // The loudest sample of the last tenth of a second, in dB of full scale, for a meter.
  float LevelDb() const { return Level; }
  // "the microphone clips: turn its level down", "the microphone's signal stands off zero (a DC
  // offset); check its cable or driver": each once.
  std::vector<std::string> TakeNotices();

 private:
  int Rate;
  bool Absent = false;
  int LastNote = -1;
  float Level = -120;
  float Peak = 0;  // of the tenth under way
  int64_t InTenth = 0;
  int64_t QuietSamples = 0;  // since the level last rose above the quiet line
  int ClipRun = 0;
  double Sum = 0;  // of the second under way, for its mean
  int64_t InSecond = 0;
  bool Clipped = false, Offset = false;
  bool ClipTold = false, OffsetTold = false;
};

}  // namespace host
