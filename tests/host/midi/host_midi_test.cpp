#include "host/midi/host_midi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sound/synth.h"

namespace {

namespace fs = std::filesystem;

struct MidiCase {
  const char* Name;
  host::SynthMode Mode;
  const char* SoundFont;  // empty: the default
  bool Present;
  const char* Said;  // in the start-up line; empty: no line at all
  bool ToDevice = false;  // to the audio device, here one that SDL cannot find, not a WAV file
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
  if (!c.ToDevice) options.AudioOut = wav.string();
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  std::string saved = driver ? driver : "";
  if (c.ToDevice) setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    host::HostMidi midi(options);
    EXPECT_EQ(midi.Present(), c.Present);
    if (*c.Said) EXPECT_NE(midi.Message().find(c.Said), std::string::npos) << midi.Message();
    else EXPECT_EQ(midi.Message(), "");
  }
  if (c.ToDevice) {
    if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }
  fs::remove(wav);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NoMidiSystem,
    testing::Values(MidiCase{"AutoPlaysOnTheSynth", host::SynthMode::Auto, "", true, "the answers play on the built-in synth (soundfont "},
                    MidiCase{"OnPlaysOnTheSynth", host::SynthMode::On, "", true, "into "},
                    MidiCase{"OffIsTodaysMachineWithNoInterface", host::SynthMode::Off, "", false, ""},
                    MidiCase{"ABadSoundFontLeavesNoInterfaceAndSaysWhy", host::SynthMode::Auto, "/nonexistent/font.sf2",
                             false, "nothing plays the answers: the built-in synth cannot play: no soundfont file /nonexistent/font.sf2"},
                    MidiCase{"NoAudioDeviceLeavesNoInterfaceAndSaysWhy", host::SynthMode::Auto, "", false,
                             "nothing plays the answers: the built-in synth cannot play: no audio", true}),
    [](const testing::TestParamInfo<MidiCase>& info) { return info.param.Name; });

struct WordsCase {
  const char* Name;
  const char* MidiApi;
  std::vector<std::string> Words;
  std::string Said;
};

class StartUpWords : public testing::TestWithParam<WordsCase> {};

TEST_P(StartUpWords, GivenProgramWordsThenTheStartUpLineEndsWithThoseInForce) {
  host::HostOptions options;
  options.MidiApi = GetParam().MidiApi;
  options.Synth = host::SynthMode::Off;
  options.ProgramWords = GetParam().Words;

  host::HostMidi midi(options);

  EXPECT_EQ(midi.Message(), GetParam().Said);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUpWords,
    testing::Values(
        WordsCase{"AfterWhatPlays", "winmm", {"vga2", "focus"},
                  "This build of RtMidi has no winmm support; nothing plays the answers: the built-in synth is off "
                  "(--synth=off); program words FOCUS, VGA2"},
        WordsCase{"AloneWithoutMidiOrSynth", "none", {"Focus", "fokus"}, "program words FOCUS (passed over: fokus)"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.Name); });

}  // namespace
