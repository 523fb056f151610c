#include "host/history/history_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace host {

namespace {

// Far beyond any practice, and within what a whole number holds.
constexpr double LongestSeconds = 1e15;

// The fields of a CSV line; a field in double quotes may hold commas and "" for a quote. None
// when a quote is left open.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c != '"') fields.back() += c;
      else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

bool Whole(const std::string& text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// A count of seconds: "inf" and "nan" are no such count.
bool Real(const std::string& text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0;
}

// YYYY-MM-DD HH:MM:SS, digits where digits go.
bool Stamp(const std::string& text) {
  static constexpr std::string_view Shape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != Shape.size()) return false;
  for (size_t i = 0; i < Shape.size(); ++i)
    if (Shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != Shape[i]) return false;
  return true;
}

void Append(std::string& out, const char* format, auto... values) {
  char line[256];
  int length = std::snprintf(line, sizeof line, format, values...);
  if (length > 0) out.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

template <typename Record, typename Read>
std::vector<Record> ReadAll(std::string_view text, Read read) {
  std::vector<Record> records;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (std::optional<Record> record = read(line)) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

std::optional<SessionRecord> ReadSessionLine(std::string_view line) {
  std::optional<std::vector<std::string>> f = Fields(line);
  SessionRecord r;
  if (!f || f->size() != 8 || !Stamp((*f)[0]) || !Whole((*f)[1], r.Range) || r.Range > 14 || !Whole((*f)[3], r.Asked) ||
      !Whole((*f)[4], r.RightFirstTime) || !Whole((*f)[5], r.LongestStreak) || !Real((*f)[6], r.Seconds) ||
      !Real((*f)[7], r.AverageSeconds))
    return std::nullopt;
  r.Started = (*f)[0];
  r.RangeName = (*f)[2];
  return r;
}

std::optional<QuestionRecord> ReadQuestionLine(std::string_view line) {
  std::optional<std::vector<std::string>> f = Fields(line);
  QuestionRecord r;
  if (!f || f->size() != 7 || !Stamp((*f)[0]) || !Whole((*f)[1], r.Question) || !Whole((*f)[2], r.Note) ||
      r.Note > 127 || ((*f)[4] != "treble" && (*f)[4] != "bass") || !Whole((*f)[5], r.Tries) || r.Tries < 1 ||
      !Real((*f)[6], r.Seconds))
    return std::nullopt;
  r.Started = (*f)[0];
  r.NoteName = (*f)[3];
  r.Staff = (*f)[4];
  return r;
}

std::vector<SessionRecord> ReadSessions(std::string_view csv) { return ReadAll<SessionRecord>(csv, ReadSessionLine); }

std::vector<QuestionRecord> ReadQuestions(std::string_view csv) { return ReadAll<QuestionRecord>(csv, ReadQuestionLine); }

std::map<int, NoteFigures> FiguresByNote(const std::vector<QuestionRecord>& questions) {
  std::map<int, NoteFigures> notes;
  for (const QuestionRecord& q : questions) {
    NoteFigures& n = notes[q.Note];
    n.Name = q.NoteName;
    ++n.Asked;
    n.Missed += q.Tries > 1;
    n.Seconds += q.Seconds;
  }
  return notes;
}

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
