#pragma once
// The practice history: each practice adds a line to History.csv and a line for each question
// answered right to Questions.csv, beside the settings file: at its report, or from the exit
// chain when it ended without one (the window closed, a signal), marked as ended early.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view HistoryFileName = "History.csv";
constexpr std::string_view QuestionsFileName = "Questions.csv";
constexpr std::string_view HistoryHeader =
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds";
constexpr std::string_view QuestionsHeader = "started,question,note,note_name,staff,tries,seconds";

struct AnsweredQuestion {
  uint8_t Note = 0;
  bool Bass = false;
  uint16_t Tries = 0;        // the right answer among them
  int32_t Hundredths = 0;    // from the question's drawing to its right answer
  bool Flats = false;        // its name is written with flats (Bb3), as its key or sign writes it
  bool operator==(const AnsweredQuestion&) const = default;
};

struct PracticeHistoryRecord {
  bool Started = false;
  std::string StartedText;   // YYYY-MM-DD HH:MM:SS at the first question's drawing
  int32_t DrawnAt = 0;       // hundredths since midnight when the current question was drawn
  std::vector<AnsweredQuestion> Answered;
  bool Kept = false;         // its lines were written or tried: a practice is added once
};

inline PracticeHistoryRecord PracticeHistory;

inline void ResetPracticeHistory() { PracticeHistory = {}; }

// The question cycle tells these: a question on show, and its right answer.
void NoteQuestionDrawn();
void NoteRightAnswer(uint8_t note, bool bass, uint16_t tries, bool flats = false);

// A CSV field in double quotes, each quote in it doubled.
std::string CsvQuoted(std::string_view text);
// C4 for note 60, F#2 for 42; Gb2 with flats.
std::string NoteName(uint8_t note, bool flats = false);
// The fields after the eight of a practice with a key word or ACCIDENTALS: "key Bb", and
// "accidentals" when signs were asked.
std::string KeyFields();
// The lines this session adds, each with its CR LF, from the state the report shows; a practice
// that ended without its report has the ended-early field after the eight.
std::string HistoryLine(bool endedEarly = false);
std::string QuestionLines();

// Appends text to each file, creating a missing (or empty) one with its header line first. All
// or nothing: on any failure every file is left exactly as it was. True when all was kept.
struct HistoryAppend {
  std::string Name;  // full DOS name
  std::string_view Header;
  std::string Text;
};
bool AppendToFiles(std::vector<HistoryAppend>& appends);

std::string HistoryFilePath();
std::string QuestionsFilePath();
// Both files' lines for the practice, at its report; nothing is reported either way. A practice
// with no question answered right in the end (Esc at the first question, however many wrong
// tries before it) adds nothing: it has no figures to keep.
void SavePracticeHistory();
// From the exit chain: a practice not yet kept, as far as it went when the program was ended
// (the figures its report would have shown then), marked as ended early.
void SaveEndedEarlyPractice();
