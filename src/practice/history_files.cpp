#include "practice/history_files.h"

#include <charconv>
#include <cmath>

#include "input/real_chars.h"
#include "practice/key_signature.h"

namespace {

constexpr size_t SessionFields = 8, QuestionFields = 7;
constexpr int LastRange = 14, LastNote = 127;
// A question's note, tries and seconds have at most this many digits: more than a practice
// writes (tries fit 16 bits, seconds a day), so a damaged count cannot swell the figures.
constexpr size_t MostQuestionDigits = 6;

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

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The files hold no signs: "-0" is damage, not nought.
bool Whole(const std::string& text, int& value) {
  if (text.empty() || !Digit(text[0])) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ShortWhole(const std::string& text, int& value) { return text.size() <= MostQuestionDigits && Whole(text, value); }

// A count of seconds: "inf" and "nan" are no such count.
bool Real(const std::string& text, double& value) {
  if (text.empty() || !Digit(text[0])) return false;
  auto [end, error] = ReadReal(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A question's seconds as the program writes them: whole seconds and one decimal, the decimal
// left out allowed.
bool Tenths(const std::string& text, double& value) {
  size_t point = text.find('.');
  size_t whole = point == std::string::npos ? text.size() : point;
  if (whole == 0 || whole > MostQuestionDigits) return false;
  if (point != std::string::npos && (text.size() != point + 2 || !Digit(text[point + 1]))) return false;
  for (size_t i = 0; i < whole; ++i)
    if (!Digit(text[i])) return false;
  return Real(text, value);
}

// YYYY-MM-DD HH:MM:SS, digits where digits go.
bool Stamp(const std::string& text) {
  static constexpr std::string_view Shape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != Shape.size()) return false;
  for (size_t i = 0; i < Shape.size(); ++i)
    if (Shape[i] == 'd' ? !Digit(text[i]) : text[i] != Shape[i]) return false;
  return true;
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
  if (!f || f->size() < SessionFields || !Stamp((*f)[0]) || !Whole((*f)[1], r.Range) || r.Range > LastRange ||
      !Whole((*f)[3], r.Asked) || !Whole((*f)[4], r.RightFirstTime) || !Whole((*f)[5], r.LongestStreak) ||
      !Real((*f)[6], r.Seconds) || !Real((*f)[7], r.AverageSeconds))
    return std::nullopt;
  // After the eight: the key and its signs, then whether the practice ended without its report,
  // each at most once and in that order; anything else is damage.
  size_t at = SessionFields;
  auto next = [&] { return at < f->size() ? std::string_view((*f)[at]) : std::string_view(); };
  if (next().starts_with(KeyFieldPrefix)) {
    const std::string_view name = next().substr(KeyFieldPrefix.size());
    // Only as the program writes it: "key bb" or "key ANY" is no line of ours.
    const std::optional<uint8_t> key = KeyByName(name);
    if (!key || MajorKeys[*key].Name != name) return std::nullopt;
    r.Key = std::string(name);
    ++at;
    if (next() == AccidentalsField) {
      r.Accidentals = true;
      ++at;
    }
  }
  if (next() == EndedEarlyField) {
    r.EndedEarly = true;
    ++at;
  }
  if (at != f->size()) return std::nullopt;
  r.Started = (*f)[0];
  r.RangeName = (*f)[2];
  return r;
}

std::optional<QuestionRecord> ReadQuestionLine(std::string_view line) {
  std::optional<std::vector<std::string>> f = Fields(line);
  QuestionRecord r;
  if (!f || f->size() != QuestionFields || !Stamp((*f)[0]) || !Whole((*f)[1], r.Question) ||
      !ShortWhole((*f)[2], r.Note) || r.Note > LastNote || ((*f)[4] != "treble" && (*f)[4] != "bass") ||
      !ShortWhole((*f)[5], r.Tries) || r.Tries < 1 || !Tenths((*f)[6], r.Seconds))
    return std::nullopt;
  r.Started = (*f)[0];
  r.NoteName = (*f)[3];
  r.Staff = (*f)[4];
  return r;
}

std::vector<SessionRecord> ReadSessions(std::string_view text) { return ReadAll<SessionRecord>(text, ReadSessionLine); }

std::vector<QuestionRecord> ReadQuestions(std::string_view text) {
  return ReadAll<QuestionRecord>(text, ReadQuestionLine);
}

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
