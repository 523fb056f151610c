// The desktop's listening: piano notes heard by a microphone or in a recording become the messages
// of a keyboard on channel 1, moved by --transpose, into the interface and not the synth.
#include "host/sound/host_listening.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/listen/corpus/recording.h"
#include "host/midi/host_midi.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;
using Message = std::vector<uint8_t>;

// Plays rendered piano notes into host::HostListening and host::HostMidi, then compares the MIDI
// bytes, the row text and the notices that come out. The microphone tests pass in an opener that
// makes a TestCapture. Its Play calls the listening's sink on the test's own thread, so those
// tests check results without waiting. The recording tests write a WAV file and poll for the bytes
// against a deadline, because the notes arrive while the recording plays. Notes are expected only
// from sound that comes after Start.
constexpr int Rate = corpus::Rate;
// A microphone's driver hands over a few milliseconds at a time.
constexpr std::size_t CaptureBlock = 441;

// Middle C, then the E above it, each struck and let go.
const std::vector<corpus::Played> TwoNotes = {{60, 0.2, 0.6}, {64, 0.9, 1.3}};

std::vector<float> Render(const std::vector<corpus::Played>& notes) {
  return corpus::RenderNotes(corpus::Instrument{}, notes, corpus::RecordingSeconds(notes));
}

// A capture device that the test plays into, on the test's own thread.
class TestCapture : public host::AudioCapture {
 public:
  explicit TestCapture(Sink sink) : Hand(std::move(sink)) {}
  int SampleRate() const override { return Rate; }
  std::string Name() const override { return "Test Mic"; }
  bool Lost() const override { return Gone; }

  // Hands the samples over in capture-sized pieces, the last one shorter: 1000 samples go as 441,
  // 441 and 118. An empty vector calls the sink not at all.
  void Play(const std::vector<float>& samples) {
    for (std::size_t at = 0; at < samples.size(); at += CaptureBlock)
      Hand(std::span(samples).subspan(at, std::min(CaptureBlock, samples.size() - at)));
  }

  Sink Hand;
  // Set by the test. It only changes what Lost() answers; Play still hands samples over.
  bool Gone = false;
};

// Opens a TestCapture and keeps a pointer to it for the test.
struct TestMicrophone {
  // Does not own the capture, which goes to the caller of the opener. It stays null until the
  // opener has run, and must not be used once the capture's owner is gone.
  TestCapture* Opened = nullptr;
  // The returned function holds a pointer to this object, so the tests declare the microphone
  // before the listening and it is destroyed after it.
  host::HostListening::OpenCapture Opener() {
    return [this](const std::string&, host::AudioCapture::Sink sink, std::string&) {
      auto capture = std::make_unique<TestCapture>(std::move(sink));
      // Taken before the move on the next line, which leaves `capture` null.
      Opened = capture.get();
      return std::unique_ptr<host::AudioCapture>(std::move(capture));
    };
  }
};

host::HostOptions Listening(const std::string& audioIn, int transpose = 0) {
  host::HostOptions options;
  options.AudioIn = audioIn;
  options.Transpose = transpose;
  return options;
}

// The process id keeps test programs running at the same time off each other's files. The ending
// of `name` matters, as it decides whether the path counts as a recording.
fs::path TestFile(const std::string& name) {
  return fs::temp_directory_path() / ("clavimar-listening-" + std::to_string(::getpid()) + "-" + name);
}

struct TransposeCase {
  const char* Name;
  int Transpose;
  Message Heard;  // the whole stream of messages
  const char* Row;
};

// The plain TESTs below share this name but take no parameter; gtest lists the parameterized ones
// under the prefix Transpositions/.
class HeardByMicrophone : public testing::TestWithParam<TransposeCase> {};

TEST_P(HeardByMicrophone, GivenTwoPianoNotesThenTheInterfaceGetsAKeyboardsMessagesMovedByTheTransposition) {
  TestMicrophone microphone;
  host::HostListening listening(Listening("auto", GetParam().Transpose), microphone.Opener());
  // An assertion that stops the test, since the pointer is followed below.
  ASSERT_NE(microphone.Opened, nullptr);
  EXPECT_EQ(listening.Describe(), "listening on the default microphone");
  Message heard;
  int wakes = 0;
  // Joins the messages into one run of bytes. It runs inside Play on this thread, so `heard` and
  // `wakes` need no lock.
  listening.Start([&](std::span<const uint8_t> message) { heard.insert(heard.end(), message.begin(), message.end()); },
                  [&] { ++wakes; });

  microphone.Opened->Play(Render(TwoNotes));

  EXPECT_EQ(heard, GetParam().Heard);
  EXPECT_EQ(listening.RowText(), GetParam().Row);
  EXPECT_GT(wakes, 0) << "the row changed without waking the program";
}

// The offset must show in the bytes and in the row alike: 60 and 64 moved by 2 give 62 and 66,
// which is F#4, and moved by -12 give 48 and 52, which is E3. The row still names the last note
// after its note-off.
INSTANTIATE_TEST_SUITE_P(
    Transpositions, HeardByMicrophone,
    testing::Values(TransposeCase{"AsWritten", 0, {0x90, 60, 64, 0x80, 60, 0, 0x90, 64, 64, 0x80, 64, 0},
                                  "listening: E4"},
                    TransposeCase{"ClarinetATone", 2, {0x90, 62, 64, 0x80, 62, 0, 0x90, 66, 64, 0x80, 66, 0},
                                  "listening: F#4"},
                    TransposeCase{"GuitarAnOctave", -12, {0x90, 48, 64, 0x80, 48, 0, 0x90, 52, 64, 0x80, 52, 0},
                                  "listening: E3"}),
    [](const testing::TestParamInfo<TransposeCase>& info) { return info.param.Name; });

TEST(HeardByMicrophone, GivenSoundBeforeTheStartThenNothingIsHeard) {
  TestMicrophone microphone;
  host::HostListening listening(Listening("auto"), microphone.Opener());
  microphone.Opened->Play(Render(TwoNotes));
  Message heard;
  listening.Start([&](std::span<const uint8_t> message) { heard.insert(heard.end(), message.begin(), message.end()); },
                  [] {});
  // A second of silence after the start gives a note kept from before it the chance to come out
  // late.
  microphone.Opened->Play(std::vector<float>(Rate, 0.0F));
  EXPECT_EQ(heard, Message{});
}

TEST(HeardByMicrophone, GivenTheDeviceGoneDuringANoteThenTheNoteEndsTheRowSaysNoMicrophoneAndOneLineTellsIt) {
  TestMicrophone microphone;
  host::HostListening listening(Listening("USB"), microphone.Opener());
  // The line names the device by the capture's own Name(), not by the "USB" that was asked for.
  EXPECT_EQ(listening.Describe(), "listening on Test Mic");
  Message heard;
  listening.Start([&](std::span<const uint8_t> message) { heard.insert(heard.end(), message.begin(), message.end()); },
                  [] {});
  // Struck and held: the recording ends while it still rings.
  std::vector<float> held = Render({{60, 0.2, 5.0}});
  // Cuts the sound to one second, so the release at 5.0 is never played and 0.8 seconds of the
  // note are heard.
  held.resize(Rate);
  microphone.Opened->Play(held);
  // Only the note-on may be there yet; otherwise the note-off checked below would not prove that
  // the loss caused it.
  ASSERT_EQ(heard, (Message{0x90, 60, 64}));

  microphone.Opened->Gone = true;

  // The first call after the device goes. No samples follow the loss, so keep this ahead of the
  // check for the note-off.
  EXPECT_EQ(listening.RowText(), "no microphone");
  EXPECT_EQ(heard, (Message{0x90, 60, 64, 0x80, 60, 0}));
  EXPECT_EQ(listening.TakeNotices(),
            std::vector<std::string>{"no microphone: Test Mic went; the practice goes on with the other inputs"});
  // Taking the notices empties them, so the loss is told once.
  EXPECT_TRUE(listening.TakeNotices().empty());
}

TEST(HeardByMicrophone, GivenASignalThatClipsThenOneLineTellsIt) {
  TestMicrophone microphone;
  host::HostListening listening(Listening("auto"), microphone.Opener());
  listening.Start([](std::span<const uint8_t>) {}, [] {});
  std::vector<float> square(Rate / 10);
  // Samples 0 to 49 are -1, 50 to 99 are 1, and so on: every sample is at full scale, which is
  // what must raise the notice.
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 1.0F : -1.0F;

  microphone.Opened->Play(square);

  EXPECT_EQ(listening.TakeNotices(), std::vector<std::string>{"the microphone clips: turn its level down"});
  EXPECT_TRUE(listening.TakeNotices().empty());
}

// The program may end while a recording still plays and a note it holds still sounds.
TEST(HeardInARecording, GivenTheListeningStoppedDuringAHeldNoteThenThatNoteEndsAndNothingComesAfter) {
  fs::path take = TestFile("held.wav");
  // The release lies 20 seconds in, so the note is still held when the test stops the listening.
  corpus::WriteWav(take, Render({{60, 0.1, 20.0}}));
  host::HostListening listening(Listening(take.string()));
  ASSERT_FALSE(listening.Failed()) << listening.Describe();
  EXPECT_EQ(listening.Describe(), "listening to " + take.filename().string());
  // The messages come while this thread sleeps and polls, so both sides take the lock around
  // `heard`.
  std::mutex lock;
  Message heard;
  listening.Start(
      [&](std::span<const uint8_t> message) {
        std::lock_guard guard(lock);
        heard.insert(heard.end(), message.begin(), message.end());
      },
      [] {});
  // Bounds the wait, so a note that never comes fails the test and does not hang it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto sofar = [&] {
    std::lock_guard guard(lock);
    return heard;
  };
  while (sofar().empty() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(sofar(), (Message{0x90, 60, 64}));

  listening.Stop();
  // Copied at once, with no wait: the note-off must have been delivered by the time Stop returns.
  const Message stopped = sofar();
  // Leaves time for a late message to show itself; most of the recording is still unplayed here.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  EXPECT_EQ(stopped, (Message{0x90, 60, 64, 0x80, 60, 0}));
  EXPECT_EQ(sofar(), stopped);
  fs::remove(take);
}

struct RefusedCase {
  const char* Name;
  const char* AudioIn;  // "TEXT.wav": a file of text by that name
  const char* Said;     // the start of the one line
};

class ListeningRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ListeningRefused, GivenAnInputThatCannotBeHadThenOneLineSaysWhyAndTheRowSaysNoMicrophone) {
  fs::path text = TestFile("notes.WAV");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // listening opens the file.
  std::ofstream(text) << "C D E\n";
  std::string audioIn = GetParam().AudioIn == std::string("TEXT.wav") ? text.string() : GetParam().AudioIn;
  // This opener fails every time with its own text. The two file cases expect another line, so
  // they also show that a bad recording does not fall back to a microphone.
  host::HostListening listening(Listening(audioIn),
                                [](const std::string&, host::AudioCapture::Sink, std::string& error) {
                                  error = "no microphone: none here";
                                  return nullptr;
                                });
  // Starting after a refusal is allowed and must bring no messages.
  listening.Start([](std::span<const uint8_t>) { ADD_FAILURE() << "a note was heard"; }, [] {});

  EXPECT_TRUE(listening.Wanted());
  EXPECT_TRUE(listening.Failed());
  // rfind from position 0 finds the text only at the very start, so this checks a prefix and
  // leaves the path after it open.
  EXPECT_EQ(listening.Describe().rfind(GetParam().Said, 0), 0u) << listening.Describe();
  EXPECT_EQ(listening.RowText(), "no microphone");
  // The reason is already in Describe(), so it must not come a second time as a notice.
  EXPECT_TRUE(listening.TakeNotices().empty());
  fs::remove(text);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ListeningRefused,
    testing::Values(RefusedCase{"AMissingRecording", "/nonexistent/take.wav", "no such recording: "},
                    RefusedCase{"TextNamedAsAWav", "TEXT.wav", "not a WAV recording: "},
                    RefusedCase{"NoMicrophone", "auto", "no microphone: none here"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.Name; });

TEST(ListeningOff, GivenAudioInOffThenNothingListensAndNothingIsSaid) {
  bool opened = false;
  host::HostListening listening(Listening("off"), [&](const std::string&, host::AudioCapture::Sink, std::string&) {
    opened = true;
    return nullptr;
  });
  EXPECT_FALSE(opened);
  // Off is neither wanted nor failed, unlike a refused input, which is both.
  EXPECT_FALSE(listening.Wanted());
  EXPECT_FALSE(listening.Failed());
  EXPECT_EQ(listening.Describe(), "");
  EXPECT_EQ(listening.RowText(), "");
}

struct NameCase {
  const char* AudioIn;
  bool Recording;
};

class AudioInNames : public testing::TestWithParam<NameCase> {};

TEST_P(AudioInNames, GivenANameThenItIsARecordingWhenItEndsInDotWavInAnyCase) {
  EXPECT_EQ(host::NamesRecording(GetParam().AudioIn), GetParam().Recording) << GetParam().AudioIn;
}

INSTANTIATE_TEST_SUITE_P(Table, AudioInNames,
                         testing::Values(NameCase{"take.wav", true}, NameCase{"TAKE.WAV", true},
                                         NameCase{"dir/Take.Wav", true}, NameCase{".wav", true},
                                         NameCase{"auto", false}, NameCase{"wav", false},
                                         NameCase{"USB wav mic", false}, NameCase{"take.wave", false}));

// The interface's bytes, as the program reads them.
Message ReadInterface() {
  // The status port's top bit is set while no byte waits. The loop drains what is there and
  // returns an empty message when there is nothing.
  constexpr uint16_t DataPort = 0x330, StatusPort = 0x331;
  constexpr uint8_t NoByte = 0x80;
  Message bytes;
  while (!(pc::PortIn(StatusPort) & NoByte)) bytes.push_back(pc::PortIn(DataPort));
  return bytes;
}

float LoudestSample(const fs::path& wav) {
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  // -1 cannot be mistaken for silence, so an unreadable file fails the comparison with 0.
  if (!file) return -1;
  std::vector<float> samples(4096);
  float loudest = 0;
  // sf_read_float counts single samples, not frames, and returns 0 at the end, which ends the
  // loop.
  while (sf_count_t got = sf_read_float(file, samples.data(), static_cast<sf_count_t>(samples.size())))
    for (sf_count_t i = 0; i < got; ++i) loudest = std::max(loudest, std::fabs(samples[static_cast<size_t>(i)]));
  sf_close(file);
  return loudest;
}

// A recording plays at its own pace, as a microphone would hear it, into the interface that the
// window and the terminal give the program; the built-in synth, which plays what the program
// sends, sounds none of it.
TEST(HostMidiListening, GivenARecordingThenItsNotesReachTheInterfaceAndTheSynthSoundsNone) {
  fs::path take = TestFile("two-notes.wav"), sound = TestFile("synth.wav");
  corpus::WriteWav(take, Render(TwoNotes));
  host::HostOptions options = Listening(take.string());
  options.MidiApi = "none";
  options.Synth = host::SynthMode::On;
  options.AudioOut = sound.string();
  {
    // The inner block destroys `midi` before the synth's WAV file is opened and measured below.
    host::HostMidi midi(options);
    EXPECT_NE(midi.Message().find("listening to " + take.filename().string()), std::string::npos) << midi.Message();
    EXPECT_FALSE(midi.ListeningFailed());
    pc::Machine machine({.MpuPresent = true});
    pc::MachineScope scope(machine);
    std::atomic<int> wakes{0};
    // Declared after the machine and its scope, so it is destroyed before them.
    host::HostMidi::Attachment attachment = midi.Attach(machine, [&] { ++wakes; });
    const Message expected = {0x90, 60, 64, 0x80, 60, 0, 0x90, 64, 64, 0x80, 64, 0};
    Message bytes;
    // The recording and the silence after it take a few seconds; the bound is for a stuck run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Bytes arrive a few at a time over the length of the recording, so each round adds what has
    // come since the last.
    while (bytes.size() < expected.size() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Message more = ReadInterface();
      bytes.insert(bytes.end(), more.begin(), more.end());
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_GT(wakes.load(), 0);
    EXPECT_EQ(midi.ListeningState(), "listening: E4");
    // Polled first, so that a notice raised by polling would be caught by the next check.
    midi.Poll();
    EXPECT_TRUE(midi.TakeNotices().empty());
  }
  ASSERT_TRUE(fs::exists(sound));
  EXPECT_EQ(LoudestSample(sound), 0.0F) << "the synth sounded the notes heard";
  fs::remove(take);
  fs::remove(sound);
}

// Nothing else to play into: listening alone gives the PC its interface, a silent one.
TEST(HostMidiListening, GivenNoMidiAndNoSynthThenListeningStillHasAnInterfaceAndTheLineSaysWhyItDoesNot) {
  host::HostOptions options = Listening("/nonexistent/take.wav");
  options.MidiApi = "none";
  options.Synth = host::SynthMode::Off;
  host::HostMidi midi(options);
  // The interface is there although MIDI and the synth are off and the recording is missing:
  // asking to listen is enough.
  EXPECT_TRUE(midi.Present());
  EXPECT_TRUE(midi.ListeningFailed());
  EXPECT_NE(midi.Message().find("MIDI is off (--midi=none); no such recording: /nonexistent/take.wav; "),
            std::string::npos)
      << midi.Message();
  EXPECT_EQ(midi.ListeningState(), "no microphone");
}

}  // namespace
