#include "host/web/web_history.h"

#include <cstdio>

#include "host/history/history_figures.h"
#include "host/options.h"
#include "practice/history_files.h"
#include "practice/key_signature.h"
#include "practice/practice_history.h"
#include "practice/settings_file.h"

namespace host {

namespace {

constexpr int SettingsLines = 10;
constexpr long LowestSetting = -32768, HighestSetting = 32767;
constexpr int ScaleSteps = 20;

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Colour(Rgb rgb) { return "[" + Number(rgb.R) + "," + Number(rgb.G) + "," + Number(rgb.B) + "]"; }

// The lines of a text, each without its CR; a last line ended by its line end makes no empty one.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!each(++number, line)) return;
  }
}

// A CSV file: its header first, then only lines the shared reader takes; blank lines, which the
// reader passes over, do no harm.
template <typename Read>
std::string CsvTrouble(std::string_view name, std::string_view header, std::string_view text, Read read) {
  std::string trouble;
  ForEachLine(text, [&](int number, std::string_view line) {
    if (number == 1 && line != header) trouble = std::string(name) + ": its first line is not the header of " + std::string(name);
    else if (number > 1 && !line.empty() && !read(line)) trouble = std::string(name) + ": line " + std::to_string(number) + " is damaged";
    return trouble.empty();
  });
  if (trouble.empty() && text.empty()) trouble = std::string(name) + ": the file is empty";
  return trouble;
}

// A setting as the program writes it: a whole number, a sign allowed, in 16 bits.
bool Setting(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  bool negative = !line.empty() && line.front() == '-';
  if (!line.empty() && (line.front() == '-' || line.front() == '+')) line.remove_prefix(1);
  if (line.empty() || line.size() > 6) return false;
  long value = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  return value >= LowestSetting && value <= HighestSetting;
}

std::string SettingsTrouble(std::string_view text) {
  std::string trouble;
  int settings = 0;
  ForEachLine(text, [&](int number, std::string_view line) {
    if (line.empty() && number > SettingsLines) return true;
    if (number > SettingsLines) trouble = "Clavimar.ini: it has more than ten lines";
    else if (!Setting(line)) trouble = "Clavimar.ini: line " + std::to_string(number) + " is not a number";
    else ++settings;
    return trouble.empty();
  });
  if (trouble.empty() && settings < SettingsLines)
    trouble = "Clavimar.ini: it has " + std::to_string(settings) + " of its ten settings";
  return trouble;
}

}  // namespace

std::string HistoryChartJson(std::string_view historyCsv, std::string_view questionsCsv) {
  ChartFigures figures = HistoryChartFigures(historyCsv, questionsCsv);
  std::string out = "{\"sessions\":[";
  for (size_t i = 0; i < figures.Sessions.size(); ++i) {
    const PlacedSession& p = figures.Sessions[i];
    const SessionRecord& s = p.Session;
    out += std::string(i ? "," : "") + "{\"time\":" + std::to_string(p.Time) + ",\"started\":" + Quoted(s.Started) +
           ",\"range\":" + std::to_string(s.Range) + ",\"rangeName\":" + Quoted(s.RangeName) +
           ",\"rangeColour\":" + Colour(RangeColour(s.Range)) + ",\"asked\":" + std::to_string(s.Asked) +
           ",\"rightFirstTime\":" + std::to_string(s.RightFirstTime) + ",\"secondsPerNote\":" + Number(p.SecondsPerNote) +
           ",\"at\":" + Number(p.At) +
           ",\"endedEarly\":" + (s.EndedEarly ? "true" : "false") + "}";
  }
  out += "],\"from\":" + std::to_string(figures.From) + ",\"to\":" + std::to_string(figures.To) +
         ",\"slowest\":" + Number(figures.Slowest) + ",\"marks\":[";
  for (size_t i = 0; i < figures.Marks.size(); ++i) {
    const TimeMark& mark = figures.Marks[i];
    out += std::string(i ? "," : "") + "{\"time\":" + std::to_string(mark.Seconds) + ",\"label\":" + Quoted(mark.Label) +
           ",\"context\":" + Quoted(mark.Context) + "}";
  }
  out += "],\"legend\":[";
  for (size_t i = 0; i < figures.Legend.size(); ++i) {
    const LegendEntry& entry = figures.Legend[i];
    out += std::string(i ? "," : "") + "{\"range\":" + std::to_string(entry.Range) +
           ",\"rangeColour\":" + Colour(RangeColour(entry.Range)) + ",\"name\":" + Quoted(entry.Name) + "}";
  }
  out += "],\"notes\":[";
  bool first = true;
  for (const auto& [note, f] : figures.Notes) {
    double missed = static_cast<double>(f.Missed) / f.Asked;
    out += std::string(first ? "" : ",") + "{\"note\":" + std::to_string(note) + ",\"name\":" + Quoted(f.Name) +
           ",\"step\":" + std::to_string(StaffStep(note, f.Name)) + ",\"sign\":" + std::to_string(ChartSign(note, f.Name)) +
           ",\"asked\":" + std::to_string(f.Asked) +
           ",\"missed\":" + std::to_string(f.Missed) + ",\"colour\":" + Colour(MissedColour(missed)) + "}";
    first = false;
  }
  out += "],\"scale\":[";
  for (int step = 0; step <= ScaleSteps; ++step)
    out += std::string(step ? "," : "") + Colour(MissedColour(static_cast<double>(step) / ScaleSteps));
  return out + "]}";
}

std::string DriveFileTrouble(std::string_view name, std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::string(name) + ": it is no text file";
  if (name == HistoryFileName)
    return CsvTrouble(name, HistoryHeader, text, [](std::string_view line) { return ReadSessionLine(line).has_value(); });
  if (name == QuestionsFileName)
    return CsvTrouble(name, QuestionsHeader, text, [](std::string_view line) { return ReadQuestionLine(line).has_value(); });
  if (name == SettingsFileName) return SettingsTrouble(text);
  return std::string(name) + " is none of History.csv, Questions.csv and Clavimar.ini";
}

std::string PracticeWordsJson() {
  std::string out = "[";
  for (const ProgramWord& word : ProgramWordList()) {
    if (word.Graphics) continue;
    out += std::string(out.size() > 1 ? "," : "") + "{\"word\":" + Quoted(word.Word) + ",\"does\":" + Quoted(word.Does);
    // The names the page offers for KEY=, in the circle's order, then ANY.
    if (word.Word.starts_with(KeyWordPrefix)) {
      out += ",\"values\":[";
      for (const MajorKey& key : MajorKeys) out += Quoted(key.Name) + ",";
      out += Quoted(AnyKeyName) + "]";
    }
    out += "}";
  }
  return out + "]";
}

}  // namespace host
