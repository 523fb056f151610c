#pragma once
// Reading back History.csv and Questions.csv, the lines practice_history writes: a line or a
// file's text at a time, for FOCUS and for the hosts' --history and --history-chart. Works on
// text only; the callers read the files.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ninth field of a History.csv line whose practice ended without its report (the window
// closed, a signal): the practice as far as it went. A line of a practice that ended with its
// report has eight fields, as it always had.
inline constexpr std::string_view EndedEarlyField = "ended early";
// Fields after the eight of a practice in a key (KEY=, ACCIDENTALS): "key Bb", then
// "accidentals" when signs were asked; "ended early" comes after them.
inline constexpr std::string_view KeyFieldPrefix = "key ";
inline constexpr std::string_view AccidentalsField = "accidentals";

// A practice's line of History.csv.
struct SessionRecord {
  std::string Started;  // YYYY-MM-DD HH:MM:SS
  int Range = 0;
  std::string RangeName;
  int Asked = 0, RightFirstTime = 0, LongestStreak = 0;
  double Seconds = 0, AverageSeconds = 0;
  bool EndedEarly = false;
  std::string Key;            // the key's name; empty for a practice without a key word
  bool Accidentals = false;
};

// A question's line of Questions.csv: one answered right, after `Tries` tries.
struct QuestionRecord {
  std::string Started;
  int Question = 0, Note = 0;
  std::string NoteName, Staff;
  int Tries = 0;
  double Seconds = 0;  // with one decimal at most, as written
};

// A line read back, with or without its CR; none for the header, and for a damaged or foreign
// line, which is skipped.
std::optional<SessionRecord> ReadSessionLine(std::string_view line);
std::optional<QuestionRecord> ReadQuestionLine(std::string_view line);
// Every whole record of a file's text, in order.
std::vector<SessionRecord> ReadSessions(std::string_view text);
std::vector<QuestionRecord> ReadQuestions(std::string_view text);

// What the questions tell of each note asked, by MIDI number: missed means not right the first time.
struct NoteFigures {
  std::string Name;  // as its latest question named it: one name where keys wrote it as A#4 and Bb4
  int Asked = 0, Missed = 0;
  double Seconds = 0;
};
std::map<int, NoteFigures> FiguresByNote(const std::vector<QuestionRecord>& questions);
