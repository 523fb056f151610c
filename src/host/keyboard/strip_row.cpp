// What the row under the piano keys says, and how it shortens.
#include "host/keyboard/strip_row.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace host {

namespace {

constexpr std::string_view Separator = " \u00B7 ";
constexpr std::string_view NoInterface = "no MIDI interface: piano keys cannot answer";

// The higher the rank, the longer a part stays as the row narrows.
enum Rank { StripRank, EscRank, WordsRank, OctaveRank, SoundRank, PianoRank, ListenRank };

struct Part {
  std::string Text;
  int Rank = 0;
};

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The words of the text that fit in `columns` characters; a first word longer than that, cut.
std::string FirstWords(const std::string& text, int columns) {
  int length = 0;
  size_t cut = 0, lastBreak = 0;
  for (; cut < text.size(); ++cut) {
    if (IsContinuation(text[cut])) continue;
    if (length == columns) break;
    if (text[cut] == ' ') lastBreak = cut;
    ++length;
  }
  if (cut == text.size()) return text;
  if (text[cut] == ' ') return text.substr(0, cut);
  return text.substr(0, lastBreak > 0 ? lastBreak : cut);
}

}  // namespace

int Utf8Length(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

std::string StripRowLine(const StripRowFacts& facts, int columns) {
  std::vector<Part> parts;
  if (!facts.Listening.empty()) parts.push_back({facts.Listening, ListenRank});
  if (facts.PianoKeysUsable) {
    if (!facts.PianoToggle.empty())
      parts.push_back({facts.PianoToggle + (facts.PianoKeysOn ? ": piano keys off" : ": piano keys on"), PianoRank});
    else
      parts.push_back({facts.PianoKeysOn ? "piano keys on" : "piano keys off", PianoRank});
    if (facts.PianoKeysOn && !facts.Touch)
      parts.push_back({facts.Octave.empty() ? "PgUp/PgDn octave" : "PgUp/PgDn octave, " + facts.Octave, OctaveRank});
  } else {
    parts.push_back({std::string(NoInterface), PianoRank});
  }
  if (facts.StripKey) parts.push_back({"F11 strip", StripRank});
  parts.push_back({facts.Touch ? "End ends" : "Esc ends", EscRank});
  if (!facts.Sound.empty()) parts.push_back({facts.Sound, SoundRank});
  std::string words;
  for (const std::string& word : facts.Words) words += (words.empty() ? "" : " ") + word;
  if (!words.empty()) parts.push_back({words, WordsRank});

  auto joined = [&] {
    std::string line;
    for (const Part& part : parts) line += (line.empty() ? "" : std::string(Separator)) + part.Text;
    return line;
  };
  std::string line = joined();
  while (Utf8Length(line) > columns && parts.size() > 1) {
    parts.erase(std::min_element(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.Rank < b.Rank; }));
    line = joined();
  }
  return FirstWords(line, std::max(columns, 0));
}

}  // namespace host
