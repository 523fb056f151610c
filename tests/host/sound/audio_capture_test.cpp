// The microphone: SDL's capture through its disk driver (a file of samples for a microphone) and
// its dummy driver, and a JACK port (run against a server of its own, with a test client playing
// a tone, by tests/host/midi/jack_midi_test.sh).
#include "host/sound/audio_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef CLAVIMAR_HAVE_JACK
#include <jack/jack.h>
#endif

#include "host/midi/midi_jack_test_support.h"
#include "host/sound/audio_out.h"

namespace {

using namespace std::chrono_literals;

// A limit, not a delay: the waits poll and end as soon as what they wait for has come, so it is a
// failing run that takes this long.
constexpr auto LongestWait = 10s;

struct MixCase {
  const char* Name;
  std::vector<float> Interleaved;
  int Channels;
  std::vector<float> Mono;
};

class MixDown : public testing::TestWithParam<MixCase> {};

TEST_P(MixDown, GivenFramesOfSomeChannelsThenEachFrameIsTheirMean) {
  const MixCase& c = GetParam();
  // Longer than any expected result, so a mix that wrote over the front without also setting the
  // size would leave nines behind and fail.
  std::vector<float> mono = {9, 9, 9, 9, 9, 9};  // what a buffer held before
  host::MixToMono(c.Interleaved, c.Channels, mono);
  EXPECT_EQ(mono, c.Mono);
}

// Stereo gives (1 + 0) / 2 = 0.5, then 0, then (-1 - 0.5) / 2 = -0.75. Three samples in two
// channels make one whole frame, and the odd one is dropped. The values are exact in binary, so
// the floats can be compared for equality.
INSTANTIATE_TEST_SUITE_P(
    Table, MixDown,
    testing::Values(MixCase{"OneChannelAsItIs", {0.5f, -0.25f, 1}, 1, {0.5f, -0.25f, 1}},
                    MixCase{"StereoLeftAndRightAveraged", {1, 0, 0.5f, -0.5f, -1, -0.5f}, 2, {0.5f, 0, -0.75f}},
                    MixCase{"ASignalInOneChannelOfFourIsAQuarter", {1, 0, 0, 0, 0, 0, 0, 0.5f}, 4, {0.25f, 0.125f}},
                    MixCase{"AFrameCutShortIsLeftOut", {1, 1, 0.5f}, 2, {1}}),
    [](const testing::TestParamInfo<MixCase>& info) { return info.param.Name; });

// Sets an environment variable for a test's length, or unsets it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : Name(name) {
    // The value is copied before the variable changes, since the pointer from getenv may not
    // outlast setenv or unsetenv.
    if (const char* old = std::getenv(name)) Old = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Puts back what the constructor found, so two of these on one variable must end in the reverse
  // of the order they began in.
  ~ScopedVariable() {
    if (Old) setenv(Name, Old->c_str(), 1);
    else unsetenv(Name);
  }

 private:
  // Not a copy: the name must outlive this object, as the string literals passed here do.
  const char* Name;
  // Empty if the variable was not set, which the destructor restores by unsetting it.
  std::optional<std::string> Old;
};

// What a capture's thread handed over.
class Heard {
 public:
  // The sink holds a pointer to this object, so a Heard must outlive the capture it is given to.
  // The tests declare it first, so that the capture is destroyed before it.
  host::AudioCapture::Sink Sink() {
    return [this](std::span<const float> samples) {
      std::lock_guard guard(Lock);
      Samples.insert(Samples.end(), samples.begin(), samples.end());
    };
  }
  // The samples once `count` have come, or those that came within the wait.
  std::vector<float> First(size_t count) {
    // The steady clock keeps the wait right if the system's time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + LongestWait;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        // The lock is held in a scope of its own so that it is free during the sleep; otherwise
        // the sink could hardly add the samples being waited for.
        std::lock_guard guard(Lock);
        if (Samples.size() >= count) return {Samples.begin(), Samples.begin() + static_cast<std::ptrdiff_t>(count)};
      }
      std::this_thread::sleep_for(5ms);
    }
    // Too few came in time. The short list is returned as it is, so the caller's comparison fails
    // and shows what did arrive.
    std::lock_guard guard(Lock);
    return Samples;
  }
  size_t Count() {
    std::lock_guard guard(Lock);
    return Samples.size();
  }

 private:
  // Guards Samples, which the capture's thread adds to while the test's thread reads.
  std::mutex Lock;
  std::vector<float> Samples;
};

// The process number keeps test processes running at once out of each other's files. A folder that
// is already there is no error.
std::filesystem::path TestFolder() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("clavimar-capture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// SDL's disk driver reads the microphone's samples from a file, in the format the capture asked
// for: 32-bit floats, one channel.
class DiskMicrophone : public testing::Test {
 protected:
  // Makes the folder and the path but no file; a test calls Record to write one and UseFile to
  // point SDL at it.
  void SetUp() override {
    Folder = TestFolder();
    Input = Folder / "microphone.raw";
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // Writes bare samples without a header, replacing any earlier file. An empty list still leaves a
  // file that can be opened.
  void Record(const std::vector<float>& samples) {
    std::ofstream file(Input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  }

  std::filesystem::path Folder, Input;
  // Set when the fixture is built, before SetUp and the test's body, so SDL finds it when a
  // capture first asks for a driver.
  ScopedVariable Driver{"SDL_AUDIODRIVER", "disk"};
  // Optional because the path is not known until SetUp has run. It is filled by UseFile, or by a
  // test that wants another path.
  std::optional<ScopedVariable> File;
  void UseFile() { File.emplace("SDL_DISKAUDIOFILEIN", Input.string()); }
};

TEST_F(DiskMicrophone, GivenTheDefaultInputThenItsSamplesReachTheSinkInOrderAtTheListenersRate) {
  // The 17 samples over three periods check that a last, partly filled period gets through too.
  std::vector<float> recorded(3 * host::CaptureFrames + 17);
  // A ramp from -1 to 0.99 in steps of 0.01, starting again after 200 samples: index 100 gives 0.
  // Periods swapped or samples lost within it would show as a break.
  for (size_t i = 0; i < recorded.size(); ++i) recorded[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
  Record(recorded);
  UseFile();
  Heard heard;
  std::string error;
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture("auto", heard.Sink(), error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(capture->SampleRate(), 48000);
  EXPECT_FALSE(capture->Name().empty());
  // First cuts the list to the length recorded, so whatever comes after the file's end plays no
  // part.
  EXPECT_EQ(heard.First(recorded.size()), recorded);
  EXPECT_FALSE(capture->Lost());
  std::printf("SDL's capture: %d frames a period, %.1f ms at %d Hz\n", host::CaptureFrames,
              1000.0 * host::CaptureFrames / capture->SampleRate(), capture->SampleRate());
}

TEST_F(DiskMicrophone, GivenPartOfAListedNameInAnotherCaseThenThatDeviceOpens) {
  Record(std::vector<float>(host::CaptureFrames, 0.5f));
  UseFile();
  std::vector<std::string> names = host::CaptureDeviceNames();
  ASSERT_EQ(names.size(), 1u);
  // The second half of the name in capitals checks both that a part is enough and that case is
  // ignored. The lambda takes an unsigned char because toupper is undefined for negative values.
  std::string part = names[0].substr(names[0].size() / 2);
  std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::toupper(c); });
  Heard heard;
  std::string error;
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture(part, heard.Sink(), error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(capture->Name(), names[0]);
  EXPECT_EQ(heard.First(host::CaptureFrames), std::vector<float>(host::CaptureFrames, 0.5f));
}

TEST_F(DiskMicrophone, GivenANameThatMatchesNoneThenTheLineListsWhatThereIs) {
  UseFile();
  Record({});
  std::vector<std::string> names = host::CaptureDeviceNames();
  ASSERT_EQ(names.size(), 1u);
  std::string error;
  // The temporary Heard lasts until the whole expression ends, which is enough because no capture
  // should come back to use its sink later.
  EXPECT_FALSE(host::OpenAudioCapture("Yamaha", Heard().Sink(), error));
  EXPECT_EQ(error, "no microphone named \"Yamaha\" (there are: " + names[0] + ")");
}

TEST_F(DiskMicrophone, GivenADeviceThatCannotBeOpenedThenOneLineSaysSo) {
  std::string error;
  // The folder "none" is never made, so the driver itself starts but its file can't be opened.
  File.emplace("SDL_DISKAUDIOFILEIN", (Folder / "none" / "microphone.raw").string());
  EXPECT_FALSE(host::OpenAudioCapture("auto", Heard().Sink(), error));
  EXPECT_TRUE(error.starts_with("the microphone would not open (")) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// The dummy driver delivers zeros at the pace of a real device, so a full period of them shows
// that the capture runs without any hardware.
TEST(DummyMicrophone, GivenSdlsDummyDriverThenSilenceComesAndTheDeviceStays) {
  ScopedVariable driver("SDL_AUDIODRIVER", "dummy");
  Heard heard;
  std::string error;
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture("auto", heard.Sink(), error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(heard.First(host::CaptureFrames), std::vector<float>(host::CaptureFrames, 0.0f));
  EXPECT_FALSE(capture->Lost());
}

TEST(DummyMicrophone, GivenTheMicrophoneOnOneDriverThenTheSynthsOutputTriedOnOthersLeavesItOpen) {
  std::optional<ScopedVariable> driver(std::in_place, "SDL_AUDIODRIVER", "dummy");
  Heard heard;
  std::string error;
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture("auto", heard.Sink(), error);
  ASSERT_TRUE(capture) << error;
  // emplace first destroys the old object, which restores the variable, and then unsets it. SDL is
  // now free to try its real drivers while the open capture stays on the dummy one.
  driver.emplace("SDL_AUDIODRIVER", std::nullopt);
  // SDL's real drivers, then JACK: none of them may take SDL's audio away from the microphone.
  std::unique_ptr<host::AudioOut> out = host::OpenAudioDevice(error);
  EXPECT_FALSE(capture->Lost());
  // Lost alone would not show a capture that had gone quiet, so more samples than were there
  // before must still come in.
  size_t before = heard.Count();
  EXPECT_GT(heard.First(before + host::CaptureFrames).size(), before);
}

TEST(DummyMicrophone, GivenTheSynthsOutputOnOneDriverThenTheMicrophoneTriedOnOthersLeavesItOpen) {
  std::optional<ScopedVariable> driver(std::in_place, "SDL_AUDIODRIVER", "dummy");
  std::string error;
  std::unique_ptr<host::AudioOut> out = host::OpenAudioDevice(error);
  ASSERT_TRUE(out) << error;
  driver.emplace("SDL_AUDIODRIVER", std::nullopt);
  Heard heard;
  // Whether a microphone opens depends on the machine, so the result is not checked. What counts
  // is that the attempt leaves the output running.
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture("auto", heard.Sink(), error);
  EXPECT_EQ(out->Lost(), std::nullopt);
}

TEST(NoMicrophone, GivenAnAudioDriverThatDoesNotStartThenOneLineSaysSo) {
  ScopedVariable driver("SDL_AUDIODRIVER", "no-such-driver");
  // The default and a named device must both fail with a message. Its wording is left open, unlike
  // in the tests where the driver starts.
  for (const char* which : {"auto", "Yamaha"}) {
    std::string error;
    EXPECT_FALSE(host::OpenAudioCapture(which, Heard().Sink(), error)) << which;
    EXPECT_FALSE(error.empty()) << which;
    EXPECT_EQ(error.find('\n'), std::string::npos) << which;
  }
  EXPECT_EQ(host::CaptureDeviceNames(), std::vector<std::string>{});
}

#ifdef CLAVIMAR_HAVE_JACK
// A JACK client of the test's playing a slow ramp on its one port once told to; it notes the JACK
// frame at which its first period of sound began, so that the capture's delay can be told.
class ToneClient {
 public:
  static constexpr int Steps = 100;
  static constexpr const char* ClientName = "Test Tone";

  // JackNoStartServer makes opening fail when no server runs, rather than launch one. The callback
  // is set before activation, as JACK requires, and a failure at any step leaves Client null,
  // which Open reports.
  ToneClient() {
    jack_status_t status{};
    Client = jack_client_open(ClientName, JackNoStartServer, &status);
    if (!Client) return;
    Port = jack_port_register(Client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(Client, &ToneClient::Process, this);
    if (!Port || jack_activate(Client) != 0) Close();
  }
  ~ToneClient() { Close(); }
  // Can be called twice: a test closes the client early to take its port away, and the destructor
  // calls this again.
  void Close() {
    if (Client) jack_client_close(Client);
    Client = nullptr;
  }
  bool Open() const { return Client != nullptr; }
  std::string PortName() const { return std::string(ClientName) + ":tone"; }
  // Depends on the index alone, so FollowsTheRamp can work out the same values. Index 0 gives
  // -0.5, 50 gives 0 and 99 gives 0.49.
  static float Sample(int64_t index) { return static_cast<float>(index % Steps) / Steps - 0.5f; }
  // The ports connected to `port`, as the server says.
  std::vector<std::string> ConnectionsOf(const char* port) const {
    std::vector<std::string> names;
    // JACK returns null when nothing is connected, and otherwise an array ended by a null pointer,
    // which the caller must free with jack_free.
    if (const char** connections = jack_port_get_all_connections(Client, jack_port_by_name(Client, port))) {
      for (const char** name = connections; *name; ++name) names.emplace_back(*name);
      jack_free(connections);
    }
    return names;
  }
  jack_nframes_t Now() const { return jack_frame_time(Client); }
  jack_nframes_t Period() const { return jack_get_buffer_size(Client); }
  std::atomic<bool> Sounding{false};
  std::atomic<jack_nframes_t> FirstWritten{0};  // the start of the first period that sounded

 private:
  // Runs on JACK's own thread once a period, so it must not block; it shares its state with the
  // test through atomics. The buffer is fetched anew each time because JACK may move it between
  // periods.
  static int Process(jack_nframes_t frames, void* self) {
    auto& tone = *static_cast<ToneClient*>(self);
    auto* out = static_cast<float*>(jack_port_get_buffer(tone.Port, frames));
    if (!tone.Sounding.load()) {
      // Silence has to be written out, as an output buffer may hold anything when the period
      // begins.
      std::fill_n(out, frames, 0.0f);
      return 0;
    }
    for (jack_nframes_t i = 0; i < frames; ++i) out[i] = Sample(tone.Written++);
    jack_nframes_t none = 0;
    // Succeeds while FirstWritten is still 0, so later periods leave the first one's start in
    // place. On failure the value found goes into the local variable, which is not used again.
    tone.FirstWritten.compare_exchange_strong(none, jack_last_frame_time(tone.Client));
    return 0;
  }

  jack_client_t* Client = nullptr;
  jack_port_t* Port = nullptr;
  int64_t Written = 0;  // on JACK's thread
};

// The samples the capture hears from the tone are the ramp, period after period.
bool FollowsTheRamp(const std::vector<float>& samples) {
  // The capture may have heard silence before the tone began. The ramp starts at -0.5, so its
  // first sample ends that silence; later zeros, at index 50 of each round, are not searched for.
  auto start = std::find_if(samples.begin(), samples.end(), [](float sample) { return sample != 0.0f; });
  // Asks for two whole rounds of the ramp. It also turns away a recording that is all silence,
  // where the distance is 0.
  if (samples.end() - start < ToneClient::Steps * 2) return false;
  // Finds the place in the ramp from the first value: -0.5 gives 0 and 0.25 gives 75. Rounding
  // absorbs the float's small error, and from there on the samples must match exactly.
  int64_t index = std::lround((*start + 0.5f) * ToneClient::Steps);
  for (auto sample = start; sample != samples.end(); ++sample, ++index)
    if (*sample != ToneClient::Sample(index)) return false;
  return true;
}

class CaptureThroughJack : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns before Playing is filled, and the test's body does not run, so Tone is not
    // called on an empty optional.
    if (!std::getenv(midi_jack_test::JackTestVariable)) GTEST_SKIP() << "needs a JACK server; tests/host/midi/jack_midi_test.sh runs it";
    Playing.emplace();
    ASSERT_TRUE(Playing->Open()) << "the test's tone client could not join the server";
  }
  ScopedVariable Driver{"SDL_AUDIODRIVER", "jack"};
  std::optional<ToneClient> Playing;
  ToneClient& Tone() { return *Playing; }
};

TEST_F(CaptureThroughJack, GivenATonesPortByNameThenItsSamplesReachTheSinkUntilItGoes) {
  Heard heard;
  std::atomic<jack_nframes_t> arrived{0};
  // Wraps the plain sink to note the JACK frame at which sound first arrived. It runs on the
  // capture's thread, and 0 means that nothing has been heard yet.
  auto sink = [&, inner = heard.Sink()](std::span<const float> samples) {
    if (!arrived.load() && std::any_of(samples.begin(), samples.end(), [](float sample) { return sample != 0.0f; }))
      arrived.store(Tone().Now());
    inner(samples);
  };
  std::string error;
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture("test TONE", sink, error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(capture->Name(), Tone().PortName() + " (through JACK)");
  std::string ours = std::string(host::JackCaptureClient) + ":" + host::JackCapturePort;
  EXPECT_EQ(Tone().ConnectionsOf(ours.c_str()), std::vector<std::string>{Tone().PortName()});
  EXPECT_FALSE(capture->Lost());
  // The tone starts after the ports are known to be connected, so the capture can hear the ramp
  // from its first sample.
  Tone().Sounding.store(true);
  // A quarter of a second, 12000 samples at 48000 Hz, leaves ample room for leading silence and
  // the two rounds FollowsTheRamp needs.
  std::vector<float> samples = heard.First(static_cast<size_t>(capture->SampleRate()) / 4);
  EXPECT_TRUE(FollowsTheRamp(samples));
  std::printf("JACK's capture: the tone reached the sink %u frames after the period it was written in began; "
              "a period is %u frames, %.1f ms\n",
              arrived.load() - Tone().FirstWritten.load(), Tone().Period(),
              1000.0 * Tone().Period() / capture->SampleRate());

  // Closing the client removes its port from the server. The capture learns of that on its own
  // time, hence the polling.
  Tone().Close();
  auto deadline = std::chrono::steady_clock::now() + LongestWait;
  while (!capture->Lost() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(capture->Lost());
  capture.reset();
}

TEST_F(CaptureThroughJack, GivenAutoThenThePortTakesTheSoundCardsFirstCaptureAndTheListingHasTheSources) {
  std::vector<std::string> names = host::CaptureDeviceNames();
  // The tone's port and at least one of the sound card's must be listed, so the server has to have
  // a capture port.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "system:capture_1");
  EXPECT_NE(std::find(names.begin(), names.end(), Tone().PortName()), names.end());
  // The program's own ports must stay out of the list, or it could be offered itself as a
  // microphone.
  for (const std::string& name : names) EXPECT_FALSE(name.starts_with("Clavimar")) << name;

  for (const char* which : {"auto", "JACK"}) {
    Heard heard;
    std::string error;
    std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture(which, heard.Sink(), error);
    ASSERT_TRUE(capture) << which << ": " << error;
    EXPECT_EQ(capture->Name(), "system:capture_1 (through JACK)");
    std::string ours = std::string(host::JackCaptureClient) + ":" + host::JackCapturePort;
    EXPECT_EQ(Tone().ConnectionsOf(ours.c_str()), std::vector<std::string>{"system:capture_1"});
    // What the sound card hears is unknown, so the number of samples is checked and not their
    // values.
    EXPECT_EQ(heard.First(64).size(), 64u);
  }

  std::string error;
  EXPECT_FALSE(host::OpenAudioCapture("Yamaha", Heard().Sink(), error));
  EXPECT_TRUE(error.starts_with("no microphone named \"Yamaha\" (there are: system:capture_1, ")) << error;
}

// Run by the script against a server of its own, without capture ports, that it stops once the
// file the variable names is there.
constexpr const char* StopReadyVariable = "CLAVIMAR_JACK_CAPTURE_READY";

TEST(CaptureJackServerStops, GivenNoSoundCardThenThePortWaitsForASourceAndIsLostWhenTheServerStops) {
  const char* ready = std::getenv(StopReadyVariable);
  if (!ready) GTEST_SKIP() << "needs a JACK server that stops; tests/host/midi/jack_midi_test.sh runs it";
  Heard heard;
  std::string error;
  std::unique_ptr<host::AudioCapture> capture = host::OpenAudioCapture("auto", heard.Sink(), error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(capture->Name(), std::string(host::JackCaptureClient) + ":" + host::JackCapturePort +
                                 " (through JACK; connect a source to it)");
  EXPECT_FALSE(capture->Lost());
  // Creating the file tells the script to stop the server, so it must come after the checks that
  // need the server running. The temporary stream closes at the end of the statement.
  std::ofstream(ready).put('\n');
  // Twice the usual wait, since the script must first notice the file and stop the server before
  // the capture can be lost.
  auto deadline = std::chrono::steady_clock::now() + 2 * LongestWait;
  while (!capture->Lost() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(capture->Lost());
  capture.reset();
}
#endif

}  // namespace
