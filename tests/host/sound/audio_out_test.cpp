// Which audio outputs the synth tries, and its sound through a JACK server (run against a server
// of its own by tests/host/midi/jack_midi_test.sh).
#include "host/sound/audio_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/midi/midi_jack_test_support.h"
#include "host/sound/synth.h"

namespace {

using Drivers = std::vector<std::string>;

// Debian's SDL 2.26 lists these and has no JACK driver of its own.
const Drivers DebianSdl = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};

struct OrderCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* Name;
  // Null and the empty string both mean that the user chose nothing.
  const char* Chosen;
  Drivers Sdl;
  bool JackBuiltIn;
  Drivers Tried;
};

class AudioOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(AudioOrder, GivenSdlsDriversAndTheUsersChoiceThenTheOutputsTriedInOrder) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(host::AudioDriverOrder(c.Chosen, c.Sdl, c.JackBuiltIn), c.Tried);
}

// With no choice made, SDL's order is kept, "disk" and "dummy" are dropped, and "jack" goes last
// if it is built in and SDL doesn't list it already. A choice replaces the whole list, even when
// SDL has no such driver.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioOrder,
    testing::Values(
        OrderCase{"SdlsOrderThenJackNeverTheSilentOnes", nullptr, DebianSdl, true,
                  {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "jack"}},
        OrderCase{"AnEmptyChoiceIsNone", "", DebianSdl, true, {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "jack"}},
        OrderCase{"WithoutJackBuiltInSdlsAlone", nullptr, DebianSdl, false, {"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}},
        OrderCase{"AnSdlWithJackKeepsItInItsPlace", nullptr, {"pulseaudio", "jack", "alsa", "dummy"}, true,
                  {"pulseaudio", "jack", "alsa"}},
        OrderCase{"TheUsersChoiceAlone", "alsa", DebianSdl, true, {"alsa"}},
        OrderCase{"JackChosen", "jack", DebianSdl, true, {"jack"}},
        OrderCase{"AChoiceThatIsNoDriverIsStillTheOnlyOne", "no-such-driver", DebianSdl, true, {"no-such-driver"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.Name; });

// The loudest sample the output has sent since the test began to listen.
class Listener {
 public:
  // Samples are interleaved left and right, so 256 frames are 512 floats. The absolute value makes
  // a swing to -0.5 count as 0.5. Load and store are separate steps, so a peak could be lost if
  // two threads called this at once.
  void Look(const float* stereo, int frames) {
    float loudest = Loudest.load();
    for (int i = 0; i < 2 * frames; ++i) loudest = std::max(loudest, std::abs(stereo[i]));
    Loudest.store(loudest);
  }
  // Atomic because the test reads it in a loop while the output's callback writes it.
  std::atomic<float> Loudest{0};
};

TEST(SynthThroughJack, GivenAJackServerAndNoOtherAudioThenTheSynthSoundsThroughIt) {
  if (!std::getenv(midi_jack_test::JackTestVariable)) GTEST_SKIP() << "needs a JACK server; tests/host/midi/jack_midi_test.sh runs it";
  if (host::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  std::string error;
  // Declared before the output, whose callback holds a reference to it, so that it outlives the
  // output on every way out of the test.
  Listener listener;
  std::unique_ptr<host::AudioOut> out =
      host::OpenAudioDevice(error, [&listener](const float* stereo, int frames) { listener.Look(stereo, frames); });
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(out->Describe(), "through JACK");
  // Opened at the output's own rate, since the device decides it and the synth has to render to
  // match.
  std::unique_ptr<host::Synth> synth = host::Synth::Open("", out->SampleRate(), error);
  ASSERT_TRUE(synth) << error;
  out->Start(*synth);
  const uint8_t piano = 0x00, tambourine = 54;
  synth->Play(std::vector<uint8_t>{0xC0, piano});
  // 0x99 is a note-on for channel 10, the drum channel, here at full velocity, 0x7F.
  synth->Play(std::vector<uint8_t>{0x99, tambourine, 0x7F});
  out->Wake();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Stops at the first sample that isn't zero; the deadline keeps a silent output from hanging the
  // test, and the check below then fails.
  while (listener.Loudest.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(listener.Loudest.load(), 0.0f);
  EXPECT_EQ(out->Lost(), std::nullopt);
  // The output was started with a reference to the synth, and the synth, declared later, would be
  // destroyed first at the end of the scope. Dropping the output here ends its use of the synth
  // while that still exists.
  out.reset();
}

}  // namespace
