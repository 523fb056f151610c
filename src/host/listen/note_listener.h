#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace host {

// A note heard beginning or ending; Sample counts the samples fed before the moment it was known.
struct HeardNote {
  enum class Kind { On, Off };
  Kind What;
  int Note;  // MIDI note number
  int64_t Sample;
};

// Hears one note at a time in a stream of samples (a microphone, a recording) and tells when each
// begins and ends, so that an acoustic instrument answers as a keyboard would. A note is taken
// only after an attack and a few frames of steady pitch, so that a ringing note is heard once
// and speech or a gliding tone not at all.
class NoteListener {
 public:
  using Sink = std::function<void(const HeardNote&)>;

  static constexpr double DefaultA4 = 440.0;
  static constexpr double LowestA4 = 415.0;
  static constexpr double HighestA4 = 466.0;

  // Throws std::invalid_argument for a rate it cannot listen at.
  NoteListener(int sampleRate, Sink sink);
  ~NoteListener();
  NoteListener(const NoteListener&) = delete;
  NoteListener& operator=(const NoteListener&) = delete;

  // Mono samples at full scale +-1, in blocks of any size.
  void Feed(std::span<const float> samples);

  // The instrument's A4; outside LowestA4..HighestA4 it is refused and the tuning kept. The
  // listener follows the tuning it hears from there, within the same bounds: A4 is where it is.
  bool SetA4(double hz);
  double A4() const { return TuningA4; }

 private:
  static constexpr int LongAgoFrames = 1 << 24;
  struct Detectors;
  void Frame();
  // Whether the last frames since the attack heard one note this sure, wandering this little in
  // pitch and moving this little in loudness from frame to frame.
  bool Steady(int frames, float confidence, float semitones, float jitterDb) const;
  // Whether the pitch was slid into, as a voice does.
  bool Glided() const;
  // Whether the frames before the last few were much louder than they, as a voice's consonants
  // before its vowel are.
  bool LouderBefore() const;
  // Whether a pitch this far from a note is one of its overtones.
  static bool Overtone(int semitones);
  void Begin(int note);
  void End();

  Sink Heard;
  std::unique_ptr<Detectors> Aubio;
  double TuningA4 = DefaultA4;
  int64_t Fed = 0;
  int Filled = 0;
  // Between an attack and the note it decides.
  bool Armed = false;
  int FramesSinceAttack = 0;
  std::array<float, 10> Levels{};  // of the last frames, dB
  float LevelBeforeAttack = 0;
  float PeakSinceAttack = 0;
  // What the last frames heard, the newest last; those since the attack count.
  struct Reading {
    bool Heard = false;
    int Note = -1;
    float Pitch = 0;  // semitones
    float Confidence = 0;
    float Level = 0;  // dB
  };
  std::array<Reading, 16> Readings{};
  int ReadingsSinceAttack = 0;
  // The note sounding, and how long it has not been heard; the last note begun, and its peak.
  int Sounding = -1;
  int FramesUnheard = 0;
  int LastNote = -1;
  float LastPeak = 0;
  // Counted up to about a day of frames and no further: it only matters while short.
  int FramesSinceNote = LongAgoFrames;
};

}  // namespace host
