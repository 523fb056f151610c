/*
 * Plays sounds to a NoteListener and checks the notes it reports through its callback. Piano notes
 * are rendered by FluidSynth through the corpus helpers, while silence, noise, a glide and pure
 * tones are computed here. Both kinds go through Listen, which feeds them in small blocks and
 * gathers the reported notes in order for NotesOn, ExpectPaired and Describe to examine. The piano
 * tests skip themselves when the soundfont is not installed; the computed sounds need no such
 * file. The refusals of a bad tuning or sample rate are tested on a listener directly, without
 * sound.
 */
#include "host/listen/note_listener.h"

#include "host/listen/corpus/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using host::HeardNote;
using host::NoteListener;

constexpr int Rate = corpus::Rate;
// An odd block size, so that the listener's frames never line up with the blocks fed.
constexpr int FeedBlock = 333;
constexpr int OctaveUpBelow = 45;  // A2: the practice takes an octave up below it
constexpr int Octave = 12;

// Null when the soundfont is not on this machine. It must look for the same file that a default
// Instrument names, since RenderPiano uses that one.
const char* SoundFont() {
  return std::filesystem::exists(corpus::TimGmSoundFont) ? corpus::TimGmSoundFont : nullptr;
}

// Piano notes as FluidSynth plays them, mono.
std::vector<float> RenderPiano(const std::vector<corpus::Played>& notes, double seconds) {
  // The empty braces give the default Instrument: TimGm's program 0 on channel 1, at velocity 100
  // and in tune.
  return corpus::RenderNotes({}, notes, seconds);
}

// The callback writes to a local vector by reference, which works because the listener lives no
// longer than this call. The tuning is set before the first sample, so the whole sound is heard by
// it.
std::vector<HeardNote> Listen(const std::vector<float>& samples, double a4 = NoteListener::DefaultA4) {
  std::vector<HeardNote> heard;
  NoteListener listener(Rate, [&](const HeardNote& note) { heard.push_back(note); });
  EXPECT_TRUE(listener.SetA4(a4));
  // The last block may be shorter: 44100 samples are 132 blocks of 333 and one of 144. Without the
  // min, subspan would reach past the end.
  for (size_t i = 0; i < samples.size(); i += FeedBlock)
    listener.Feed(std::span(samples).subspan(i, std::min<size_t>(FeedBlock, samples.size() - i)));
  return heard;
}

// Keeps the order and the repeats, so a note struck twice appears twice.
std::vector<int> NotesOn(const std::vector<HeardNote>& heard) {
  std::vector<int> notes;
  for (const HeardNote& h : heard)
    if (h.What == HeardNote::Kind::On) notes.push_back(h.Note);
  return notes;
}

std::string Describe(const std::vector<HeardNote>& heard) {
  std::string text;
  for (const HeardNote& h : heard)
    text += (h.What == HeardNote::Kind::On ? "on " : "off ") + std::to_string(h.Note) + " at " +
            std::to_string(h.Sample) + "; ";
  return text;
}

// Every note-on is ended by one note-off of the same note before the next begins.
void ExpectPaired(const std::vector<HeardNote>& heard) {
  // -1 means that nothing sounds, as no MIDI note is negative. An on must find it so, and an off
  // must name the note that set it; a second off therefore fails, because it is compared with -1.
  int sounding = -1;
  for (const HeardNote& h : heard) {
    if (h.What == HeardNote::Kind::On) {
      EXPECT_EQ(sounding, -1) << Describe(heard);
      sounding = h.Note;
    } else {
      EXPECT_EQ(h.Note, sounding) << Describe(heard);
      sounding = -1;
    }
  }
}

// A skip in SetUp keeps the test's body from running, so nothing is rendered without a soundfont.
// PianoRegisters repeats the check because parameterized tests need another base class.
class NoteListenerWithPiano : public testing::Test {
 protected:
  void SetUp() override {
    if (!SoundFont()) GTEST_SKIP() << "no General MIDI soundfont in /usr/share/sounds/sf2";
  }
};

class PianoRegisters : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!SoundFont()) GTEST_SKIP() << "no General MIDI soundfont in /usr/share/sounds/sf2";
  }
};

TEST_P(PianoRegisters, GivenOnePianoNoteThenItIsHeardOnceAsItselfAndEndsAfterItDies) {
  const int played = GetParam();
  constexpr double On = 0.3;
  // The note is let go at 1.3 seconds and the recording runs to 3, leaving 1.7 seconds in which
  // the listener must report its end.
  const std::vector<HeardNote> heard = Listen(RenderPiano({{played, On, 1.3}}, 3.0));
  const std::vector<int> on = NotesOn(heard);
  // An ASSERT, because on[0] is read next and would be out of bounds if nothing was heard.
  ASSERT_EQ(on.size(), 1u) << Describe(heard);
  // Only notes below 45 may be heard an octave up: 21 passes as 21 or 33, but 48 must be 48.
  EXPECT_TRUE(on[0] == played || (played < OctaveUpBelow && on[0] == played + Octave)) << Describe(heard);
  ASSERT_EQ(heard.size(), 2u) << Describe(heard);
  EXPECT_EQ(heard.back().What, HeardNote::Kind::Off);
  // The delay is only printed, not judged. The attack is at sample 0.3 * 44100 = 13230, so a note
  // reported at sample 15435 is 2205 samples late, which is 50 ms.
  std::printf("note %d: heard %d ms after its attack\n", played,
              static_cast<int>((heard.front().Sample - On * Rate) * 1000 / Rate));
}

// A0, A1, C3, C4, A4, C6, C8.
INSTANTIATE_TEST_SUITE_P(AcrossThePiano, PianoRegisters, testing::Values(21, 33, 48, 60, 69, 84, 108));

// Derives from PianoRegisters only to share its soundfont check; it has its own values and tests.
class SustainedNote : public PianoRegisters {};

TEST_P(SustainedNote, GivenASustainedNoteThenItIsHeardOnce) {
  const int played = GetParam();
  const std::vector<HeardNote> heard = Listen(RenderPiano({{played, 0.2, 3.5}}, 4.0));
  // The exact note is required, without the octave allowance, as both values lie far above 45. A
  // second note-on while the sound rings would make the lists differ.
  EXPECT_EQ(NotesOn(heard), std::vector<int>({played})) << Describe(heard);
}

// F7's sound fades far down and swells again as it rings.
INSTANTIATE_TEST_SUITE_P(Held, SustainedNote, testing::Values(60, 101));

TEST_F(NoteListenerWithPiano, GivenANoteStruckAgainThenItIsHeardTwice) {
  // The first strike is let go at the very moment of the second, so no silence separates them and
  // the listener has to notice the new attack itself.
  const std::vector<HeardNote> heard = Listen(RenderPiano({{64, 0.2, 0.8}, {64, 0.8, 1.5}}, 2.5));
  EXPECT_EQ(NotesOn(heard), std::vector<int>({64, 64})) << Describe(heard);
  ExpectPaired(heard);
}

TEST_F(NoteListenerWithPiano, GivenTheNextNoteBeforeTheLastEndsThenTheLastEndsAsTheNextBegins) {
  const std::vector<HeardNote> heard = Listen(RenderPiano({{60, 0.2, 0.8}, {67, 0.8, 1.6}}, 2.5));
  EXPECT_EQ(NotesOn(heard), std::vector<int>({60, 67})) << Describe(heard);
  ExpectPaired(heard);
}

// Make is a function, so each sound is made only when its test runs and the table holds no
// samples.
struct NothingCase {
  const char* Name;
  std::vector<float> (*Make)();
};

std::vector<float> Silence() { return std::vector<float>(2 * Rate, 0.0f); }

std::vector<float> WhiteNoise() {
  // A fixed seed, so that a failure can be repeated with the same noise.
  std::mt19937 random(1);
  std::uniform_real_distribution<float> level(-0.3f, 0.3f);
  std::vector<float> samples(2 * Rate);
  for (float& s : samples) s = level(random);
  return samples;
}

// A sine sliding up a fifth in a second, from silence, as a voice slides.
std::vector<float> Glide() {
  constexpr double From = 220.0;
  constexpr double Fifth = 1.5;
  constexpr float Level = 0.3f;
  std::vector<float> samples(static_cast<size_t>(1.5 * Rate), 0.0f);
  double phase = 0;
  for (int i = 0; i < Rate; ++i) {
    const double hz = From * std::pow(Fifth, static_cast<double>(i) / Rate);
    // The phase is summed step by step because the pitch keeps changing; the sine of hz times the
    // elapsed time would sweep faster than hz says. The pitch goes from 220 Hz through about 269
    // halfway to nearly 330.
    phase += 2 * std::numbers::pi * hz / Rate;
    // The second of sound starts after a quarter second of silence and leaves another quarter
    // after it, 11025 + 44100 + 11025 samples in all.
    samples[Rate / 4 + i] = Level * static_cast<float>(std::sin(phase));
  }
  return samples;
}

class NothingHeard : public testing::TestWithParam<NothingCase> {};

TEST_P(NothingHeard, GivenNoNoteThenNothingIsHeard) {
  const std::vector<HeardNote> heard = Listen(GetParam().Make());
  EXPECT_TRUE(heard.empty()) << Describe(heard);
}

INSTANTIATE_TEST_SUITE_P(NoNote, NothingHeard,
                         testing::Values(NothingCase{"Silence", Silence}, NothingCase{"WhiteNoise", WhiteNoise},
                                         NothingCase{"Glide", Glide}),
                         [](const testing::TestParamInfo<NothingCase>& info) { return info.param.Name; });

// A steady tone at the given pitch, from silence.
std::vector<float> Tone(double hz) {
  constexpr float Level = 0.3f;
  std::vector<float> samples(static_cast<size_t>(1.5 * Rate), 0.0f);
  // The same layout as Glide. With a constant pitch the phase can be computed straight from i.
  for (int i = 0; i < Rate; ++i)
    samples[Rate / 4 + i] = Level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / Rate));
  return samples;
}

struct TuningCase {
  double A4;
  double ToneHz;
  int Heard;
};

class Tuning : public testing::TestWithParam<TuningCase> {};

TEST_P(Tuning, GivenTheInstrumentsA4ThenItsNotesAreHeardByIt) {
  const TuningCase& c = GetParam();
  // A note is 69 + 12 * log2(tone / A4), rounded. 415 Hz is 69 when A4 is 415, but about 67.99, so
  // 68, when A4 is 440; 904 Hz against 452 is an octave up, 81.
  EXPECT_EQ(NotesOn(Listen(Tone(c.ToneHz), c.A4)), std::vector<int>({c.Heard})) << "A4 " << c.A4;
}

// A quarter-tone low or high piano's A4 is still its A4 once its tuning is given; at 440 the same
// tones are a semitone off.
INSTANTIATE_TEST_SUITE_P(A4, Tuning,
                         testing::Values(TuningCase{440.0, 440.0, 69}, TuningCase{415.0, 415.0, 69},
                                         TuningCase{440.0, 415.0, 68}, TuningCase{466.0, 466.0, 69},
                                         TuningCase{440.0, 466.0, 70}, TuningCase{452.0, 452.0 * 2, 81}));

TEST(NoteListenerTuning, GivenAnA4OutsideWhatInstrumentsUseThenItIsRefusedAndTheTuningKept) {
  NoteListener listener(Rate, [](const HeardNote&) {});
  ASSERT_TRUE(listener.SetA4(430.0));
  // 414 and 467 lie 1 Hz beyond 415 and 466, which the Tuning cases need accepted. NaN has its own
  // place here because each ordered comparison with it is false, so a check that only looks for
  // too low or too high would let it in.
  for (double hz : {414.0, 467.0, 0.0, -440.0, std::nan("")}) {
    EXPECT_FALSE(listener.SetA4(hz)) << hz;
    EXPECT_EQ(listener.A4(), 430.0);
  }
}

TEST(NoteListenerRate, GivenNoSampleRateThenItCannotListen) {
  // Rate 0 must be refused in the constructor, before any sample is fed.
  EXPECT_THROW(NoteListener(0, [](const HeardNote&) {}), std::invalid_argument);
}

}  // namespace
