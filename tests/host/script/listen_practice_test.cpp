// Whole practices answered by recordings of an instrument, judged byte for byte as a keyboard's
// answers are, and recordings of no note that give no answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/listen/corpus/recording.h"
#include "host/options.h"
#include "host/script/script_host.h"
#include "pc/pc_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/program_state.h"

namespace {

using corpus::Played;

// From 09:30:00.00 the practice in C position asks F4, G3 and D3 first (see
// tests/sessions/right_wrong_right.script).
constexpr int F4 = 65, G3 = 55, D3 = 50;
// In semitones, to be added to or taken from a note number.
constexpr int Octave = 12, Tone = 2;
// Program numbers as sent on the wire, counted from 0; General MIDI's printed list counts from 1
// and has these as 72 and 25.
constexpr int ClarinetProgram = 71, NylonGuitarProgram = 24;
// The verdict drums: General MIDI's tambourine and splash cymbal.
constexpr int Tambourine = 54, Splash = 55;

// All notes off on channel 1 (running status), then the right or the wrong answer's drum on channel 10.
const char* const RightVerdict = "7B 00 C9 63 B9 07 64 99 36 64 99 36 00 C9 01 B9 07 64";
// Differs from the right verdict only in the drum, struck twice: hex 37 is 55, Splash, where hex
// 36 is 54, Tambourine.
const char* const WrongVerdict = "7B 00 C9 63 B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64";

// The program runs many times in one test process, so its state is reset before each run;
// otherwise a practice would begin with what the one before it left.
void WholeProgram() {
  ResetProgramState();
  ClavimarMain();
}

enum class Source { Notes, Silence, Speech };

// The defaults describe a recording that answers nothing: no verdict and a score of 0 out of 0. A
// case names just what differs. Instrument and Notes count only when Made is Notes.
struct PracticeCase {
  const char* Name;
  Source Made = Source::Notes;
  corpus::Instrument Instrument{};
  std::vector<Played> Notes{};
  corpus::Effects Effects{};
  int Transpose = 0;
  std::vector<const char*> Verdicts{};  // what the instrument hears after the recording
  const char* Score = "0 out of 0 (0 percent)";
};
void PrintTo(const PracticeCase& c, std::ostream* out) { *out << c.Name; }

constexpr double SilenceSeconds = 3;

std::vector<float> Sound(const PracticeCase& c) {
  switch (c.Made) {
    case Source::Silence:
      // The vector's floats start at zero, which is silence; its length is three seconds' worth of
      // samples.
      return std::vector<float>(static_cast<size_t>(SilenceSeconds * corpus::Rate));
    case Source::Speech:
      return corpus::Speak("en", "Now play the note on the second line. Good, and again, a little softer this time.");
    // Leaves the switch for the rendering below, which is the one source that uses the case's
    // notes.
    case Source::Notes:
      break;
  }
  return corpus::RenderNotes(c.Instrument, c.Notes, corpus::RecordingSeconds(c.Notes));
}

// The clock comes first because the time decides which questions are asked. The first
// expect-midi-out takes the bytes sent before the recording, so the second sees what came after.
// With no verdicts that second line is bare and demands that nothing was sent.
std::string Practice(const std::string& wav, const PracticeCase& c) {
  std::string verdicts;
  for (const char* verdict : c.Verdicts) (verdicts += " ") += verdict;
  return "clock 09:30:00.00\n"
         "expect-midi-out 7B 00 C0 00 B0 07 7F\n"
         "key \"C\"\n"
         "listen " + wav + "\n"
         "expect-midi-out" + verdicts + "\n"
         "expect-gtext 479 17 \"" + c.Score + "\"\n"
         "key Esc\n"
         "key Space\n"
         "expect-row 1 \"Bye\"\n";
}

class ListenPractice : public testing::TestWithParam<PracticeCase> {
 protected:
  std::string Record(const PracticeCase& c) {
    const std::filesystem::path path = Folder.Path / "take.wav";
    // The effects are laid over any source, so silence with Everything becomes a recording of room
    // noise.
    corpus::WriteWav(path, corpus::ApplyEffects(Sound(c), c.Effects));
    return path.string();
  }

  pc_test::TempFolder Folder;
};

TEST_P(ListenPractice, GivenARecordingAsTheAnswersWhenPractisedThenTheVerdictsAreThoseOfTheNotesItHolds) {
  const PracticeCase& c = GetParam();
  host::HostOptions options;
  options.Transpose = c.Transpose;

  auto run = host::RunScript(Practice(Record(c), c), &WholeProgram, options);

  // One check is enough: the verdicts and the score are expectations inside the script, and one
  // that fails gives another exit code.
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
}

const corpus::Effects RoomAndMic{.Room = true, .Mic = true};
// Unlike RoomAndMic this adds noise, so it also serves to make noise out of silence.
const corpus::Effects Everything{.Room = true, .Noise = true, .Mic = true};
const corpus::Instrument MuseScorePiano{.SoundFont = corpus::MuseScoreSoundFont};
const corpus::Instrument Clarinet{.Program = ClarinetProgram};
const corpus::Instrument Guitar{.Program = NylonGuitarProgram};
const corpus::Instrument Drums{.Channel = corpus::PercussionChannel};

// WrongThenRight plays 67, then 65: two verdicts but one question, which the second try does not
// win back, so 0 out of 1. The clarinet sounds 63 and the guitar 53; moved by 2 and 12, both
// become 65, the F4 asked for. VerdictDrums plays the program's own verdict sounds, which must not
// be taken for answers.
INSTANTIATE_TEST_SUITE_P(
    Recordings, ListenPractice,
    testing::Values(
        PracticeCase{.Name = "RightNote", .Notes = {{F4, 0.5, 1.5}}, .Effects = RoomAndMic,
                     .Verdicts = {RightVerdict}, .Score = "1 out of 1 (100 percent)"},
        PracticeCase{.Name = "WrongThenRight", .Notes = {{F4 + Tone, 0.5, 1.2}, {F4, 2.0, 3.0}},
                     .Effects = RoomAndMic, .Verdicts = {WrongVerdict, RightVerdict},
                     .Score = "0 out of 1 (0 percent)"},
        PracticeCase{.Name = "ThreeQuestionsOnAnotherPiano", .Instrument = MuseScorePiano,
                     .Notes = {{F4, 0.5, 1.5}, {G3, 2.5, 3.5}, {D3, 4.5, 5.5}}, .Effects = Everything,
                     .Verdicts = {RightVerdict, RightVerdict, RightVerdict}, .Score = "3 out of 3 (100 percent)"},
        PracticeCase{.Name = "ClarinetSoundingAToneLow", .Instrument = Clarinet, .Notes = {{F4 - Tone, 0.5, 1.5}},
                     .Effects = RoomAndMic, .Transpose = Tone, .Verdicts = {RightVerdict},
                     .Score = "1 out of 1 (100 percent)"},
        PracticeCase{.Name = "GuitarSoundingAnOctaveLow", .Instrument = Guitar, .Notes = {{F4 - Octave, 0.5, 1.5}},
                     .Effects = RoomAndMic, .Transpose = Octave, .Verdicts = {RightVerdict},
                     .Score = "1 out of 1 (100 percent)"},
        PracticeCase{.Name = "Silence", .Made = Source::Silence},
        PracticeCase{.Name = "RoomNoise", .Made = Source::Silence, .Effects = Everything},
        PracticeCase{.Name = "SpeechInTheRoom", .Made = Source::Speech, .Effects = RoomAndMic},
        PracticeCase{.Name = "VerdictDrums", .Instrument = Drums,
                     .Notes = {{Tambourine, 0.3, 0.6}, {Splash, 1.0, 1.3}, {Tambourine, 1.8, 2.1},
                               {Splash, 2.6, 2.9}, {Tambourine, 3.4, 3.7}, {Splash, 4.2, 4.5}},
                     .Effects = RoomAndMic}),
    [](const testing::TestParamInfo<PracticeCase>& info) { return std::string(info.param.Name); });

std::string Log(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Plays G4 (wrong), F4 (right) and then G3, so the logs hold verdicts of both kinds to compare.
// Room, noise and microphone are all on, and the bytes must still not vary between runs.
TEST(ListenPracticeRuns, GivenTheSameScriptAndRecordingWhenRunTwiceThenTheMidiLogsAreTheSame) {
  pc_test::TempFolder folder;
  const std::vector<Played> notes = {{F4 + Tone, 0.5, 1.2}, {F4, 2.0, 3.0}, {G3, 4.0, 5.0}};
  const std::filesystem::path wav = folder.Path / "take.wav";
  corpus::WriteWav(wav, corpus::ApplyEffects(corpus::RenderNotes({}, notes, corpus::RecordingSeconds(notes)), Everything));
  const std::string script = "clock 09:30:00.00\nkey \"C\"\nlisten " + wav.string() + "\nkey Esc\nkey Space\n";

  std::vector<std::string> logs;
  for (const char* name : {"first.log", "second.log"}) {
    host::HostOptions options;
    options.MidiLog = (folder.Path / name).string();
    auto run = host::RunScript(script, &WholeProgram, options);
    // Stops at the first failed run, so both logs are there when they are indexed below.
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    logs.push_back(Log(options.MidiLog));
  }

  // Two logs without a verdict would also be equal, so the first must show hex 37, the splash of a
  // wrong answer.
  EXPECT_NE(logs[0].find("data 99\ndata 37\n"), std::string::npos) << logs[0];  // the wrong note was judged
  EXPECT_EQ(logs[0], logs[1]);
}

}  // namespace
