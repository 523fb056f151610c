// What a host's row says of its listening, and the lines for a faulty signal.
#include "host/listen/listen_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int Rate = 8000;

// A 440 Hz sine around the offset. An amplitude above 1 is kept as it is, so that a test can feed
// samples beyond full scale.
std::vector<float> Tone(double seconds, float amplitude, float offset = 0) {
  std::vector<float> samples(static_cast<size_t>(seconds * Rate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = offset + amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / Rate));
  return samples;
}

TEST(ListenState, GivenAQuietRoomWhenANoteIsHeardThenTheRowNamesIt) {
  host::ListenState state(Rate);
  // Six seconds outlast the five after which a signal that is too low is reported, so the plain
  // "listening" shows that the level itself passes.
  state.Feed(Tone(6, 0.01F));  // -40 dB: a room, not a muted microphone
  EXPECT_EQ(state.Text(), "listening");

  state.Heard(61);

  EXPECT_EQ(state.Text(), "listening: C#4");
  EXPECT_TRUE(state.TakeNotices().empty());
}

TEST(ListenState, GivenFiveSecondsBelowTheQuietLineThenTooQuietUntilTheLevelRises) {
  host::ListenState state(Rate);
  // 0.0005 is about -66 dB. The 4.5 seconds here and the 1 second fed next only pass five
  // together, so the quiet time must add up across calls to Feed.
  state.Feed(Tone(4.5, 0.0005F));
  EXPECT_EQ(state.Text(), "listening");
  state.Feed(Tone(1, 0.0005F));
  EXPECT_EQ(state.Text(), "too quiet");

  state.Feed(Tone(0.2, 0.5F));

  EXPECT_EQ(state.Text(), "listening");
  // The level follows the sine's peak, about -6 dB for 0.5. Its RMS, some 3 dB lower, would fall
  // outside the tolerance.
  EXPECT_NEAR(state.LevelDb(), 20 * std::log10(0.5), 0.5);
}

TEST(ListenState, GivenTheInputGoneThenNoMicrophoneUntilSamplesComeAgain) {
  host::ListenState state(Rate);
  state.NoMicrophone();
  EXPECT_EQ(state.Text(), "no microphone");

  state.Feed(Tone(0.1, 0.1F));

  EXPECT_EQ(state.Text(), "listening");
}

TEST(ListenState, GivenClippingAndAnOffsetThenEachIsToldOnce) {
  host::ListenState state(Rate);
  // The wave runs from -1.3 to 1.7, so it passes full scale on both sides and is off centre too:
  // one signal with both faults.
  state.Feed(Tone(1, 1.5F, 0.2F));

  EXPECT_EQ(state.TakeNotices(),
            (std::vector<std::string>{"the microphone clips: turn its level down",
                                      "the microphone's signal stands off zero (a DC offset); check its cable or driver"}));
  state.Feed(Tone(1, 1.5F, 0.2F));
  // The same faults fed again give no second notice, even though the first ones have been taken.
  EXPECT_TRUE(state.TakeNotices().empty());
}

}  // namespace
