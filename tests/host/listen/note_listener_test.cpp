#include "host/listen/note_listener.h"

#include <fluidsynth.h>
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

constexpr int Rate = 44100;
// An odd block size, so that the listener's frames never line up with the blocks fed.
constexpr int FeedBlock = 333;
constexpr int OctaveUpBelow = 45;  // A2: the practice takes an octave up below it
constexpr int Octave = 12;
constexpr int PianoVelocity = 100;

struct Played {
  int Note;
  double On;  // seconds
  double Off;
  int Velocity = PianoVelocity;
};

const char* SoundFont() {
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
    if (std::filesystem::exists(path)) return path;
  return nullptr;
}

// Piano notes as FluidSynth plays them, mono, with its reverb.
std::vector<float> RenderPiano(const std::vector<Played>& notes, double seconds) {
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", Rate);
  fluid_synth_t* synth = new_fluid_synth(settings);
  EXPECT_NE(fluid_synth_sfload(synth, SoundFont(), 1), FLUID_FAILED);
  struct Change {
    int64_t Sample;
    int Note;
    bool On;
    int Velocity;
  };
  std::vector<Change> changes;
  for (const Played& p : notes) {
    changes.push_back({static_cast<int64_t>(p.Off * Rate), p.Note, false, 0});
    changes.push_back({static_cast<int64_t>(p.On * Rate), p.Note, true, p.Velocity});
  }
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.Sample < b.Sample; });
  const auto total = static_cast<int64_t>(seconds * Rate);
  std::vector<float> left(total), right(total), mono(total);
  int64_t at = 0;
  auto renderTo = [&](int64_t end) {
    if (end > at) fluid_synth_write_float(synth, static_cast<int>(end - at), left.data(), at, 1, right.data(), at, 1);
    at = std::max(at, end);
  };
  for (const Change& c : changes) {
    renderTo(std::min(c.Sample, total));
    if (c.On)
      fluid_synth_noteon(synth, 0, c.Note, c.Velocity);
    else
      fluid_synth_noteoff(synth, 0, c.Note);
  }
  renderTo(total);
  for (int64_t i = 0; i < total; ++i) mono[i] = (left[i] + right[i]) / 2;
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return mono;
}

std::vector<HeardNote> Listen(const std::vector<float>& samples, double a4 = NoteListener::DefaultA4) {
  std::vector<HeardNote> heard;
  NoteListener listener(Rate, [&](const HeardNote& note) { heard.push_back(note); });
  EXPECT_TRUE(listener.SetA4(a4));
  for (size_t i = 0; i < samples.size(); i += FeedBlock)
    listener.Feed(std::span(samples).subspan(i, std::min<size_t>(FeedBlock, samples.size() - i)));
  return heard;
}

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
  const std::vector<HeardNote> heard = Listen(RenderPiano({{played, On, 1.3}}, 3.0));
  const std::vector<int> on = NotesOn(heard);
  ASSERT_EQ(on.size(), 1u) << Describe(heard);
  EXPECT_TRUE(on[0] == played || (played < OctaveUpBelow && on[0] == played + Octave)) << Describe(heard);
  ASSERT_EQ(heard.size(), 2u) << Describe(heard);
  EXPECT_EQ(heard.back().What, HeardNote::Kind::Off);
  std::printf("note %d: heard %d ms after its attack\n", played,
              static_cast<int>((heard.front().Sample - On * Rate) * 1000 / Rate));
}

// A0, A1, C3, C4, A4, C6, C8.
INSTANTIATE_TEST_SUITE_P(AcrossThePiano, PianoRegisters, testing::Values(21, 33, 48, 60, 69, 84, 108));

class SustainedNote : public PianoRegisters {};

TEST_P(SustainedNote, GivenASustainedNoteThenItIsHeardOnce) {
  const int played = GetParam();
  const std::vector<HeardNote> heard = Listen(RenderPiano({{played, 0.2, 3.5}}, 4.0));
  EXPECT_EQ(NotesOn(heard), std::vector<int>({played})) << Describe(heard);
}

// F7's sound fades far down and swells again as it rings.
INSTANTIATE_TEST_SUITE_P(Held, SustainedNote, testing::Values(60, 101));

TEST_F(NoteListenerWithPiano, GivenANoteStruckAgainThenItIsHeardTwice) {
  const std::vector<HeardNote> heard = Listen(RenderPiano({{64, 0.2, 0.8}, {64, 0.8, 1.5}}, 2.5));
  EXPECT_EQ(NotesOn(heard), std::vector<int>({64, 64})) << Describe(heard);
  ExpectPaired(heard);
}

TEST_F(NoteListenerWithPiano, GivenTheNextNoteBeforeTheLastEndsThenTheLastEndsAsTheNextBegins) {
  const std::vector<HeardNote> heard = Listen(RenderPiano({{60, 0.2, 0.8}, {67, 0.8, 1.6}}, 2.5));
  EXPECT_EQ(NotesOn(heard), std::vector<int>({60, 67})) << Describe(heard);
  ExpectPaired(heard);
}

struct NothingCase {
  const char* Name;
  std::vector<float> (*Make)();
};

std::vector<float> Silence() { return std::vector<float>(2 * Rate, 0.0f); }

std::vector<float> WhiteNoise() {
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
    phase += 2 * std::numbers::pi * hz / Rate;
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
  for (double hz : {414.0, 467.0, 0.0, -440.0, std::nan("")}) {
    EXPECT_FALSE(listener.SetA4(hz)) << hz;
    EXPECT_EQ(listener.A4(), 430.0);
  }
}

TEST(NoteListenerRate, GivenNoSampleRateThenItCannotListen) {
  EXPECT_THROW(NoteListener(0, [](const HeardNote&) {}), std::invalid_argument);
}

}  // namespace
