#include "practice/focus_choice.h"

#include <algorithm>
#include <deque>
#include <string>

#include "pc/pc.h"
#include "practice/dos_file.h"
#include "practice/home_directory.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"

namespace {

constexpr uint32_t BaseWeight = 4, MissWeight = 32, SlowWeight = 8;

struct Answer {
  uint8_t Note;
  bool Missed;
  uint32_t Tenths;
};

// A Questions.csv line: started,question,note,note_name,staff,tries,seconds. None for the header
// and for a damaged line.
bool ReadAnswer(const std::string& line, Answer& answer) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') fields.emplace_back();
    else if (c != '\r') fields.back() += c;
  }
  if (fields.size() != 7) return false;
  auto whole = [](const std::string& text, uint32_t& value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
  };
  uint32_t note = 0, tries = 0, seconds = 0, tenth = 0;
  size_t point = fields[6].find('.');
  if (!whole(fields[2], note) || note > 127 || !whole(fields[5], tries) || tries == 0 ||
      !whole(fields[6].substr(0, point), seconds) ||
      (point != std::string::npos && (fields[6].size() != point + 2 || !whole(fields[6].substr(point + 1), tenth))))
    return false;
  answer = {static_cast<uint8_t>(note), tries > 1, seconds * 10 + tenth};
  return true;
}

void LoadHistory() {
  uint16_t handle = 0;
  if (DosOpenForReading(HomeDirectory + std::string(QuestionsFileName), handle) != DosSuccess) return;
  DosFileReader reader(handle);
  std::deque<Answer> recent;
  std::string line;
  // A line longer than any record is damaged; it is skipped without being held whole.
  constexpr size_t LongestLine = 200;
  bool tooLong = false;
  for (;;) {
    int byte = reader.Peek();
    if (byte < 0 || byte == '\n') {
      Answer answer{};
      if (!tooLong && ReadAnswer(line, answer)) {
        recent.push_back(answer);
        if (recent.size() > FocusRecentQuestions) recent.pop_front();
      }
      line.clear();
      tooLong = false;
      if (byte < 0) break;
    } else if (line.size() < LongestLine) {
      line += static_cast<char>(byte);
    } else {
      tooLong = true;
    }
    reader.Advance();
  }
  DosCloseFile(handle);
  for (const Answer& answer : recent) {
    ++Focus.Asked[answer.Note];
    Focus.Missed[answer.Note] += answer.Missed;
    Focus.Tenths[answer.Note] += answer.Tenths;
  }
}

}  // namespace

void CheckFocusWord() {
  Focus = {};
  for (int i = 1; i <= pc::ParamCount(); ++i) {
    std::string word = pc::ParamStr(i);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    if (word == "FOCUS") Focus.On = true;
  }
  if (Focus.On) LoadHistory();
}

uint32_t FocusWeight(uint8_t note) {
  uint32_t weight = BaseWeight;
  uint32_t asked = Focus.Asked[note];
  if (asked == 0) return weight;
  weight += (MissWeight * Focus.Missed[note] + asked / 2) / asked;
  uint64_t allAsked = 0, allTenths = 0;
  for (int each = 0; each < 128; ++each) {
    allAsked += Focus.Asked[static_cast<size_t>(each)];
    allTenths += Focus.Tenths[static_cast<size_t>(each)];
  }
  // Slower than the average note: up to SlowWeight more at twice its time and beyond.
  uint64_t mine = Focus.Tenths[note] * allAsked, average = allTenths * asked;
  if (average > 0 && mine > average) weight += static_cast<uint32_t>(std::min<uint64_t>(SlowWeight, SlowWeight * (mine - average) / average));
  return weight;
}

int ChooseFocusedStep(const std::vector<int>& steps) {
  uint32_t total = 0;
  for (int step : steps) total += FocusWeight(StaffStepToMidiNote(static_cast<StaffStep>(step)));
  uint32_t draw = RandomBelow(static_cast<uint16_t>(std::min<uint32_t>(total, 65535)));
  for (int step : steps) {
    uint32_t weight = FocusWeight(StaffStepToMidiNote(static_cast<StaffStep>(step)));
    if (draw < weight) return step;
    draw -= weight;
  }
  return steps.back();
}
