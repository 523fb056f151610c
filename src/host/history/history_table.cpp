#include "host/history/history_table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "host/history/history_figures.h"
#include "practice/history_files.h"

namespace host {

namespace {

// Far beyond any practice, and within what a whole number holds.
constexpr double LongestSeconds = 1e15;
constexpr size_t MostNotes = 12;
// "YYYY-MM-DD HH:MM": the minute a practice started is all a student needs of it.
constexpr size_t StartedWidth = 16;

void Append(std::string& out, const char* format, auto... values) {
  char line[256];
  int length = std::snprintf(line, sizeof line, format, values...);
  if (length > 0) out.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

// Each head in two lines, the upper one read first, so that the columns stay narrow.
void AppendSessionHeads(std::string& out) {
  for (bool upper : {true, false})
    Append(out, "%-*s  %-*s  %5s  %10s  %7s  %6s  %8s\n", static_cast<int>(StartedWidth), upper ? "" : "started",
           static_cast<int>(RangeColumnWidth),
           upper ? "" : "range", upper ? "" : "asked", upper ? "right" : "first time", upper ? "longest" : "streak",
           upper ? "" : "time", upper ? "seconds" : "per note");
}

// The range's name wrapped to the column, the key after it on its last line where it fits, else
// on a line of its own: the key is never broken, and the table keeps its width.
std::vector<std::string> RangeLines(const SessionRecord& s) {
  std::vector<std::string> lines = WrapWords(s.RangeName, RangeColumnWidth);
  const std::string key = KeyText(s);
  if (key.empty()) return lines;
  std::string& last = lines.back();
  if (last.empty()) last = key;
  else if (last.size() + 1 + key.size() <= RangeColumnWidth) last += " " + key;
  else lines.push_back(key);
  return lines;
}

void AppendNoteHeads(std::string& out) {
  for (bool upper : {true, false})
    Append(out, "%-4s  %5s  %10s  %8s\n", upper ? "" : "note", upper ? "" : "asked", upper ? "missed the" : "first time",
           upper ? "seconds" : "per note");
}

}  // namespace

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string HistoryTable(std::string_view historyCsv, std::string_view questionsCsv, size_t sessions) {
  std::vector<SessionRecord> history = ReadSessions(historyCsv);
  std::vector<QuestionRecord> questions = ReadQuestions(questionsCsv);
  std::map<std::string, double> byStart = SecondsPerNoteByStart(questions);
  std::string out;
  if (history.empty()) {
    out += "No practice recorded yet.\n";
  } else {
    size_t shown = std::min(sessions, history.size());
    Append(out, "The last %zu of %zu practices:\n", shown, history.size());
    AppendSessionHeads(out);
    for (size_t i = history.size() - shown; i < history.size(); ++i) {
      const SessionRecord& s = history[i];
      // In wide numbers: a damaged line may hold any count the fields can.
      long long percent = s.Asked ? (s.RightFirstTime * 100LL + s.Asked / 2) / s.Asked : 0;
      auto seconds = static_cast<long long>(std::min(s.Seconds, LongestSeconds));
      std::vector<std::string> range = RangeLines(s);
      // The mark of a practice that ended without its report sits under its start.
      if (s.EndedEarly && range.size() < 2) range.emplace_back();
      Append(out, "%-*.*s  %-*s  %5d  %9lld%%  %7d  %3lld:%02lld  %7.2fs\n", static_cast<int>(StartedWidth),
             static_cast<int>(StartedWidth), s.Started.c_str(), static_cast<int>(RangeColumnWidth), range[0].c_str(),
             s.Asked, percent, s.LongestStreak, seconds / 60, seconds % 60, SecondsPerNote(s, byStart));
      for (size_t line = 1; line < range.size(); ++line) {
        std::string under = line == 1 && s.EndedEarly ? "(ended early)" : "";
        out += under + std::string(StartedWidth + 2 - under.size(), ' ') + range[line];
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += '\n';
      }
    }
  }
  std::map<int, NoteFigures> notes = FiguresByNote(questions);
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
  AppendNoteHeads(out);
  for (size_t i = 0; i < std::min(missed.size(), MostNotes); ++i) {
    const NoteFigures& n = missed[i].second;
    std::string times;
    Append(times, "%d (%d%%)", n.Missed, (n.Missed * 100 + n.Asked / 2) / n.Asked);
    Append(out, "%-4s  %5d  %10s  %7.1fs\n", n.Name.c_str(), n.Asked, times.c_str(), n.Seconds / n.Asked);
  }
  return out;
}

}  // namespace host
