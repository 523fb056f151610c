// The recordings the listener is tested on: the notes asked for, heard through what was asked,
// the same every time.
#include "host/listen/corpus/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using corpus::Effects;
using corpus::Played;

// Read is what the word should parse to, or nullopt when it must be refused.
struct PlayedCase {
  const char* Word;
  std::optional<Played> Read;
};

class RecordingNotes : public testing::TestWithParam<PlayedCase> {};

TEST_P(RecordingNotes, GivenAWordThenItIsANoteOnAndOffOrRefused) {
  const PlayedCase& c = GetParam();
  const std::optional<Played> read = corpus::ParsePlayed(c.Word);
  // Once both sides are known to agree, the early return for a refused word also guards the reads
  // of c.Read below.
  ASSERT_EQ(read.has_value(), c.Read.has_value()) << c.Word;
  if (!read) return;
  EXPECT_EQ(read->Note, c.Read->Note);
  EXPECT_DOUBLE_EQ(read->On, c.Read->On);
  EXPECT_DOUBLE_EQ(read->Off, c.Read->Off);
}

// The rows sit on the limits: note 127 is read and 128 refused, and an OFF equal to ON is allowed
// while one before it is not. The number must fill its whole field, so "1x" and an empty field
// fail. Infinity and 99999 seconds are refused as well, since the length of a recording follows
// from OFF.
INSTANTIATE_TEST_SUITE_P(
    Words, RecordingNotes,
    testing::Values(PlayedCase{"60:0.5:1.5", Played{60, 0.5, 1.5}}, PlayedCase{"21:0:0", Played{21, 0, 0}},
                    PlayedCase{"127:2:3", Played{127, 2, 3}}, PlayedCase{"128:0:1", std::nullopt},
                    PlayedCase{"-1:0:1", std::nullopt}, PlayedCase{"60:1:0.5", std::nullopt},
                    PlayedCase{"60:-1:1", std::nullopt}, PlayedCase{"60:1", std::nullopt},
                    PlayedCase{"60:0:1:2", std::nullopt}, PlayedCase{"60:0:1x", std::nullopt},
                    PlayedCase{"60::1", std::nullopt}, PlayedCase{"C4:0:1", std::nullopt},
                    PlayedCase{"60:0:inf", std::nullopt}, PlayedCase{"60:0:99999", std::nullopt}));

TEST(RecordingEffects, GivenACommaListThenEachWordIsOneEffectAndAnyOtherWordRefusesIt) {
  // The order of the words does not matter, and "dry" stands for no effect at all.
  const std::optional<Effects> all = corpus::ParseEffects("mic,room,noise");
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->Room && all->Noise && all->Mic);
  const std::optional<Effects> dry = corpus::ParseEffects("dry");
  ASSERT_TRUE(dry);
  EXPECT_FALSE(dry->Room || dry->Noise || dry->Mic);
  // A stray comma makes an empty word, which is refused like an unknown one, and so is a word in
  // the wrong case.
  for (const char* bad : {"", "wet", "room,", ",room", "room,,mic", "Room"}) EXPECT_FALSE(corpus::ParseEffects(bad)) << bad;
}

// The range must lie inside the samples and count must not be 0, as neither is checked. Squares
// are summed in double to keep small ones from being lost in a long sum.
float Rms(const std::vector<float>& samples, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

// A tenth of a second, 4410 samples: the window for each level measured below.
constexpr size_t Tenth = corpus::Rate / 10;

TEST(RecordingNoise, GivenNoiseThenItLastsTheWholeRecordingWellBelowANoteAndIsTheSameEachTime) {
  const std::vector<Played> note = {{60, 0.5, 1.5}};
  // The note is let go at 1.5 seconds and the tail adds 1.5, so this lasts 3 seconds.
  const std::vector<float> piano = corpus::RenderNotes({}, note, corpus::RecordingSeconds(note));
  const std::vector<float> noisy = corpus::ApplyEffects(piano, {.Noise = true});
  ASSERT_EQ(noisy.size(), piano.size());
  // Two runs must match sample for sample, or the listener's results would change from one set of
  // recordings to the next.
  EXPECT_EQ(noisy, corpus::ApplyEffects(piano, {.Noise = true}));
  constexpr float NoteOverNoise = 10;  // 20 dB
  // The note starts at 0.5 seconds, so the first tenth holds noise alone. The last tenth shows
  // that the noise has not stopped early.
  const float first = Rms(noisy, 0, Tenth), last = Rms(noisy, noisy.size() - Tenth, Tenth);
  EXPECT_GT(first, 0);
  EXPECT_GT(last, first / 2);
  // The dry note is measured from 0.6 seconds, just after its attack. The multiplication comes
  // first because 6 / 10 alone is 0 in integers.
  EXPECT_GT(Rms(piano, corpus::Rate * 6 / 10, Tenth), NoteOverNoise * first);
}

TEST(RecordingMicrophone, GivenTheMicrophoneThenLowAndHighSoundsAreGoneAndTheMiddleStays) {
  constexpr double Low = 60, Middle = 1000, High = 9000;
  const auto tone = [](double hz) {
    std::vector<float> samples(corpus::Rate);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / corpus::Rate));
    return samples;
  };
  const auto heard = [&](double hz) {
    const std::vector<float> through = corpus::ApplyEffects(tone(hz), {.Mic = true});
    // The ratio of output to input is the microphone's gain at this pitch. Both are measured from
    // half a second in, away from the start of the tone, where a filter is still settling.
    return Rms(through, corpus::Rate / 2, Tenth) / Rms(tone(hz), corpus::Rate / 2, Tenth);
  };
  // Kept allows a loss of about 3 dB; Gone asks for at least 20 dB.
  constexpr float Kept = 0.7f, Gone = 0.1f;
  EXPECT_GT(heard(Middle), Kept);
  EXPECT_LT(heard(Low), Gone);
  EXPECT_LT(heard(High), Gone);
}

}  // namespace
