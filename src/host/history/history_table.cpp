#include "host/history/history_table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "practice/history_files.h"

namespace host {

namespace {

// Far beyond any practice, and within what a whole number holds.
constexpr double LongestSeconds = 1e15;

void Append(std::string& out, const char* format, auto... values) {
  char line[256];
  int length = std::snprintf(line, sizeof line, format, values...);
  if (length > 0) out.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

}  // namespace

std::string HistoryTable(std::string_view historyCsv, std::string_view questionsCsv, size_t sessions) {
  std::vector<SessionRecord> history = ReadSessions(historyCsv);
  std::string out;
  if (history.empty()) {
    out += "No practice recorded yet: a practice is recorded when it ends with its report.\n";
  } else {
    size_t shown = std::min(sessions, history.size());
    Append(out, "The last %zu of %zu practices:\n", shown, history.size());
    Append(out, "%-19s  %-34s %5s %7s %6s %8s %8s\n", "started", "range", "asked", "first", "streak", "time",
           "per note");
    for (size_t i = history.size() - shown; i < history.size(); ++i) {
      const SessionRecord& s = history[i];
      // In wide numbers: a damaged line may hold any count the fields can.
      long long percent = s.Asked ? (s.RightFirstTime * 100LL + s.Asked / 2) / s.Asked : 0;
      auto seconds = static_cast<long long>(std::min(s.Seconds, LongestSeconds));
      Append(out, "%-19s  %-34.34s %5d %6lld%% %6d %5lld:%02lld %7.2fs\n", s.Started.c_str(), s.RangeName.c_str(),
             s.Asked, percent, s.LongestStreak, seconds / 60, seconds % 60, s.AverageSeconds);
    }
  }
  std::map<int, NoteFigures> notes = FiguresByNote(ReadQuestions(questionsCsv));
  std::vector<std::pair<int, NoteFigures>> missed;
  for (auto& [note, figures] : notes)
    if (figures.Missed > 0) missed.emplace_back(note, figures);
  // Most often missed first, by rate, then by how often.
  std::sort(missed.begin(), missed.end(), [](const auto& a, const auto& b) {
    long long left = static_cast<long long>(a.second.Missed) * b.second.Asked;
    long long right = static_cast<long long>(b.second.Missed) * a.second.Asked;
    if (left != right) return left > right;
    if (a.second.Missed != b.second.Missed) return a.second.Missed > b.second.Missed;
    return a.first < b.first;
  });
  out += "\n";
  if (missed.empty()) {
    out += notes.empty() ? "No questions recorded yet.\n" : "No note missed the first time.\n";
    return out;
  }
  out += "The notes most often missed the first time:\n";
  Append(out, "%-5s %7s %7s %6s %9s\n", "note", "asked", "missed", "rate", "per note");
  for (size_t i = 0; i < std::min<size_t>(missed.size(), 12); ++i) {
    const NoteFigures& n = missed[i].second;
    Append(out, "%-5s %7d %7d %5d%% %8.1fs\n", n.Name.c_str(), n.Asked, n.Missed, (n.Missed * 100 + n.Asked / 2) / n.Asked,
           n.Seconds / n.Asked);
  }
  return out;
}

}  // namespace host
