#include "practice/focus_choice.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>

#include "pc/pc.h"
#include "practice/dos_file.h"
#include "practice/history_files.h"
#include "practice/home_directory.h"
#include "practice/key_signature.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"

namespace {

constexpr uint32_t BaseWeight = 4, MissWeight = 32, SlowWeight = 8;
constexpr double TenthsPerSecond = 10;

void LoadHistory() {
  uint16_t handle = 0;
  if (DosOpenForReading(HomeDirectory + std::string(QuestionsFileName), handle) != DosSuccess) return;
  DosFileReader reader(handle);
  std::deque<QuestionRecord> recent;
  std::string line;
  // A line longer than any record is damaged; it is skipped without being held whole.
  constexpr size_t LongestLine = 200;
  bool tooLong = false;
  for (;;) {
    int byte = reader.Peek();
    if (byte < 0 || byte == '\n') {
      if (std::optional<QuestionRecord> question = tooLong ? std::nullopt : ReadQuestionLine(line)) {
        recent.push_back(std::move(*question));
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
  for (const auto& [note, figures] : FiguresByNote({recent.begin(), recent.end()})) {
    const auto at = static_cast<size_t>(note);
    Focus.Asked[at] = static_cast<uint16_t>(figures.Asked);
    Focus.Missed[at] = static_cast<uint16_t>(figures.Missed);
    // The seconds were written in tenths, so their sum rounds back to whole tenths; a sum beyond
    // what the count holds stays at its largest, the slowest it can show.
    Focus.Tenths[at] = static_cast<uint32_t>(
        std::min<long long>(std::llround(figures.Seconds * TenthsPerSecond), std::numeric_limits<uint32_t>::max()));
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
  // A step weighs as the note the key makes of it sounds; a sign is drawn after the step.
  auto weightOf = [](int step) {
    return FocusWeight(SoundingNote(PracticeKey.Key, static_cast<StaffStep>(step), Accidental::None));
  };
  uint32_t total = 0;
  for (int step : steps) total += weightOf(step);
  uint32_t draw = RandomBelow(static_cast<uint16_t>(std::min<uint32_t>(total, 65535)));
  for (int step : steps) {
    const uint32_t weight = weightOf(step);
    if (draw < weight) return step;
    draw -= weight;
  }
  return steps.back();
}
