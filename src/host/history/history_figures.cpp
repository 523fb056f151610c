#include "host/history/history_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace host {

namespace {

constexpr size_t MostSessions = 100;
// A shorter span, a single practice say, is shown as five minutes around it: minutes of
// practices get an axis of minutes.
constexpr long long ShortestSpan = 5 * 60;

// Room on either side of the first and last practice, as a part of the span.
constexpr long long SpanMargins = 25;

// The missed colours' stops: a share and its colour, in between mixed.
struct Stop {
  double Share;
  Rgb Colour;
};
constexpr Stop MissedStops[] = {
    {0.0, {0.15, 0.70, 0.20}}, {0.1, {0.95, 0.68, 0.10}}, {0.3, {0.95, 0.40, 0.10}}, {0.6, {0.90, 0.15, 0.20}}};

// One colour for each range, by its code.
constexpr Rgb RangeColours[] = {
    {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.74, 0.74, 0.13}, {0.09, 0.75, 0.81}, {0.58, 0.40, 0.74},
    {0.17, 0.63, 0.17}, {0.84, 0.15, 0.16}, {0.50, 0.50, 0.50}, {0.10, 0.20, 0.50}, {0.60, 0.80, 0.20},
    {0.70, 0.50, 0.90}, {0.00, 0.50, 0.50}, {0.50, 0.00, 0.25}, {0.95, 0.75, 0.20}, {1.00, 0.40, 0.60},
};

}  // namespace

Rgb RangeColour(int range) { return RangeColours[std::clamp(range, 0, static_cast<int>(std::size(RangeColours)) - 1)]; }

Rgb MissedColour(double share) {
  share = std::clamp(std::isnan(share) ? 0.0 : share, 0.0, 1.0);
  for (size_t i = 1; i < std::size(MissedStops); ++i) {
    const Stop &low = MissedStops[i - 1], &high = MissedStops[i];
    if (share <= high.Share) {
      double t = (share - low.Share) / (high.Share - low.Share);
      return {low.Colour.R + (high.Colour.R - low.Colour.R) * t, low.Colour.G + (high.Colour.G - low.Colour.G) * t,
              low.Colour.B + (high.Colour.B - low.Colour.B) * t};
    }
  }
  return std::end(MissedStops)[-1].Colour;
}

int StaffStep(int note, std::string_view name) {
  static constexpr int Steps[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  static constexpr bool BlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  int octave = note / 12 - 5;
  const bool flat = name.size() > 1 && name[1] == 'b' && BlackKey[note % 12];
  return octave * 7 + Steps[note % 12] + (flat ? 1 : 0);
}

int ChartSign(int note, std::string_view name) {
  static constexpr int Naturals[7] = {0, 2, 4, 5, 7, 9, 11};
  constexpr int MiddleC = 60, LettersPerOctave = 7, Semitones = 12;
  int step = StaffStep(note, name);
  int octave = step >= 0 ? step / LettersPerOctave : -((-step + LettersPerOctave - 1) / LettersPerOctave);
  int natural = MiddleC + octave * Semitones + Naturals[step - octave * LettersPerOctave];
  return std::abs(note - natural) == 1 ? note - natural : 0;
}

std::string KeyText(const SessionRecord& session) {
  if (session.Key.empty()) return {};
  return "in " + session.Key + " major" + (session.Accidentals ? " + accidentals" : "");
}

std::map<std::string, double> SecondsPerNoteByStart(const std::vector<QuestionRecord>& questions) {
  std::map<std::string, std::pair<double, int>> sums;
  for (const QuestionRecord& q : questions) {
    auto& [seconds, count] = sums[q.Started];
    seconds += q.Seconds;
    ++count;
  }
  std::map<std::string, double> means;
  for (const auto& [started, sum] : sums) means.emplace(started, sum.first / sum.second);
  return means;
}

double SecondsPerNote(const SessionRecord& session, const std::map<std::string, double>& byStart) {
  auto found = byStart.find(session.Started);
  return found == byStart.end() ? session.AverageSeconds : found->second;
}

std::vector<double> StandApart(const std::vector<double>& at, double apart) {
  const size_t count = at.size();
  if (count > 1) apart = std::min(apart, 1.0 / static_cast<double>(count - 1));
  // Less the gaps before it, each place need only stay in order: the nearest such places are the
  // means of runs of them, a run pooled with the one before while it would come first.
  struct Run {
    double Sum;
    size_t Count;
    double Mean() const { return Sum / static_cast<double>(Count); }
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < count; ++i) {
    runs.push_back({at[i] - static_cast<double>(i) * apart, 1});
    while (runs.size() > 1 && runs[runs.size() - 2].Mean() > runs.back().Mean()) {
      runs[runs.size() - 2].Sum += runs.back().Sum;
      runs[runs.size() - 2].Count += runs.back().Count;
      runs.pop_back();
    }
  }
  const double highest = count ? 1 - static_cast<double>(count - 1) * apart : 1;
  std::vector<double> places;
  for (const Run& run : runs) {
    double place = std::clamp(run.Mean(), 0.0, std::max(0.0, highest));
    for (size_t i = 0; i < run.Count; ++i) places.push_back(place + static_cast<double>(places.size()) * apart);
  }
  return places;
}

ChartFigures HistoryChartFigures(std::string_view historyCsv, std::string_view questionsCsv) {
  ChartFigures figures;
  std::vector<SessionRecord> all = ReadSessions(historyCsv);
  for (size_t i = all.size() - std::min(all.size(), MostSessions); i < all.size(); ++i)
    if (std::optional<long long> time = StampSeconds(all[i].Started)) figures.Sessions.push_back({.Time = *time, .Session = all[i]});
  std::stable_sort(figures.Sessions.begin(), figures.Sessions.end(),
                   [](const PlacedSession& a, const PlacedSession& b) { return a.Time < b.Time; });
  std::vector<QuestionRecord> questions = ReadQuestions(questionsCsv);
  std::map<std::string, double> byStart = SecondsPerNoteByStart(questions);
  for (PlacedSession& p : figures.Sessions) {
    p.SecondsPerNote = SecondsPerNote(p.Session, byStart);
    figures.Slowest = std::max(figures.Slowest, p.SecondsPerNote);
  }
  figures.Slowest = std::ceil(figures.Slowest / 4) * 4;
  figures.Notes = FiguresByNote(questions);
  if (figures.Sessions.empty()) return figures;

  std::map<std::pair<int, std::string>, std::string> legend;
  for (const PlacedSession& p : figures.Sessions) {
    std::string key = KeyText(p.Session);
    legend.emplace(std::pair{p.Session.Range, key}, key.empty() ? p.Session.RangeName : p.Session.RangeName + " " + key);
  }
  for (const auto& [which, name] : legend) figures.Legend.push_back({which.first, name});

  long long from = figures.Sessions.front().Time, to = figures.Sessions.back().Time;
  if (to - from < ShortestSpan) {
    long long middle = from + (to - from) / 2;
    from = middle - ShortestSpan / 2;
    to = middle + ShortestSpan / 2;
  } else {
    long long margin = (to - from) / SpanMargins;
    from -= margin;
    to += margin;
  }
  figures.From = from;
  figures.To = to;
  figures.Marks = TimeMarks(from, to, ChooseTimeStep(to - from));
  std::vector<double> at;
  for (const PlacedSession& p : figures.Sessions)
    at.push_back(static_cast<double>(p.Time - from) / static_cast<double>(to - from));
  at = StandApart(at, SessionsApart);
  for (size_t i = 0; i < at.size(); ++i) figures.Sessions[i].At = at[i];
  return figures;
}

}  // namespace host
