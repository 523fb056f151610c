// History.csv and Questions.csv, whatever they hold: every record read has its fields in range,
// and written again as the program writes its lines it reads back the same; the table and the
// notes' figures hold together; the lines the program writes read back as what it recorded;
// and FOCUS, reading the same file, keeps each note's weight within its bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/history/history_table.h"
#include "pc/pc.h"
#include "practice/focus_choice.h"
#include "practice/home_directory.h"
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
constexpr uint32_t LightestFocus = 4, HeaviestFocus = 4 + 32 + 8;

std::string Number(double value) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  Require(error == std::errc());
  return std::string(text, end);
}

std::string Line(const host::SessionRecord& r) {
  return r.Started + "," + std::to_string(r.Range) + "," + CsvQuoted(r.RangeName) + "," + std::to_string(r.Asked) + "," +
         std::to_string(r.RightFirstTime) + "," + std::to_string(r.LongestStreak) + "," + Number(r.Seconds) + "," +
         Number(r.AverageSeconds) + "\r\n";
}

std::string Line(const host::QuestionRecord& r) {
  return r.Started + "," + std::to_string(r.Question) + "," + std::to_string(r.Note) + "," + CsvQuoted(r.NoteName) + "," +
         r.Staff + "," + std::to_string(r.Tries) + "," + Number(r.Seconds) + "\r\n";
}

bool SameSession(const host::SessionRecord& a, const host::SessionRecord& b) {
  return a.Started == b.Started && a.Range == b.Range && a.RangeName == b.RangeName && a.Asked == b.Asked &&
         a.RightFirstTime == b.RightFirstTime && a.LongestStreak == b.LongestStreak && a.Seconds == b.Seconds &&
         a.AverageSeconds == b.AverageSeconds;
}

bool SameQuestion(const host::QuestionRecord& a, const host::QuestionRecord& b) {
  return a.Started == b.Started && a.Question == b.Question && a.Note == b.Note && a.NoteName == b.NoteName &&
         a.Staff == b.Staff && a.Tries == b.Tries && a.Seconds == b.Seconds;
}

void CheckReader(std::string_view text) {
  for (const host::SessionRecord& r : host::ReadSessions(text)) {
    Require(r.Range >= 0 && r.Range <= LastRange && r.Asked >= 0 && r.RightFirstTime >= 0 && r.LongestStreak >= 0);
    Require(std::isfinite(r.Seconds) && r.Seconds >= 0 && std::isfinite(r.AverageSeconds) && r.AverageSeconds >= 0);
    std::vector<host::SessionRecord> again = host::ReadSessions(Line(r));
    Require(again.size() == 1 && SameSession(again[0], r));
  }
  std::vector<host::QuestionRecord> questions = host::ReadQuestions(text);
  for (const host::QuestionRecord& r : questions) {
    Require(r.Note >= 0 && r.Note <= 127 && r.Tries >= 1 && (r.Staff == "treble" || r.Staff == "bass"));
    Require(std::isfinite(r.Seconds) && r.Seconds >= 0);
    std::vector<host::QuestionRecord> again = host::ReadQuestions(Line(r));
    Require(again.size() == 1 && SameQuestion(again[0], r));
  }
  size_t asked = 0;
  for (const auto& [note, figures] : host::FiguresByNote(questions)) {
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
  SessionScore.Asked = given.ConsumeIntegralInRange<int16_t>(0, INT16_MAX);
  SessionScore.RightFirstTime = given.ConsumeIntegralInRange<int16_t>(0, SessionScore.Asked);
  SessionScore.LongestStreak = given.ConsumeIntegralInRange<int16_t>(0, SessionScore.RightFirstTime);
  SessionClock = {.ClockStarted = true, .StartMark = Mark(given), .LatestMark = Mark(given)};
  PracticeHistory.Started = true;
  PracticeHistory.StartedText = Digits(given, 4) + "-" + Digits(given, 2) + "-" + Digits(given, 2) + " " +
                                Digits(given, 2) + ":" + Digits(given, 2) + ":" + Digits(given, 2);
  int answered = given.ConsumeIntegralInRange(0, 20);
  for (int i = 0; i < answered; ++i)
    PracticeHistory.Answered.push_back({.Note = given.ConsumeIntegralInRange<uint8_t>(0, 127),
                                        .Bass = given.ConsumeBool(),
                                        .Tries = given.ConsumeIntegralInRange<uint16_t>(1, UINT16_MAX),
                                        .Hundredths = given.ConsumeIntegralInRange<int32_t>(0, HundredthsPerDay)});

  std::vector<host::SessionRecord> sessions = host::ReadSessions(HistoryLine());
  Require(sessions.size() == 1);
  const host::SessionRecord& s = sessions[0];
  Require(s.Started == PracticeHistory.StartedText && s.Range == PracticeRange && s.RangeName == RangeMenuText(PracticeRange));
  Require(s.Asked == SessionScore.Asked && s.RightFirstTime == SessionScore.RightFirstTime &&
          s.LongestStreak == SessionScore.LongestStreak && s.Seconds == SessionSeconds());
  Require(s.AverageSeconds == std::strtod(AverageTimeText().c_str(), nullptr));

  std::vector<host::QuestionRecord> questions = host::ReadQuestions(QuestionLines());
  Require(questions.size() == PracticeHistory.Answered.size());
  for (size_t i = 0; i < questions.size(); ++i) {
    const host::QuestionRecord& q = questions[i];
    const AnsweredQuestion& a = PracticeHistory.Answered[i];
    Require(q.Started == PracticeHistory.StartedText && q.Question == static_cast<int>(i + 1) && q.Note == a.Note &&
            q.NoteName == NoteName(a.Note) && q.Staff == (a.Bass ? "bass" : "treble") && q.Tries == a.Tries);
    // Written in tenths, halves up.
    Require(std::fabs(q.Seconds - a.Hundredths / 100.0) <= 0.05 + 1e-9);
  }
}

// FOCUS reading the same text as Questions.csv, on the machine whose drive C: holds it.
void CheckFocus() {
  CheckFocusWord();
  Require(Focus.On);
  size_t asked = 0;
  for (int note = 0; note < 128; ++note) {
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
  CheckFocus();
  return 0;
}
