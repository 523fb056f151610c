// History.csv and Questions.csv, whatever they hold: every record read has its fields in range,
// and written again as the program writes its lines it reads back the same; the table and the
// notes' figures hold together; the lines the program writes read back as what it recorded;
// and FOCUS, reading the same file, counts what the reader finds and keeps each note's weight
// within its bounds. A practice in a key reads back with its key as musicians write it.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/history/history_table.h"
#include "pc/pc.h"
#include "practice/focus_choice.h"
#include "practice/history_files.h"
#include "practice/home_directory.h"
#include "practice/key_signature.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"
#include "fuzz_support.h"
#include "pc/pc_test_support.h"

namespace {

using fuzz::Require;

constexpr int LastRange = 14, HundredthsPerDay = 8'640'000;
// A question's seconds have six digits at most before their decimal.
constexpr double LongestQuestionSeconds = 1e6;
constexpr uint32_t LightestFocus = 4, HeaviestFocus = 4 + 32 + 8;
// FOCUS skips a line longer than any record without reading it.
constexpr size_t FocusLongestLine = 200;

std::string Number(double value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  Require(error == std::errc());
  return std::string(text, end);
}

std::string Line(const SessionRecord& r) {
  std::string trailing;
  if (!r.Key.empty()) trailing += "," + std::string(KeyFieldPrefix) + r.Key;
  if (r.Accidentals) trailing += "," + std::string(AccidentalsField);
  if (r.EndedEarly) trailing += "," + std::string(EndedEarlyField);
  return r.Started + "," + std::to_string(r.Range) + "," + CsvQuoted(r.RangeName) + "," + std::to_string(r.Asked) + "," +
         std::to_string(r.RightFirstTime) + "," + std::to_string(r.LongestStreak) + "," + Number(r.Seconds) + "," +
         Number(r.AverageSeconds) + trailing + "\r\n";
}

// A question's seconds as the program writes them, with one decimal.
std::string Tenths(double seconds) {
  long long tenths = std::llround(seconds * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string Line(const QuestionRecord& r) {
  return r.Started + "," + std::to_string(r.Question) + "," + std::to_string(r.Note) + "," + CsvQuoted(r.NoteName) + "," +
         r.Staff + "," + std::to_string(r.Tries) + "," + Tenths(r.Seconds) + "\r\n";
}

bool SameSession(const SessionRecord& a, const SessionRecord& b) {
  return a.Started == b.Started && a.Range == b.Range && a.RangeName == b.RangeName && a.Asked == b.Asked &&
         a.RightFirstTime == b.RightFirstTime && a.LongestStreak == b.LongestStreak && a.Seconds == b.Seconds &&
         a.AverageSeconds == b.AverageSeconds && a.Key == b.Key && a.Accidentals == b.Accidentals &&
         a.EndedEarly == b.EndedEarly;
}

bool SameQuestion(const QuestionRecord& a, const QuestionRecord& b) {
  return a.Started == b.Started && a.Question == b.Question && a.Note == b.Note && a.NoteName == b.NoteName &&
         a.Staff == b.Staff && a.Tries == b.Tries && a.Seconds == b.Seconds;
}

void CheckReader(std::string_view text) {
  for (const SessionRecord& r : ReadSessions(text)) {
    Require(r.Range >= 0 && r.Range <= LastRange && r.Asked >= 0 && r.RightFirstTime >= 0 && r.LongestStreak >= 0);
    Require(std::isfinite(r.Seconds) && r.Seconds >= 0 && std::isfinite(r.AverageSeconds) && r.AverageSeconds >= 0);
    // Signs are asked only in a key, and the key is named as the program writes it.
    Require(!r.Accidentals || !r.Key.empty());
    if (!r.Key.empty()) Require(KeyByName(r.Key) && MajorKeys[*KeyByName(r.Key)].Name == r.Key);
    std::vector<SessionRecord> again = ReadSessions(Line(r));
    Require(again.size() == 1 && SameSession(again[0], r));
  }
  std::vector<QuestionRecord> questions = ReadQuestions(text);
  for (const QuestionRecord& r : questions) {
    Require(r.Note >= 0 && r.Note <= 127 && r.Tries >= 1 && (r.Staff == "treble" || r.Staff == "bass"));
    Require(std::isfinite(r.Seconds) && r.Seconds >= 0 && r.Seconds < LongestQuestionSeconds);
    std::vector<QuestionRecord> again = ReadQuestions(Line(r));
    Require(again.size() == 1 && SameQuestion(again[0], r));
  }
  size_t asked = 0;
  for (const auto& [note, figures] : FiguresByNote(questions)) {
    Require(figures.Missed <= figures.Asked && figures.Asked > 0);
    asked += static_cast<size_t>(figures.Asked);
  }
  Require(asked == questions.size());
  Require(!host::HistoryTable(text, text).empty());
}

std::string Digits(FuzzedDataProvider& given, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + given.ConsumeIntegralInRange(0, 9));
  return digits;
}

TimeMark Mark(FuzzedDataProvider& given) {
  return {.Hours = given.ConsumeIntegralInRange<int16_t>(0, 23),
          .Minutes = given.ConsumeIntegralInRange<int16_t>(0, 59),
          .Seconds = given.ConsumeIntegralInRange<int16_t>(0, 59)};
}

// A practice as the question cycle records it, written and read back.
void CheckWriter(FuzzedDataProvider& given) {
  ResetProgramState();
  PracticeRange = given.ConsumeIntegralInRange<uint8_t>(0, LastRange);
  PracticeKey = {.Given = given.ConsumeBool(),
                 .Key = given.ConsumeIntegralInRange<uint8_t>(0, static_cast<uint8_t>(MajorKeys.size() - 1)),
                 .Accidentals = given.ConsumeBool()};
  PracticeKey.Any = PracticeKey.Given && given.ConsumeBool();
  SessionScore.Asked = given.ConsumeIntegralInRange<int16_t>(0, INT16_MAX);
  SessionScore.RightFirstTime = given.ConsumeIntegralInRange<int16_t>(0, SessionScore.Asked);
  SessionScore.LongestStreak = given.ConsumeIntegralInRange<int16_t>(0, SessionScore.RightFirstTime);
  SessionClock = {.ClockStarted = true, .StartMark = Mark(given), .LatestMark = Mark(given)};
  PracticeHistory.Started = true;
  PracticeHistory.StartedText = Digits(given, 4) + "-" + Digits(given, 2) + "-" + Digits(given, 2) + " " +
                                Digits(given, 2) + ":" + Digits(given, 2) + ":" + Digits(given, 2);
  const bool endedEarly = given.ConsumeBool();
  int answered = given.ConsumeIntegralInRange(0, 20);
  for (int i = 0; i < answered; ++i)
    PracticeHistory.Answered.push_back({.Note = given.ConsumeIntegralInRange<uint8_t>(0, 127),
                                        .Bass = given.ConsumeBool(),
                                        .Tries = given.ConsumeIntegralInRange<uint16_t>(1, UINT16_MAX),
                                        .Hundredths = given.ConsumeIntegralInRange<int32_t>(0, HundredthsPerDay),
                                        .Flats = given.ConsumeBool()});

  std::vector<SessionRecord> sessions = ReadSessions(HistoryLine(endedEarly));
  Require(sessions.size() == 1);
  const SessionRecord& s = sessions[0];
  Require(s.Started == PracticeHistory.StartedText && s.Range == PracticeRange && s.RangeName == RangeMenuText(PracticeRange));
  Require(s.Asked == SessionScore.Asked && s.RightFirstTime == SessionScore.RightFirstTime &&
          s.LongestStreak == SessionScore.LongestStreak && s.Seconds == SessionSeconds());
  Require(s.AverageSeconds == std::strtod(AverageTimeText().c_str(), nullptr));
  // The key drawn for KEY=ANY is the one written; ACCIDENTALS alone is a practice in C.
  const bool inKey = PracticeKey.Given || PracticeKey.Accidentals;
  Require(s.Key == (inKey ? std::string(MajorKeys[PracticeKey.Key].Name) : std::string()));
  Require(s.Accidentals == PracticeKey.Accidentals && s.EndedEarly == endedEarly);

  std::vector<QuestionRecord> questions = ReadQuestions(QuestionLines());
  Require(questions.size() == PracticeHistory.Answered.size());
  for (size_t i = 0; i < questions.size(); ++i) {
    const QuestionRecord& q = questions[i];
    const AnsweredQuestion& a = PracticeHistory.Answered[i];
    Require(q.Started == PracticeHistory.StartedText && q.Question == static_cast<int>(i + 1) && q.Note == a.Note &&
            q.NoteName == NoteName(a.Note, a.Flats) && q.Staff == (a.Bass ? "bass" : "treble") && q.Tries == a.Tries);
    // Written in tenths, halves up.
    Require(std::fabs(q.Seconds - a.Hundredths / 100.0) <= 0.05 + 1e-9);
  }
}

// The questions FOCUS counts of a file's text: the last 1,000 whole records among the lines
// short enough for it to read.
std::vector<QuestionRecord> RecentQuestions(std::string_view text) {
  std::vector<QuestionRecord> recent;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() > FocusLongestLine) continue;
    if (std::optional<QuestionRecord> question = ReadQuestionLine(line)) recent.push_back(*question);
  }
  if (recent.size() > FocusRecentQuestions) recent.erase(recent.begin(), recent.end() - FocusRecentQuestions);
  return recent;
}

// FOCUS reading the same text as Questions.csv, on the machine whose drive C: holds it: it
// counts the questions the history's reader finds.
void CheckFocus(std::string_view text) {
  CheckFocusWord();
  Require(Focus.On);
  std::map<int, NoteFigures> expected = FiguresByNote(RecentQuestions(text));
  size_t asked = 0;
  for (int note = 0; note < 128; ++note) {
    const NoteFigures& figures = expected[note];
    Require(Focus.Asked[note] == figures.Asked && Focus.Missed[note] == figures.Missed);
    Require(Focus.Missed[note] <= Focus.Asked[note]);
    asked += Focus.Asked[note];
    uint32_t weight = FocusWeight(static_cast<uint8_t>(note));
    Require(weight >= LightestFocus && weight <= HeaviestFocus);
  }
  Require(asked <= FocusRecentQuestions);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Drive C: for the whole run.
  static pc_test::TempFolder folder;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReader(text);
  pc_test::WriteHostFile(folder.Path / QuestionsFileName, std::string(text));
  pc::MachineConfig config;
  config.DriveFolder = folder.Path;
  config.ProgramWords = {"focus"};
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  FuzzedDataProvider given(data, size);
  CheckWriter(given);
  ResetProgramState();
  FindHomeDirectory();
  CheckFocus(text);
  return 0;
}
