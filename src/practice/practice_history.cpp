#include "practice/practice_history.h"

#include <array>

#include "input/number_text.h"
#include "pc/pc.h"
#include "practice/dos_file.h"
#include "practice/history_files.h"
#include "practice/home_directory.h"
#include "practice/key_signature.h"
#include "practice/practice_range.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"

namespace {

constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t DosGetDate = 0x2A, DosGetTime = 0x2C;
constexpr std::string_view LineEnd = "\r\n";
constexpr int32_t HundredthsPerDay = 24 * 60 * 60 * 100;
constexpr int SemitonesPerOctave = 12;
// So that the octave of C4 is 4 with note 60.
constexpr int OctaveOfNoteZero = -1;
constexpr std::array<const char*, SemitonesPerOctave> SharpNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                     "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<const char*, SemitonesPerOctave> FlatNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                                    "Gb", "G",  "Ab", "A",  "Bb", "B"};
// DOS writes at most 65535 bytes a call; well below that.
constexpr size_t WriteChunk = 16384;

struct DosDate {
  uint16_t Year = 0;
  uint8_t Month = 0, Day = 0;
  bool operator==(const DosDate&) const = default;
};

DosDate ReadDate() {
  pc::Registers regs;
  regs.SetAH(DosGetDate);
  pc::Intr(DosInterrupt, regs);
  return {.Year = regs.CX, .Month = regs.DH(), .Day = regs.DL()};
}

// Hundredths since midnight.
int32_t ReadTime(pc::Registers& regs) {
  regs = {};
  regs.SetAH(DosGetTime);
  pc::Intr(DosInterrupt, regs);
  return ((regs.CH() * 60 + regs.CL()) * 60 + regs.DH()) * 100 + regs.DL();
}

int32_t ReadTime() {
  pc::Registers regs;
  return ReadTime(regs);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + IntegerText(n); }

// Date and time of one moment: a date read again after the time tells whether midnight came
// between them, and then the time is read once more.
std::string MomentText() {
  DosDate date = ReadDate();
  pc::Registers time;
  ReadTime(time);
  if (DosDate again = ReadDate(); again != date) {
    date = again;
    ReadTime(time);
  }
  return IntegerText(date.Year) + "-" + TwoDigits(date.Month) + "-" + TwoDigits(date.Day) + " " +
         TwoDigits(time.CH()) + ":" + TwoDigits(time.CL()) + ":" + TwoDigits(time.DH());
}

// Tenths of a second, halves up.
std::string TenthsText(int32_t hundredths) {
  const int32_t tenths = (hundredths + 5) / 10;
  return IntegerText(tenths / 10) + "." + IntegerText(tenths % 10);
}

uint16_t WriteAll(uint16_t handle, std::string_view text) {
  for (size_t at = 0; at < text.size(); at += WriteChunk)
    if (uint16_t error = DosWriteText(handle, text.substr(at, WriteChunk)); error != DosSuccess) return error;
  return DosSuccess;
}

// What an append did to a file, so that it can be undone.
struct Touched {
  bool Created = false;
  bool Written = false;  // a write was tried: bytes may stand after OldLength
  uint32_t OldLength = 0;
};

// The file's text goes at its end, after a line end of its own when its last line has none.
uint16_t AppendOne(const HistoryAppend& append, Touched& touched, bool& reached) {
  uint16_t handle = 0;
  uint16_t error = DosOpenForReadingAndWriting(append.Name, handle);
  if (error == DosFileNotFound) {
    error = DosCreateFile(append.Name, handle);
    touched.Created = error == DosSuccess;
  }
  if (error != DosSuccess) return error;
  reached = true;
  std::string text;
  uint32_t length = 0;
  error = DosSeekFile(handle, DosFromEnd, 0, length);
  touched.OldLength = length;
  if (error == DosSuccess && length > 0) {
    uint32_t position = 0;
    uint8_t last = 0;
    uint16_t done = 0;
    error = DosSeekFile(handle, DosFromEnd, -1, position);
    if (error == DosSuccess) error = DosReadFile(handle, &last, 1, done);
    if (error == DosSuccess && (done != 1 || last != '\n')) text = LineEnd;
  }
  if (length == 0) text = std::string(append.Header) + std::string(LineEnd);
  // Nothing to add leaves an older file as it is, its last line too.
  if (append.Text.empty() && length > 0) text.clear();
  text += append.Text;
  if (error == DosSuccess) {
    touched.Written = true;
    error = WriteAll(handle, text);
  }
  const uint16_t closed = DosCloseFile(handle);
  return error != DosSuccess ? error : closed;
}

// A created file goes again; an older one is cut back to its length, and only when its length
// was known and something may have been written after it.
void Undo(const HistoryAppend& append, const Touched& touched) {
  if (touched.Created) {
    DosDeleteFile(append.Name);
    return;
  }
  if (!touched.Written) return;
  uint16_t handle = 0;
  if (DosOpenForReadingAndWriting(append.Name, handle) != DosSuccess) return;
  uint32_t position = 0;
  if (DosSeekFile(handle, DosFromStart, static_cast<int32_t>(touched.OldLength), position) == DosSuccess)
    DosCutFile(handle);
  DosCloseFile(handle);
}

// The questions first: a session line then never stands without its questions.
void Save(bool endedEarly) {
  // "No answer" is no question answered right in the end: wrong tries alone leave nothing to
  // keep, since Questions.csv holds only right answers and a line of 0 questions asked would be
  // plotted as 0 % right.
  if (PracticeHistory.Kept || SessionScore.Asked == 0) return;
  PracticeHistory.Kept = true;
  std::vector<HistoryAppend> appends{{QuestionsFilePath(), QuestionsHeader, QuestionLines()},
                                     {HistoryFilePath(), HistoryHeader, HistoryLine(endedEarly)}};
  AppendToFiles(appends);
}

}  // namespace

void NoteQuestionDrawn() {
  if (!PracticeHistory.Started) {
    PracticeHistory.Started = true;
    PracticeHistory.StartedText = MomentText();
  }
  PracticeHistory.DrawnAt = ReadTime();
}

void NoteRightAnswer(uint8_t note, bool bass, uint16_t tries, bool flats) {
  int32_t elapsed = ReadTime() - PracticeHistory.DrawnAt;
  if (elapsed < 0) elapsed += HundredthsPerDay;  // past midnight, once at most
  PracticeHistory.Answered.push_back({.Note = note, .Bass = bass, .Tries = tries, .Hundredths = elapsed, .Flats = flats});
}

std::string CsvQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string NoteName(uint8_t note, bool flats) {
  const auto& names = flats ? FlatNames : SharpNames;
  return std::string(names[note % SemitonesPerOctave]) + IntegerText(note / SemitonesPerOctave + OctaveOfNoteZero);
}

std::string KeyFields() {
  if (!PracticeKey.Given && !PracticeKey.Accidentals) return {};
  return "," + std::string(KeyFieldPrefix) + std::string(MajorKeys[PracticeKey.Key].Name) +
         (PracticeKey.Accidentals ? "," + std::string(AccidentalsField) : std::string());
}

std::string HistoryLine(bool endedEarly) {
  const std::string ending = endedEarly ? "," + std::string(EndedEarlyField) : std::string();
  return PracticeHistory.StartedText + "," + IntegerText(PracticeRange) + "," +
         CsvQuoted(RangeMenuText(PracticeRange)) + "," + IntegerText(SessionScore.Asked) + "," +
         IntegerText(SessionScore.RightFirstTime) + "," + IntegerText(SessionScore.LongestStreak) + "," +
         IntegerText(SessionSeconds()) + "," + AverageTimeText() + KeyFields() + ending + std::string(LineEnd);
}

std::string QuestionLines() {
  std::string lines;
  int32_t number = 0;
  for (const AnsweredQuestion& question : PracticeHistory.Answered) {
    lines += PracticeHistory.StartedText + "," + IntegerText(++number) + "," + IntegerText(question.Note) + "," +
             NoteName(question.Note, question.Flats) + "," + (question.Bass ? "bass" : "treble") + "," +
             IntegerText(question.Tries) + "," + TenthsText(question.Hundredths) + std::string(LineEnd);
  }
  return lines;
}

bool AppendToFiles(std::vector<HistoryAppend>& appends) {
  std::vector<Touched> touched(appends.size());
  for (size_t i = 0; i < appends.size(); ++i) {
    bool reached = false;
    if (AppendOne(appends[i], touched[i], reached) == DosSuccess) continue;
    // Every file reached so far, this one too, goes back to what it was.
    for (size_t j = 0; j < i + (reached ? 1 : 0); ++j) Undo(appends[j], touched[j]);
    return false;
  }
  return true;
}

std::string HistoryFilePath() { return HomeDirectory + std::string(HistoryFileName); }
std::string QuestionsFilePath() { return HomeDirectory + std::string(QuestionsFileName); }

void SavePracticeHistory() { Save(false); }

void SaveEndedEarlyPractice() { Save(true); }
