/*
 * Turns the practice under way into ready text lines, and later appends such lines to the CSV
 * files on a drive folder. PracticeToKeep and PracticeReported test the same globals but opposite
 * values of the Kept flag, so at most one of them gives a practice at a time. The start time
 * carried in each practice is its key: AddLeftPractices looks for it in the history file first and
 * skips a practice already there.
 */
#include "host/web/web_keep.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "host/data_folder.h"
#include "pc/machine.h"
#include "practice/practice_history.h"

namespace host {

namespace {

// A name that does not resolve, or a file that does not open and so reads as empty text, counts as
// not there.
bool StandsIn(const pc::DriveC& drive, const LeftPractice& practice) {
  std::filesystem::path path;
  if (drive.Resolve(practice.HistoryName, true, path) != pc::DosError::None) return false;
  std::ifstream file(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The comma closes the field, so a start of "9:1" does not match a line that begins "9:15,".
  const std::string name = practice.Started + ",";
  for (std::string_view rest = text; !rest.empty();) {
    if (rest.starts_with(name)) return true;
    const size_t end = rest.find('\n');
    // A last line without a newline has been tested by now; only the search for a further line
    // ends.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

PracticeProgress CurrentProgress() {
  return {.Started = PracticeHistory.Started,
          .Kept = PracticeHistory.Kept,
          .Answered = PracticeHistory.Answered.size(),
          .Score = SessionScore,
          .Clock = SessionClock};
}

std::optional<LeftPractice> PracticeToKeep() {
  // The exit chain's own rule: nothing once kept, nothing without a question answered right.
  if (!PracticeHistory.Started || PracticeHistory.Kept || SessionScore.Asked == 0) return std::nullopt;
  return LeftPractice{.Started = PracticeHistory.StartedText,
                      .QuestionsName = QuestionsFilePath(),
                      .HistoryName = HistoryFilePath(),
                      .Questions = QuestionLines(),
                      .History = HistoryLine(true)};
}

std::optional<LeftPractice> PracticeReported() {
  if (!PracticeHistory.Started || !PracticeHistory.Kept || SessionScore.Asked == 0) return std::nullopt;
  return LeftPractice{.Started = PracticeHistory.StartedText,
                      .QuestionsName = QuestionsFilePath(),
                      .HistoryName = HistoryFilePath(),
                      .Questions = QuestionLines(),
                      .History = HistoryLine()};
}

std::string AddLeftPractices(const std::filesystem::path& folder, const std::vector<LeftPractice>& practices) {
  if (practices.empty()) return {};
  // A machine of its own: the next run's drive reports only what that run could not keep.
  pc::Machine machine(pc::MachineConfig{.DriveFolder = folder});
  pc::MachineScope scope(machine);
  for (const LeftPractice& practice : practices) {
    // Looked up afresh for each practice, after the appends before it, so a duplicate in the list
    // is skipped once its first copy is in the file.
    if (StandsIn(machine.Drive, practice)) continue;
    // The questions first, as the exit chain writes them.
    std::vector<HistoryAppend> appends{{practice.QuestionsName, QuestionsHeader, practice.Questions},
                                       {practice.HistoryName, HistoryHeader, practice.History}};
    AppendToFiles(appends);
  }
  return LostFilesReport(machine.Drive);
}

}  // namespace host
