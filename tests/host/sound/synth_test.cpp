#include "host/sound/synth.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "host/midi/midi_stream.h"
#include "host/sound/synth_output.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int Rate = host::Synth::DefaultSampleRate;

// What the program sends for its default answer sounds: a tambourine for a right answer, a
// splash cymbal for a wrong one, on channel 10, each note ended at once. The all-notes-off
// before them has no status of its own.
const Bytes RightAnswer = {0x7B, 0x00, 0xC9, 0x63, 0xB9, 0x07, 0x64, 0x99, 0x36, 0x64, 0x99, 0x36, 0x00, 0xC9, 0x01, 0xB9, 0x07, 0x64};
const Bytes WrongAnswer = {0x7B, 0x00, 0xC9, 0x63, 0xB9, 0x07, 0x64, 0x99, 0x37, 0x64, 0x99, 0x37, 0x00, 0xC9, 0x01, 0xB9, 0x07, 0x64};

class BuiltInSynth : public testing::Test {
 protected:
  void SetUp() override {
    if (host::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::string error;
    Synth = host::Synth::Open("", Rate, error);
    ASSERT_TRUE(Synth) << error;
  }

  // The bytes as the interface's output sends them: cut into messages as a cable's device does.
  void Send(const Bytes& bytes) {
    for (uint8_t byte : bytes) {
      std::span<const uint8_t> message = Stream.Put(byte);
      if (!message.empty()) Synth->Play(message);
    }
  }

  // The loudness (root mean square) of each stretch of `millis` over `count` stretches.
  std::vector<double> Loudness(int millis, int count) {
    std::vector<double> levels;
    std::vector<float> samples(static_cast<size_t>(Rate * millis / 1000 * 2));
    for (int i = 0; i < count; ++i) {
      Synth->Render(samples.data(), static_cast<int>(samples.size() / 2));
      double sum = 0;
      for (float sample : samples) sum += static_cast<double>(sample) * sample;
      levels.push_back(std::sqrt(sum / static_cast<double>(samples.size())));
    }
    return levels;
  }

  std::vector<float> Sound(int millis) {
    std::vector<float> samples(static_cast<size_t>(Rate * millis / 1000 * 2));
    Synth->Render(samples.data(), static_cast<int>(samples.size() / 2));
    return samples;
  }

  static double Level(const std::vector<float>& samples) {
    double sum = 0;
    for (float sample : samples) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
  }

  std::unique_ptr<host::Synth> Synth;
  host::MidiStream Stream;
};

constexpr double Audible = 1e-3, Silent = 1e-5;

TEST_F(BuiltInSynth, GivenTheDefaultAnswerSoundsThenEachIsHeardAndTheyDifferClearly) {
  Send(RightAnswer);
  std::vector<float> right = Sound(600);
  Send(WrongAnswer);
  Sound(2000);  // the cymbal rings out before the next test of it
  host::MidiStream fresh;
  Stream = fresh;
  std::string error;
  Synth = host::Synth::Open("", Rate, error);
  Send(WrongAnswer);
  std::vector<float> wrong = Sound(600);

  EXPECT_GT(Level(right), Audible);
  EXPECT_GT(Level(wrong), Audible);
  // Not the same sound: the difference is as loud as the sounds themselves.
  std::vector<float> difference(right.size());
  for (size_t i = 0; i < right.size(); ++i) difference[i] = right[i] - wrong[i];
  EXPECT_GT(Level(difference), 0.7 * std::max(Level(right), Level(wrong)));
  // A drum rings out though the program ends its note at once: still heard a tenth of a second on.
  std::vector<float> rightLater(right.begin() + Rate / 10 * 2, right.begin() + Rate / 5 * 2);
  EXPECT_GT(Level(rightLater), Audible / 10);
}

TEST_F(BuiltInSynth, GivenTheChannelsVolumeAtZeroThenItsNotesAreSilent) {
  Send({0xB9, 0x07, 0x00, 0x99, 0x37, 0x64});
  for (double level : Loudness(100, 5)) EXPECT_LT(level, Silent);
}

TEST_F(BuiltInSynth, GivenAHeldOrganNoteWhenAllNotesOffComesUnderRunningStatusThenItEnds) {
  Send({0xC0, 0x13, 0xB0, 0x07, 0x7F, 0x90, 0x3C, 0x64});
  EXPECT_GT(Loudness(500, 1)[0], Audible);
  EXPECT_TRUE(Synth->Sounding());
  // The status byte comes once; the all-notes-off after it has none of its own.
  Send({0xB0, 0x07, 0x7F, 0x7B, 0x00});
  std::vector<double> after = Loudness(100, 20);
  EXPECT_LT(after.back(), Silent);
}

struct NoteEnd {
  const char* Name;
  Bytes Off;
};

class StudentsNote : public BuiltInSynth, public testing::WithParamInterface<NoteEnd> {};

TEST_P(StudentsNote, GivenANotePlayedOnChannelOneThenItSoundsAndEndsAtItsNoteOff) {
  // Held long enough for the piano to be heard at full strength, then let go.
  Send({0xC0, 0x00, 0x90, 0x3C, 0x64});
  EXPECT_GT(Loudness(300, 1)[0], Audible);
  Send(GetParam().Off);
  std::vector<double> after = Loudness(100, 15);
  EXPECT_LT(after.back(), Silent);
  EXPECT_FALSE(Synth->Sounding());
}

INSTANTIATE_TEST_SUITE_P(Releases, StudentsNote,
                         testing::Values(NoteEnd{"NoteOff", {0x80, 0x3C, 0x40}},
                                         NoteEnd{"NoteOnOfVelocityZero", {0x90, 0x3C, 0x00}},
                                         NoteEnd{"VelocityZeroUnderRunningStatus", {0x3C, 0x00}}),
                         [](const testing::TestParamInfo<NoteEnd>& info) { return info.param.Name; });

TEST_F(BuiltInSynth, GivenAFloodOfNotesWhileItRendersThenVoicesAndMemoryStayBounded) {
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> period(512);
    while (!done) Synth->Render(period.data(), 256);
  });
  size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 10'000; ++i) {
    uint8_t note = static_cast<uint8_t>(36 + i % 60);
    Synth->Play(Bytes{0x90, note, 0x64});
  }
  size_t grown = mallinfo2().uordblks - std::min(before, mallinfo2().uordblks);
  done = true;
  audio.join();
  EXPECT_LT(grown, size_t{16} << 20);
}

struct BadFont {
  const char* Name;
  std::string Content;  // empty: no file at all
  const char* Said;
  size_t CutFromDefault = 0;  // the file is the start of the system's soundfont, this long
};

class BadSoundFont : public testing::TestWithParam<BadFont> {};

// What a call writes on standard error, which the test's own output is not.
template <typename Call>
std::string StandardErrorOf(Call call) {
  std::fflush(stderr);
  FILE* caught = std::tmpfile();
  int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(caught), STDERR_FILENO);
  call();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::rewind(caught);
  std::string text;
  for (int c = std::fgetc(caught); c != EOF; c = std::fgetc(caught)) text += static_cast<char>(c);
  std::fclose(caught);
  return text;
}

TEST_P(BadSoundFont, GivenABadSoundFontThenTheSynthIsNotMadeAndOneLineSaysWhy) {
  std::string content = GetParam().Content;
  if (GetParam().CutFromDefault > 0) {
    if (host::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    std::ifstream whole(host::DefaultSoundFont(), std::ios::binary);
    content.resize(GetParam().CutFromDefault);
    whole.read(content.data(), static_cast<std::streamsize>(content.size()));
  }
  fs::path folder = fs::temp_directory_path() / ("clavimar-font-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path path = folder / "font.sf2";
  if (!content.empty()) std::ofstream(path, std::ios::binary) << content;
  std::string error;
  std::string said = StandardErrorOf([&] { EXPECT_EQ(host::Synth::Open(path.string(), Rate, error), nullptr); });
  EXPECT_NE(error.find(GetParam().Said), std::string::npos) << error;
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // The libraries' own complaints stay out of the terminal: the line above is all that is said.
  EXPECT_EQ(said, "");
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSoundFont,
    testing::Values(BadFont{"Missing", "", "no soundfont file"}, BadFont{"NotASoundFont", "just text\n", "not a soundfont"},
                    BadFont{"CutShort", std::string("RIFF\x10\0\0\0sfbkLIST\x04\0\0\0INFO", 24), "cannot load the soundfont"},
                    BadFont{"WholeFontCutShort", "", "cannot load the soundfont", 200000}),
    [](const testing::TestParamInfo<BadFont>& info) { return info.param.Name; });

// An output that plays nothing and can be made to go away.
class FakeOut : public host::AudioOut {
 public:
  explicit FakeOut(bool& gone) : Gone(gone) {}
  int SampleRate() const override { return Rate; }
  std::string Describe() const override { return "a fake"; }
  double BufferedSeconds() const override { return 0; }
  void Start(host::Synth&) override {}
  std::optional<std::string> Lost() override {
    if (!Gone) return std::nullopt;
    return std::string("it was unplugged");
  }

 private:
  bool& Gone;
};

TEST_F(BuiltInSynth, GivenTheAudioOutputGoesAwayThenOneLineSaysSoAndTheSynthFallsSilent) {
  bool gone = false;
  host::Synth* voice = Synth.get();
  host::SynthOutput output(std::make_unique<FakeOut>(gone), std::move(Synth));
  EXPECT_EQ(output.Poll(), std::nullopt);
  EXPECT_EQ(output.LostBriefly(), "");
  gone = true;
  std::optional<std::string> said = output.Poll();
  ASSERT_TRUE(said);
  EXPECT_NE(said->find("it was unplugged"), std::string::npos);
  EXPECT_EQ(output.LostBriefly(), "audio output lost");
  EXPECT_EQ(output.Poll(), std::nullopt);
  output.Play(Bytes{0x90, 0x3C, 0x64});
  EXPECT_FALSE(voice->Sounding());
}

}  // namespace
