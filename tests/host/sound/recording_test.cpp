// Recordings read for the listener: mixed to one channel, at a rate it keeps, and one line for a
// file that cannot be one.
#include "host/sound/recording.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes small sound files into a folder of its own and checks what host::ReadRecording makes of
// them: the rate, length and peak of a good file, or the one error line for a bad one. Each test
// gets the folder new from SetUp and loses it in TearDown. Wav() makes the files, with a tone of
// known height, so that the expected peak can be worked out.
class RecordingFiles : public testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("clavimar-recording-" + std::to_string(::getpid()));
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }

  // A 440 Hz tone in each channel but the last, which is silent.
  fs::path Wav(const std::string& name, int rate, int channels, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    fs::path path = Folder / name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // Zero seconds gives zero frames, which leaves a valid file with no sound; the "Empty" case
    // uses this.
    const auto frames = static_cast<size_t>(seconds * rate);
    // Starts as zeros, so the channel the loop below skips stays silent.
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c + 1 < channels || (channels == 1 && c == 0); ++c)
        samples[i * channels + c] = 0.5F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / rate));
    // Counts frames, not samples: one frame holds a sample for each channel.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return path;
  }

  fs::path Folder;
};

// The largest distance from zero on either side; 0 for an empty recording.
float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST_F(RecordingFiles, GivenAStereoWavAt48kWhenReadThenItIsOneChannelAtItsOwnRate) {
  std::string error;
  auto recording = host::ReadRecording(Wav("stereo.wav", 48000, 2, 1.0), error);

  ASSERT_TRUE(recording) << error;
  EXPECT_EQ(recording->SampleRate, 48000);
  EXPECT_EQ(recording->Samples.size(), 48000U);
  // The mix is an average: (0.5 + 0) / 2 = 0.25. A sum would give 0.5.
  EXPECT_NEAR(Peak(recording->Samples), 0.25F, 0.01F);  // the tone and the silent channel mixed
}

TEST_F(RecordingFiles, GivenAWavAtAnotherRateWhenReadThenItIsConvertedTo44100) {
  std::string error;
  auto recording = host::ReadRecording(Wav("phone.wav", 8000, 1, 2.0), error);

  ASSERT_TRUE(recording) << error;
  EXPECT_EQ(recording->SampleRate, 44100);
  // Compared in seconds, as converting may add or drop a few samples: 16000 at 8000 Hz become
  // about 88200.
  EXPECT_NEAR(recording->Seconds(), 2.0, 0.01);
  EXPECT_NEAR(Peak(recording->Samples), 0.5F, 0.05F);
}

TEST_F(RecordingFiles, GivenAnExtensibleWavOf24BitsWhenReadThenItIsARecording) {
  std::string error;
  auto recording = host::ReadRecording(Wav("take.wav", 44100, 1, 1.0, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24), error);

  ASSERT_TRUE(recording) << error;
  EXPECT_EQ(recording->Samples.size(), 44100U);
  EXPECT_NEAR(Peak(recording->Samples), 0.5F, 0.01F);
}

struct BadCase {
  const char* Name;
  std::string Line;  // before the file's name
};

// gtest finds this by its name and prints the case's name with it, not its raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.Name; }

// RecordingFiles is already a testing::Test, so only the parameter's interface is added.
class BadRecordings : public RecordingFiles, public testing::WithParamInterface<BadCase> {};

TEST_P(BadRecordings, GivenAFileThatIsNoRecordingWhenReadThenOneLineSaysWhy) {
  // "Missing" matches none of the names below, so nothing is made at this path.
  fs::path path = Folder / "take.wav";
  const std::string name = GetParam().Name;
  if (name == "NotAWav") std::ofstream(path) << "RIFF? no, a note to myself\n";
  if (name == "AnotherFormat") path = Wav("take.flac", 44100, 1, 0.5, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  if (name == "Empty") path = Wav("take.wav", 44100, 1, 0);
  // The name ends in .wav but it is a folder, which must be refused like a missing file.
  if (name == "AFolder") fs::create_directory(path);

  std::string error;
  EXPECT_FALSE(host::ReadRecording(path, error));
  // Compares the whole line, so the path must follow the text with nothing after it.
  EXPECT_EQ(error, GetParam().Line + path.string());
}

INSTANTIATE_TEST_SUITE_P(Table, BadRecordings,
                         testing::Values(BadCase{"Missing", "no such recording: "}, BadCase{"AFolder", "no such recording: "},
                                         BadCase{"NotAWav", "not a WAV recording: "},
                                         BadCase{"AnotherFormat", "not a WAV recording: "},
                                         BadCase{"Empty", "the recording holds no sound: "}),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.Name); });

}  // namespace
