#include "host/midi/host_midi.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/synth.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

struct MidiCase {
  const char* Name;
  host::SynthMode Mode;
  const char* SoundFont;  // empty: the default; "TEXT" a file of text
  bool Present;
  const char* Said;  // in the start-up line; empty: no line at all
  const char* State;
  bool CannotPlay = false;
  bool ToDevice = false;  // to the audio device, here one that SDL cannot find, not a WAV file
  const char* MidiApi = "none";
  const char* AudioOut = "";  // a WAV file of the test's own when empty
};

// SDL_AUDIODRIVER, set for a test's span and then as it was.
class AudioDriverSet {
 public:
  explicit AudioDriverSet(const char* driver) {
    if (const char* was = std::getenv("SDL_AUDIODRIVER")) Saved = was;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriverSet() {
    if (Saved) setenv("SDL_AUDIODRIVER", Saved->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> Saved;
};

fs::path TestFile(const std::string& name) {
  return fs::temp_directory_path() / ("clavimar-midi-" + std::to_string(::getpid()) + "-" + name);
}

class NoMidiSystem : public testing::TestWithParam<MidiCase> {};

TEST_P(NoMidiSystem, GivenNoPortsThenTheInterfaceIsThereAndTheLineAndTheStateSayWhatPlays) {
  const MidiCase& c = GetParam();
  if (host::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  fs::path wav = TestFile("sound.wav"), text = TestFile("font.sf2");
  std::ofstream(text) << "just text\n";
  host::HostOptions options;
  options.MidiApi = c.MidiApi;
  options.Synth = c.Mode;
  options.SoundFont = std::string(c.SoundFont) == "TEXT" ? text.string() : c.SoundFont;
  if (!c.ToDevice) options.AudioOut = *c.AudioOut ? c.AudioOut : wav.string();
  std::optional<AudioDriverSet> noDevice;
  if (c.ToDevice) noDevice.emplace("no-such-driver");
  {
    host::HostMidi midi(options);
    EXPECT_EQ(midi.Present(), c.Present);
    if (*c.Said) EXPECT_NE(midi.Message().find(c.Said), std::string::npos) << midi.Message();
    else EXPECT_EQ(midi.Message(), "");
    EXPECT_EQ(midi.SoundState(), c.State);
    EXPECT_EQ(midi.SynthCannotPlay(), c.CannotPlay);
  }
  fs::remove(wav);
  fs::remove(text);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NoMidiSystem,
    testing::Values(
        MidiCase{"AutoPlaysOnTheSynth", host::SynthMode::Auto, "", true,
                 "the answers play on the built-in synth (soundfont ", "answers on the built-in synth"},
        MidiCase{"OnPlaysOnTheSynth", host::SynthMode::On, "", true, "into ", "answers on the built-in synth"},
        MidiCase{"OffIsTodaysMachineWithNoInterface", host::SynthMode::Off, "", false, "",
                 "silent: synth off (--synth=off)"},
        MidiCase{"OffWithAMidiSystemThatCannotBeHadKeepsASilentInterface", host::SynthMode::Off, "", true,
                 "the built-in synth is off (--synth=off)", "silent: synth off (--synth=off)", false, false, "winmm"},
        MidiCase{"AMissingSoundFontKeepsASilentInterfaceAndSaysWhy", host::SynthMode::Auto, "/nonexistent/font.sf2",
                 true,
                 "nothing plays the answers: the built-in synth cannot play: no soundfont file /nonexistent/font.sf2; "
                 "Clavimar goes on without sound",
                 "silent: no soundfont", true},
        MidiCase{"AFileThatIsNoSoundFontSaysSo", host::SynthMode::Auto, "TEXT", true, "not a soundfont: ",
                 "silent: not a soundfont", true},
        MidiCase{"NoAudioDeviceKeepsASilentInterfaceAndSaysWhy", host::SynthMode::Auto, "", true,
                 "nothing plays the answers: the built-in synth cannot play: no audio", "silent: no audio device", true,
                 true},
        MidiCase{"ASoundFileThatCannotBeMadeSaysSo", host::SynthMode::On, "", true,
                 "cannot write the sound to /nonexistent/sound.wav", "silent: sound file not writable", true, false,
                 "none", "/nonexistent/sound.wav"}),
    [](const testing::TestParamInfo<MidiCase>& info) { return info.param.Name; });

struct WordsCase {
  const char* Name;
  const char* MidiApi;
  std::vector<std::string> Words;
  std::string Said;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.Name; }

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
                  "(--synth=off); Clavimar goes on without sound; program words FOCUS, VGA2"},
        WordsCase{"AloneWithoutMidiOrSynth", "none", {"Focus", "fokus"}, "program words FOCUS"}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.Name); });

// A file that may grow no further than its header: the sound written into it is lost, as on a
// full disk, once the writer catches up with the time gone by.
TEST(HostMidiSound, GivenTheSynthsOutputLostDuringTheRunThenTheStateSaysSoAndOneNoticeTellsIt) {
  if (host::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  constexpr rlim_t RoomForLittleMoreThanTheHeader = 4096;
  fs::path wav = TestFile("full.wav");
  host::HostOptions options;
  options.MidiApi = "none";
  options.AudioOut = wav.string();
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small{RoomForLittleMoreThanTheHeader, before.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  {
    host::HostMidi midi(options);
    EXPECT_EQ(midi.SoundState(), "answers on the built-in synth");
    std::vector<std::string> notices;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (notices.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      midi.Poll();
      notices = midi.TakeNotices();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("the built-in synth stopped: cannot write the sound to " + wav.string()),
              std::string::npos)
        << notices[0];
    EXPECT_EQ(midi.SoundState(), "silent: sound file not written");
    EXPECT_TRUE(midi.SynthCannotPlay());
    EXPECT_TRUE(midi.Present());
    midi.Poll();
    EXPECT_TRUE(midi.TakeNotices().empty());
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  fs::remove(wav);
}

// The window and the terminal say HostMidi's notices on standard error.
TEST(HostMidiChannels, GivenNotesOnChannel2ThenOneNoticeTellsTheStudentOnceAndChannel1SaysNothing) {
  host::HostOptions options;
  options.MidiApi = "none";
  options.Synth = host::SynthMode::Off;
  host::HostMidi midi(options);
  pc::Machine machine({.MpuPresent = true});
  host::HostMidi::Attachment attachment = midi.Attach(machine, [] {});
  using Message = std::vector<uint8_t>;

  midi.Play(Message{0x90, 0x3C, 0x40});
  midi.Play(Message{0x80, 0x3C, 0x00});
  EXPECT_TRUE(midi.TakeNotices().empty());
  midi.Play(Message{0x91, 0x3C, 0x40});
  midi.Play(Message{0x81, 0x3C, 0x00});
  midi.Play(Message{0x91, 0x3E, 0x40});
  EXPECT_EQ(midi.TakeNotices(),
            std::vector<std::string>{"notes on channel 2 are not answers: set the keyboard to channel 1"});
  midi.Play(Message{0x91, 0x40, 0x40});
  EXPECT_TRUE(midi.TakeNotices().empty());
}

struct ListingCase {
  const char* Name;
  const char* Driver;
  const char* Inputs;
};

class ListingInputs : public testing::TestWithParam<ListingCase> {};

TEST_P(ListingInputs, GivenTheListingThenTheAudioInputsComeLastOneALineOrALineSaysThereAreNone) {
  const ListingCase& c = GetParam();
  AudioDriverSet driver(c.Driver);
  host::HostOptions options;
  options.MidiApi = "none";
  options.Synth = host::SynthMode::Off;
  EXPECT_EQ(host::ListMidi(options),
            std::string("MIDI system: none\noutput: synth (the built-in synth is off: --synth=off)\n") + c.Inputs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListingInputs,
    testing::Values(ListingCase{"SdlsDummyDevice", "dummy", "Audio inputs (--audio-in=NAME):\n  System audio capture device\n"},
                    ListingCase{"NoAudioAtAll", "no-such-driver",
                                "Audio inputs: none (plug in a microphone, or answer from a recording: --audio-in=FILE.wav)\n"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return info.param.Name; });

}  // namespace
