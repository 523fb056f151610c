#include "host/host_midi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/synth.h"

namespace {

namespace fs = std::filesystem;

struct MidiCase {
  const char* Name;
  host::SynthMode Mode;
  const char* SoundFont;  // empty: the default
  bool Present;
  const char* Said;  // in the start-up line; empty: no line at all
};

class NoMidiSystem : public testing::TestWithParam<MidiCase> {};

TEST_P(NoMidiSystem, GivenNoPortsThenTheSynthAloneMakesTheInterfaceAndTheLineSaysWhatPlays) {
  const MidiCase& c = GetParam();
  if (host::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  fs::path wav = fs::temp_directory_path() / ("clavimar-midi-" + std::to_string(::getpid()) + ".wav");
  host::HostOptions options;
  options.MidiApi = "none";
  options.Synth = c.Mode;
  options.SoundFont = c.SoundFont;
  options.AudioOut = wav.string();
  {
    host::HostMidi midi(options);
    EXPECT_EQ(midi.Present(), c.Present);
    if (*c.Said) EXPECT_NE(midi.Message().find(c.Said), std::string::npos) << midi.Message();
    else EXPECT_EQ(midi.Message(), "");
  }
  fs::remove(wav);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NoMidiSystem,
    testing::Values(MidiCase{"AutoPlaysOnTheSynth", host::SynthMode::Auto, "", true, "the answers play on the built-in synth (soundfont "},
                    MidiCase{"OnPlaysOnTheSynth", host::SynthMode::On, "", true, "into "},
                    MidiCase{"OffIsTodaysMachineWithNoInterface", host::SynthMode::Off, "", false, ""},
                    MidiCase{"ABadSoundFontLeavesNoInterfaceAndSaysWhy", host::SynthMode::Auto, "/nonexistent/font.sf2",
                             false, "nothing plays the answers: the built-in synth cannot play: no soundfont file /nonexistent/font.sf2"}),
    [](const testing::TestParamInfo<MidiCase>& info) { return info.param.Name; });

}  // namespace
