#pragma once
// A practice the page may lose before its report (a reload, a closed tab, a page left, the wasm
// aborting): its lines as the exit chain would add them now, kept in the browser's storage after
// each answer and added to drive C: at the next start, as the desktop adds a practice ended early.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "practice/session_clock.h"
#include "practice/session_score.h"

namespace host {

struct LeftPractice {
  std::string Started;        // its first question's time, which names it in History.csv
  std::string QuestionsName;  // the files' full DOS names
  std::string HistoryName;
  std::string Questions;      // the lines to add to each
  std::string History;
  bool operator==(const LeftPractice&) const = default;
};

// What moves on with each answer; the lines are made again only when it changed.
struct PracticeProgress {
  bool Started = false;
  bool Kept = false;
  size_t Answered = 0;
  SessionScoreRecord Score;
  SessionClockRecord Clock;
  bool operator==(const PracticeProgress&) const = default;
};
PracticeProgress CurrentProgress();

// The practice under way that the exit chain would add now, from the program's own functions;
// none before the first question answered right and once its lines were written or tried.
std::optional<LeftPractice> PracticeToKeep();
// A practice seen to its report, with the lines its report's save wrote: its copy stands in for
// them until they are in the browser's storage.
std::optional<LeftPractice> PracticeReported();

// Adds each practice not yet in its History.csv (a line there starting with its start time) to
// the files of the drive at `folder`, all or nothing each, as the exit chain adds one. Gives the
// lines that say what was not added, as the desktop says them after a run; empty when all was.
std::string AddLeftPractices(const std::filesystem::path& folder, const std::vector<LeftPractice>& practices);

}  // namespace host
