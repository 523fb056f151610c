// The listen line: a recording heard by the host's listener reaches the program's interface at the
// moments its notes were known, in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/listen/corpus/recording.h"
#include "host/options.h"
#include "host/script/script_host.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using host::RunScript;
using pc::Registers;

// Port 0x331 gives the status when read and takes a command when written, so both uses below go
// through MpuStatus. Port 0x330 carries the data bytes.
constexpr uint16_t MpuData = 0x330, MpuStatus = 0x331;
// The bit is set while nothing waits, so a byte is there when the bit is clear.
constexpr uint8_t NoByteWaiting = 0x80;
constexpr uint8_t EnterUart = 0x3F;
constexpr uint8_t NoteOn = 0x90, NoteOff = 0x80;
// Both byte-for-byte tests expect this velocity in a note-on and 0 in a note-off.
constexpr int HeardVelocity = 64;
constexpr int Esc = 27;
constexpr int HundredthsPerSecond = 100;

struct Arrival {
  int Byte;
  int Hundredths;  // after the program began listening
};

// EscAt stays -1 until Esc has been read. Started is set before anything else, so false means that
// the body was not entered.
struct Heard {
  std::vector<Arrival> Arrivals;
  int EscAt = -1;
  bool Started = false;
};
// A program body returns nothing, so it reports here. HearUntilEsc clears it on entry; a test that
// expects the body not to run must clear it itself, or it would read what an earlier test left.
Heard Seen;

std::string Script(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) (text += line) += '\n';
  return text;
}

// DOS function 2Ch returns the hour in CH, the minute in CL, the second in DH and hundredths in
// DL. 10:00:00.50 becomes 3600050. The count starts again at midnight, so differences hold within
// one day.
int DosHundredths() {
  Registers regs;
  regs.SetAH(0x2C);
  pc::Intr(0x21, regs);
  return ((regs.CH() * 60 + regs.CL()) * 60 + regs.DH()) * 100 + regs.DL();
}

// BIOS function 01h sets the zero flag when the buffer is empty and leaves a waiting key in place.
// The script's lines run at such polls, so a loop without them would hold the script up.
bool KeyWaiting() {
  Registers regs;
  regs.SetAH(0x01);
  pc::Intr(0x16, regs);
  return !regs.Zero();
}

// Takes the key out of the buffer, and waits if there is none; callers that must not block ask
// KeyWaiting first.
int ReadKey() {
  Registers regs;
  regs.SetAH(0x00);
  pc::Intr(0x16, regs);
  return regs.AL();
}

bool ByteWaiting() { return !(pc::PortIn(MpuStatus) & NoByteWaiting); }

void EnterUartMode() {
  pc::PortOut(MpuStatus, EnterUart);
  // The interface answers the command with one byte. It has to be read away here, or it would be
  // taken for the first byte of a note.
  while (!ByteWaiting()) {}
  pc::PortIn(MpuData);  // the acknowledge
}

// Notes each byte the instrument sends and when, until Esc is typed.
void HearUntilEsc() {
  Seen = {};
  Seen.Started = true;
  EnterUartMode();
  // Time zero is taken after the acknowledge, so the exchange that enters UART mode is not counted
  // in the arrival times.
  const int start = DosHundredths();
  for (;;) {
    // Empties the interface before the keyboard is asked, so bytes already waiting are recorded
    // ahead of an Esc.
    while (ByteWaiting()) {
      const int byte = pc::PortIn(MpuData);
      Seen.Arrivals.push_back({byte, DosHundredths() - start});
    }
    // ReadKey runs only when a key waits, so it cannot block the loop. A key other than Esc is
    // taken and dropped.
    if (KeyWaiting() && ReadKey() == Esc) {
      Seen.EscAt = DosHundredths() - start;
      return;
    }
  }
}

// Ends at the first byte the instrument sends.
void EndAtFirstByte() {
  // The wait below polls the keyboard although it wants no key: the listen line runs at such a
  // poll, and without it no byte would come. The byte that ends the wait is left unread.
  EnterUartMode();
  while (!ByteWaiting()) KeyWaiting();
}

// Drops the times, so that the bytes can be compared exactly while the times are checked against
// ranges.
std::vector<int> Bytes(const std::vector<Arrival>& arrivals) {
  std::vector<int> bytes;
  for (const Arrival& arrival : arrivals) bytes.push_back(arrival.Byte);
  return bytes;
}

class ListenLine : public testing::Test {
 protected:
  // Plays the notes on the default instrument, for as long as RecordingSeconds gives for them, and
  // returns the path as text to be put into a listen line.
  std::string Record(const std::string& name, const std::vector<corpus::Played>& notes) {
    const std::filesystem::path path = Folder.Path / name;
    corpus::WriteWav(path, corpus::RenderNotes({}, notes, corpus::RecordingSeconds(notes)));
    return path.string();
  }

  pc_test::TempFolder Folder;
};

TEST_F(ListenLine, GivenTwoNotesWhenListenedThenEachReachesTheInterfaceAfterItIsStruckAndTimeMovesOnToTheEnd) {
  const std::vector<corpus::Played> notes = {{60, 0.5, 1.2}, {64, 2.0, 2.8}};
  const std::string wav = Record("two.wav", notes);

  auto run = RunScript(Script({"clock 10:00:00.00", "listen " + wav, "key Esc"}), &HearUntilEsc);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Bytes(Seen.Arrivals), (std::vector<int>{NoteOn, 60, HeardVelocity, NoteOff, 60, 0, NoteOn, 64,
                                                    HeardVelocity, NoteOff, 64, 0}));
  // Two notes give four messages of three bytes. This stops the test before elements 0 and 6, the
  // two note-ons, are read from a shorter list.
  ASSERT_EQ(Seen.Arrivals.size(), 12U);
  const int firstOn = Seen.Arrivals[0].Hundredths, secondOn = Seen.Arrivals[6].Hundredths;
  // With notes struck at 0.5 s and 2.0 s, the first must arrive from 50 up to but not including
  // 200 hundredths, and the second at 200 or later. A note sent ahead of its sound would fail.
  EXPECT_GE(firstOn, notes[0].On * HundredthsPerSecond);
  EXPECT_LT(firstOn, notes[1].On * HundredthsPerSecond);
  EXPECT_GE(secondOn, notes[1].On * HundredthsPerSecond);
  // The next line runs once the whole recording has played, and at once then: the program's own
  // reads of the time (1 ms each) are all that may come between, a few hundredths at most.
  constexpr int FewHundredths = 5;
  EXPECT_GE(Seen.EscAt, corpus::RecordingSeconds(notes) * HundredthsPerSecond);
  EXPECT_LT(Seen.EscAt, corpus::RecordingSeconds(notes) * HundredthsPerSecond + FewHundredths);
}

TEST_F(ListenLine, GivenARecordingThatStopsWhileANoteSoundsWhenListenedThenTheNoteIsLetGoAtItsEnd) {
  // The note is played from 0.3 s to 2.0 s but the sound is cut at 0.8 s, so its release is never
  // heard. The note-off must still come, at 80 hundredths or later.
  constexpr double Stop = 0.8;
  const std::filesystem::path path = Folder.Path / "cut.wav";
  corpus::WriteWav(path, corpus::RenderNotes({}, {{60, 0.3, 2.0}}, Stop));

  auto run = RunScript(Script({"listen " + path.string(), "key Esc"}), &HearUntilEsc);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Bytes(Seen.Arrivals), (std::vector<int>{NoteOn, 60, HeardVelocity, NoteOff, 60, 0}));
  ASSERT_EQ(Seen.Arrivals.size(), 6U);
  EXPECT_GE(Seen.Arrivals[3].Hundredths, Stop * HundredthsPerSecond);
}

struct TuningCase {
  const char* Name;
  int Played;
  double A4;
  int Transpose;
  std::optional<int> Heard;  // the note of the first message, none for no message
};
// GoogleTest finds this by the argument's type and prints the case's name in messages, not its raw
// bytes.
void PrintTo(const TuningCase& c, std::ostream* out) { *out << c.Name; }

// ListenLine already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ListenTuning : public ListenLine, public testing::WithParamInterface<TuningCase> {};

TEST_P(ListenTuning, GivenTheInstrumentsTuningAndTranspositionWhenListenedThenTheNoteIsMovedByThem) {
  const TuningCase& c = GetParam();
  const std::string wav = Record("note.wav", {{c.Played, 0.3, 1.0}});
  host::HostOptions options;
  options.A4 = c.A4;
  options.Transpose = c.Transpose;

  auto run = RunScript(Script({"listen " + wav, "key Esc"}), &HearUntilEsc, options);

  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // A note moved out of range must leave no trace, neither a note-on nor a note-off.
  if (!c.Heard) {
    EXPECT_TRUE(Seen.Arrivals.empty());
    return;
  }
  ASSERT_GE(Seen.Arrivals.size(), 2U);
  EXPECT_EQ(Seen.Arrivals[0].Byte, NoteOn);
  EXPECT_EQ(Seen.Arrivals[1].Byte, *c.Heard);
}

// The note heard is the sounding pitch measured against A4, plus the transposition: 48 + 12 = 60
// and 58 + 2 = 60. Against A4 = 466 Hz, 440 Hz lies about one semitone below 69, hence 68. 108 +
// 24 = 132 is past 127, the highest MIDI note, so nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, ListenTuning,
    testing::Values(TuningCase{"AsPlayed", 60, 440, 0, 60}, TuningCase{"GuitarSoundingAnOctaveLow", 48, 440, 12, 60},
                    TuningCase{"ClarinetSoundingAToneLow", 58, 440, 2, 60},
                    // Tuned a semitone sharp, a string sounding 440 Hz is the instrument's G#4.
                    TuningCase{"InstrumentTunedSharp", 69, 466, 0, 68},
                    TuningCase{"MovedPastTheHighestNote", 108, 440, 24, std::nullopt}),
    [](const testing::TestParamInfo<TuningCase>& info) { return std::string(info.param.Name); });

struct BadListenCase {
  // More than a label: the test compares it to choose what to put on disk and in the line.
  // "Missing" matches no branch, so its file is not made.
  const char* Name;
  const char* Said;  // after the line's number; the file's path follows where it is named
};
void PrintTo(const BadListenCase& c, std::ostream* out) { *out << c.Name; }

class BadListen : public ListenLine, public testing::WithParamInterface<BadListenCase> {};

TEST_P(BadListen, GivenARecordingThatCannotBeHeardWhenLoadedThenExitTwoInOneLineBeforeTheProgramStarts) {
  const std::string name = GetParam().Name;
  std::string words = (Folder.Path / "take.wav").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // script is loaded.
  if (name == "NotAWav") std::ofstream(words) << "notes for Tuesday's lesson\n";
  if (name == "Empty") corpus::WriteWav(words, {});
  if (name == "NoFile") words = "";
  if (name == "TwoFiles") words += " " + words;
  Seen = {};

  auto run = RunScript(Script({"key \"C\"", "listen " + words}), &HearUntilEsc);

  EXPECT_EQ(run.ExitCode, host::ExitBadScript);
  const std::string said = std::string("script line 2: ") + GetParam().Said;
  EXPECT_EQ(run.Errors.substr(0, said.size()), said) << run.Errors;
  // The first line break must be the last character, which makes the message one line. An empty
  // text would pass here, as both sides would be npos, but it fails the comparison above.
  EXPECT_EQ(run.Errors.find('\n'), run.Errors.size() - 1) << run.Errors;
  EXPECT_FALSE(Seen.Started);
}

INSTANTIATE_TEST_SUITE_P(Table, BadListen,
                         testing::Values(BadListenCase{"Missing", "no such recording: "},
                                         BadListenCase{"NotAWav", "not a WAV recording: "},
                                         BadListenCase{"Empty", "the recording holds no sound: "},
                                         BadListenCase{"NoFile", "listen needs a recording"},
                                         BadListenCase{"TwoFiles", "listen needs a recording"}),
                         [](const testing::TestParamInfo<BadListenCase>& info) { return std::string(info.param.Name); });

struct AfterEndCase {
  const char* Name;
  std::vector<corpus::Played> Notes;
  int ExitCode;
};
void PrintTo(const AfterEndCase& c, std::ostream* out) { *out << c.Name; }

class ListenAfterEnd : public ListenLine, public testing::WithParamInterface<AfterEndCase> {};

// EndAtFirstByte returns at the first note's note-on. The release at 1.0 s then comes after the
// end and is allowed, while note 62, struck at 1.8 s, fails the run.
TEST_P(ListenAfterEnd, GivenTheProgramEndsWhileARecordingPlaysThenOnlyANoteStruckAfterwardsFailsTheRun) {
  const std::string wav = Record("notes.wav", GetParam().Notes);

  auto run = RunScript(Script({"listen " + wav}), &EndAtFirstByte);

  EXPECT_EQ(run.ExitCode, GetParam().ExitCode) << run.Errors;
  if (GetParam().ExitCode == host::ExitExpectFailed) {
    EXPECT_EQ(run.Errors, "script line 1: notes heard after the program ended\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListenAfterEnd,
    testing::Values(AfterEndCase{"OneNoteLetGoAfterwards", {{60, 0.3, 1.0}}, 0},
                    AfterEndCase{"NextNoteStruckAfterwards", {{60, 0.3, 1.0}, {62, 1.8, 2.5}}, host::ExitExpectFailed}),
    [](const testing::TestParamInfo<AfterEndCase>& info) { return std::string(info.param.Name); });

}  // namespace
