#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The files on drive C: that the program appends its practices to.
inline constexpr const char* HistoryFileName = "History.csv";
inline constexpr const char* QuestionsFileName = "Questions.csv";

// A practice's line of History.csv.
struct SessionRecord {
  std::string Started;  // YYYY-MM-DD HH:MM:SS
  int Range = 0;
  std::string RangeName;
  int Asked = 0, RightFirstTime = 0, LongestStreak = 0;
  double Seconds = 0, AverageSeconds = 0;
};

// A question's line of Questions.csv: one answered right, after `Tries` tries.
struct QuestionRecord {
  std::string Started;
  int Question = 0, Note = 0;
  std::string NoteName, Staff;
  int Tries = 0;
  double Seconds = 0;
};

// A line read back; none for the header, and for a damaged or foreign line, which is skipped.
std::optional<SessionRecord> ReadSessionLine(std::string_view line);
std::optional<QuestionRecord> ReadQuestionLine(std::string_view line);
// Every whole record of a file's text, in order.
std::vector<SessionRecord> ReadSessions(std::string_view csv);
std::vector<QuestionRecord> ReadQuestions(std::string_view csv);

// What the questions tell of each note asked, by MIDI number: missed means not right the first time.
struct NoteFigures {
  std::string Name;
  int Asked = 0, Missed = 0;
  double Seconds = 0;
};
std::map<int, NoteFigures> FiguresByNote(const std::vector<QuestionRecord>& questions);

// What --history prints: the last `sessions` practices as a table, then the notes most often
// missed the first time, with how often and their average seconds.
std::string HistoryTable(std::string_view historyCsv, std::string_view questionsCsv, size_t sessions = 15);

}  // namespace host
