#include "host/listen/note_listener.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace host {
namespace {

// Samples between decisions: about 6 ms at 44.1 kHz.
constexpr int Hop = 256;
// The short window follows notes from C3 up quickly; the long one holds two periods of A0.
constexpr int ShortWindow = 1024;
constexpr int LongWindow = 4096;
constexpr int ShortWindowLowestNote = 48;  // C3
// Read before it is three quarters filled after an attack, a window gives a steady but wrong
// pitch of what rang before.
constexpr int LongWindowFramesAfterAttack = LongWindow * 3 / 4 / Hop;
constexpr int ShortWindowFramesAfterAttack = ShortWindow * 3 / 4 / Hop;
// aubio tells of an attack this many frames after it begins (its delay).
constexpr int AttackToldFrames = 4;
// One stroke can seem two attacks close together: the second is passed over.
constexpr int FramesBetweenNotes = 12;
constexpr int OnsetWindow = 1024;
constexpr float OnsetThreshold = 0.3f;
constexpr float OnsetMinimumGapMs = 40.0f;
// Quieter than this is no note (dB full scale).
constexpr float SilenceDb = -80.0f;
constexpr float GoodConfidence = 0.85f;
// A low note's strings are out of tune with their own overtones, and yin less sure of it.
constexpr float LowConfidence = 0.6f;
constexpr float LowConfidenceBelow = 33.5f;  // A1: no voice speaks so low
// A note is decided after this many frames of one pitch that wanders less than SteadySemitones;
// speech and glides wander more.
constexpr int SteadyFramesNeeded = 8;
constexpr float SteadySemitones = 0.2f;
// An attack is a note struck only where the sound grows by this much over the frames before it;
// a ringing note's changing spectrum alone is none.
constexpr float AttackRiseDb = 3.0f;
// The last note struck again rises more than it wavers as it rings (on, unheard, once too faint
// to follow), and comes near its first loudness: some sounds swell again far below it.
constexpr float StrikeAgainRiseDb = 6.0f;
constexpr float StrikeAgainBelowPeakDb = 18.0f;
constexpr int AttackRiseFrames = 6 + AttackToldFrames;
constexpr float QuietestDb = -120.0f;
// The level before it is that of the oldest frames kept.
constexpr int LevelsBeforeAttack = 4;
// An attack that no steady pitch follows this soon was a noise.
constexpr int ArmedFrames = 70 + AttackToldFrames;
// A sounding note not heard for this long has died away.
constexpr int UnheardFramesToEnd = 12;
constexpr int Octave = 12;
constexpr int LowestNote = 21;   // A0
constexpr int HighestNote = 108;  // C8
constexpr float HalfSemitone = 0.5f;
// A pitch this sure and this still from the first frames the window holds the new note in is a
// note struck: speech wavers, and its loudness jumps from one voice pulse to the next.
constexpr int SureFramesNeeded = 4;
constexpr float SureConfidence = 0.95f;
constexpr float SureSemitones = 0.08f;
constexpr float SureJitterDb = 3.0f;
// Less sure, as a low note is, a few frames more of a pitch stiller still.
constexpr int StillFramesNeeded = 6;
constexpr float StillSemitones = 0.06f;
constexpr float SteadyJitterDb = 6.0f;
constexpr float StrokeRiseDb = 12.0f;
constexpr int PlayingFrames = 172;  // a second
// A voice's consonants can be louder than the vowel after them; an instrument's note is the
// loudest of what it has just heard.
constexpr float LouderBeforeDb = 8.0f;
constexpr float FadedDb = 24.0f;
constexpr int LowestVoice = 40;     // E2, a bass's lowest speaking
constexpr int HighestVoice = 72;    // C5, a child's highest speaking
// A voice's syllable slides from note to note after its attack and fades within a tenth of a
// second; a piano's note is the one note after its attack and fades slowly.
constexpr int WanderedFrames = 6;
constexpr float SyllableFadeDb = 7.0f;
constexpr int FadeFrames = 4;
// A voice slides into its pitch: frames before it heard it off by part of a semitone, where an
// instrument's last note is whole semitones away.
constexpr float GlideLeast = 0.2f, GlideMost = 0.8f;
constexpr int GlideFramesNeeded = 2;
// The frames just after an attack hear the last note and the new one at once, between the two.
constexpr int MixedFrames = 2;

// The share of how far a note heard lies off the tuning by which the tuning follows it.
constexpr double FollowShare = 0.5;

// aubio's objects, each freed by its own del_ function.
template <typename T, void (*Delete)(T*)>
struct Deleted {
  void operator()(T* object) const { Delete(object); }
};
using Fvec = std::unique_ptr<fvec_t, Deleted<fvec_t, del_fvec>>;
using Pitch = std::unique_ptr<aubio_pitch_t, Deleted<aubio_pitch_t, del_aubio_pitch>>;
using Onset = std::unique_ptr<aubio_onset_t, Deleted<aubio_onset_t, del_aubio_onset>>;

// A telephone's rate: below it there is too little of an instrument left to hear.
constexpr int LowestSampleRate = 8000;

std::string CannotListenAt(int sampleRate) {
  return "cannot listen at " + std::to_string(sampleRate) + " samples a second";
}

Pitch NewPitch(int window, int rate) {
  Pitch pitch(new_aubio_pitch("yinfast", window, Hop, rate));
  if (!pitch) return pitch;
  aubio_pitch_set_unit(pitch.get(), "midi");
  aubio_pitch_set_silence(pitch.get(), SilenceDb);
  return pitch;
}

}  // namespace

struct NoteListener::Detectors {
  Fvec Block{new_fvec(Hop)};
  Fvec Out{new_fvec(1)};
  Pitch Short;
  Pitch Long;
  Onset Attack;
};

NoteListener::NoteListener(int sampleRate, Sink sink) : Heard(std::move(sink)), Aubio(new Detectors) {
  // Asked for less, aubio would say so on standard error as well.
  if (sampleRate < LowestSampleRate) throw std::invalid_argument(CannotListenAt(sampleRate));
  Aubio->Short = NewPitch(ShortWindow, sampleRate);
  Aubio->Long = NewPitch(LongWindow, sampleRate);
  Aubio->Attack.reset(new_aubio_onset("specflux", OnsetWindow, Hop, sampleRate));
  aubio_onset_set_threshold(Aubio->Attack.get(), OnsetThreshold);
  aubio_onset_set_minioi_ms(Aubio->Attack.get(), OnsetMinimumGapMs);
  if (!Aubio->Short || !Aubio->Long || !Aubio->Attack)
    throw std::invalid_argument(CannotListenAt(sampleRate));
  aubio_onset_set_silence(Aubio->Attack.get(), SilenceDb);
  Levels.fill(QuietestDb);
}

NoteListener::~NoteListener() = default;

bool NoteListener::SetA4(double hz) {
  if (!(hz >= LowestA4 && hz <= HighestA4)) return false;
  TuningA4 = hz;
  return true;
}

void NoteListener::Feed(std::span<const float> samples) {
  for (float sample : samples) {
    Aubio->Block->data[Filled++] = sample;
    ++Fed;
    if (Filled == Hop) {
      Frame();
      Filled = 0;
    }
  }
}

void NoteListener::Frame() {
  fvec_t* block = Aubio->Block.get();
  fvec_t* out = Aubio->Out.get();
  aubio_onset_do(Aubio->Attack.get(), block, out);
  const bool attack = out->data[0] > 0;
  aubio_pitch_do(Aubio->Short.get(), block, out);
  const float shortPitch = out->data[0];
  const float shortConfidence = aubio_pitch_get_confidence(Aubio->Short.get());
  aubio_pitch_do(Aubio->Long.get(), block, out);
  const float longPitch = out->data[0];
  const float longConfidence = aubio_pitch_get_confidence(Aubio->Long.get());
  const float level = std::max(QuietestDb, static_cast<float>(aubio_db_spl(block)));
  const bool loud = level > SilenceDb;

  FramesSinceNote = std::min(FramesSinceNote + 1, LongAgoFrames);
  if (attack && FramesSinceNote > FramesBetweenNotes) {
    // A second attack before the note is decided is the same stroke's: the level before the
    // first still counts.
    const float before = *std::max_element(Levels.begin(), Levels.begin() + LevelsBeforeAttack);
    const bool sameStroke = Armed && FramesSinceAttack <= FramesBetweenNotes;
    LevelBeforeAttack = sameStroke ? std::min(LevelBeforeAttack, before) : before;
    if (!sameStroke) {
      PeakSinceAttack = level;
      HeardSinceAttack.fill(0);
    }
    Armed = true;
    // aubio tells of an attack some frames after it began.
    FramesSinceAttack = AttackToldFrames;
    ReadingsSinceAttack = 0;
  } else if (Armed && ++FramesSinceAttack > ArmedFrames) {
    Armed = false;
  }
  if (Armed && FramesSinceAttack <= AttackRiseFrames) {
    PeakSinceAttack = std::max(PeakSinceAttack, level);
    if (FramesSinceAttack == AttackRiseFrames && PeakSinceAttack < LevelBeforeAttack + AttackRiseDb) Armed = false;
  }
  std::rotate(Levels.begin(), Levels.begin() + 1, Levels.end());
  Levels.back() = level;

  // The pitch heard in this frame, in semitones at A4 = 440 Hz, or none.
  float pitch = 0;
  float confidence = 0;
  bool heard = false;
  const bool longReady = !Armed || FramesSinceAttack >= LongWindowFramesAfterAttack;
  const bool shortReady = !Armed || FramesSinceAttack >= ShortWindowFramesAfterAttack;
  const bool shortHeard =
      loud && shortReady && shortConfidence >= GoodConfidence && shortPitch >= ShortWindowLowestNote;
  // Two notes ringing together read in the long window as a low note they are both overtones of:
  // a low note's own overtones are what the short window hears of it.
  const int shortAbove = static_cast<int>(std::lround(shortPitch - longPitch));
  const bool longOwn = !shortHeard || shortAbove == 0 || Overtone(shortAbove);
  if (loud && longReady && longOwn && longPitch > LowestNote - HalfSemitone && longPitch < ShortWindowLowestNote &&
      longConfidence >= (longPitch < LowConfidenceBelow ? LowConfidence : GoodConfidence)) {
    // Unsure below A1, the window may hear the octave below a note: the octave above what it
    // hears is then the note or its octave, both of which the practice takes below A2.
    pitch = longConfidence >= GoodConfidence ? longPitch : longPitch + Octave;
    confidence = longConfidence;
    heard = true;
  } else if (shortHeard) {
    pitch = shortPitch;
    confidence = shortConfidence;
    heard = true;
  }
  if (heard) pitch -= static_cast<float>(Octave * std::log2(TuningA4 / DefaultA4));
  const int note = static_cast<int>(std::lround(pitch));
  // Below the piano's lowest note or above its highest is no note an instrument plays (a drum's
  // rumble reads as one).
  heard = heard && note >= LowestNote && note <= HighestNote;

  if (Sounding >= 0) {
    const bool same = heard && (note - Sounding) % Octave == 0;
    FramesUnheard = same ? 0 : FramesUnheard + 1;
    if (!loud || FramesUnheard >= UnheardFramesToEnd) End();
  }

  std::rotate(Readings.begin(), Readings.begin() + 1, Readings.end());
  Readings.back() = {heard, note, pitch, confidence, level};
  ReadingsSinceAttack = std::min<int>(ReadingsSinceAttack + 1, Readings.size());
  if (!heard) return;
  if (Armed && FramesSinceAttack >= ShortWindowFramesAfterAttack + MixedFrames) ++HeardSinceAttack[note];
  // Above a voice's range, or while the instrument plays, a frame fewer tells a note from a syllable.
  const bool playing = Sounding >= 0 || FramesSinceNote < PlayingFrames;
  const int sureFrames = note > HighestVoice || playing ? SureFramesNeeded - 1 : SureFramesNeeded;
  const bool steadyAndSure = Steady(sureFrames, SureConfidence, SureSemitones, SureJitterDb) && !Glided();
  if (!Armed) {
    // Legato: the next note sounds as the last is let go, with no attack of its own to tell.
    if (Sounding >= 0 && note != Sounding && !Overtone(note - Sounding) && steadyAndSure) Begin(note);
    return;
  }
  const bool again = note == LastNote;
  const bool struck = PeakSinceAttack >= LevelBeforeAttack + (again ? StrikeAgainRiseDb : AttackRiseDb) &&
                      (!again || PeakSinceAttack >= LastPeak - StrikeAgainBelowPeakDb);
  // A clear attack's pitch, sure and still from the first frames the window holds it in, is taken
  // at once; one less sure after more frames.
  const bool sure = steadyAndSure || (Steady(StillFramesNeeded, GoodConfidence, StillSemitones, SureJitterDb) && !Glided());
  const float enough = confidence < GoodConfidence ? LowConfidence : GoodConfidence;
  // Unsure, a note comes out of the quiet with a stroke, or while the instrument is playing: a
  // voice's syllables rise less.
  const bool stroke = PeakSinceAttack >= LevelBeforeAttack + StrokeRiseDb;
  const bool steady =
      (playing || (stroke && !Glided())) && Steady(SteadyFramesNeeded, enough, SteadySemitones, SteadyJitterDb);
  // A voice speaks low: there even a sure pitch needs a stroke or the instrument playing.
  const bool voiceLow = note >= LowestVoice && note < ShortWindowLowestNote && !playing && !stroke;
  // As the last note fades, the window can hear it an octave or a twelfth off, far below its first
  // loudness.
  const bool fading = playing && Overtone(note - LastNote) && PeakSinceAttack < LastPeak - FadedDb;
  if (struck && ((sure && !voiceLow) || steady) && !LouderBefore() && !fading && !Spoken(note, playing)) Begin(note);
}

bool NoteListener::Spoken(int note, bool playing) const {
  if (note < LowestVoice || note > HighestVoice) return false;
  int elsewhere = 0;
  for (int other = LowestNote; other <= HighestNote; ++other)
    if (other != note && !Overtone(other - note)) elsewhere += HeardSinceAttack[other];
  if (elsewhere >= WanderedFrames) return true;
  // While the instrument plays, the last note's fading can take the level down as well.
  const float now = *std::max_element(Levels.end() - FadeFrames, Levels.end());
  return !playing && now < PeakSinceAttack - SyllableFadeDb;
}

bool NoteListener::Overtone(int semitones) {
  // The octaves, twelfths and major seventeenths above and below, where a ringing note's own
  // overtones can be heard in its place.
  for (int overtone : {Octave, 19, 2 * Octave, 28, 31, 3 * Octave})
    if (std::abs(semitones) == overtone) return true;
  return false;
}

bool NoteListener::LouderBefore() const {
  float before = QuietestDb, since = QuietestDb;
  const size_t lastFew = Readings.size() - SteadyFramesNeeded;
  for (size_t i = 0; i < Readings.size(); ++i) {
    float& loudest = i < lastFew ? before : since;
    loudest = std::max(loudest, Readings[i].Level);
  }
  return before > since + LouderBeforeDb;
}

bool NoteListener::Glided() const {
  const Reading& last = Readings.back();
  int between = 0;
  for (size_t i = 0; i + SureFramesNeeded + MixedFrames < Readings.size(); ++i) {
    const float off = std::fabs(Readings[i].Pitch - last.Pitch);
    between += Readings[i].Heard && off >= GlideLeast && off <= GlideMost;
  }
  return between >= GlideFramesNeeded;
}

bool NoteListener::Steady(int frames, float confidence, float semitones, float jitterDb) const {
  if (frames > ReadingsSinceAttack) return false;
  const Reading& last = Readings.back();
  float low = last.Pitch, high = last.Pitch;
  for (size_t i = Readings.size() - frames; i < Readings.size(); ++i) {
    const Reading& r = Readings[i];
    if (!r.Heard || r.Note != last.Note || r.Confidence < confidence) return false;
    low = std::min(low, r.Pitch);
    high = std::max(high, r.Pitch);
    if (i > Readings.size() - frames && std::fabs(r.Level - Readings[i - 1].Level) > jitterDb) return false;
  }
  return high - low <= semitones;
}

void NoteListener::Begin(int note) {
  if (Sounding >= 0) End();
  Sounding = LastNote = note;
  LastPeak = PeakSinceAttack;
  FramesUnheard = 0;
  FramesSinceNote = 0;
  Armed = false;
  // Follow the instrument's tuning, its notes lying off ours alike, where the short window is
  // sure of the pitch: the long one is less exact.
  const Reading& heard = Readings.back();
  if (note >= ShortWindowLowestNote && heard.Confidence >= SureConfidence) {
    const double off = heard.Pitch - static_cast<float>(note);
    TuningA4 = std::clamp(TuningA4 * std::exp2(FollowShare * off / Octave), LowestA4, HighestA4);
  }
  Heard({HeardNote::Kind::On, note, Fed});
}

void NoteListener::End() {
  Heard({HeardNote::Kind::Off, Sounding, Fed});
  Sounding = -1;
}

}  // namespace host
