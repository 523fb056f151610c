#include "host/history/history_figures.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace host {

namespace {

constexpr size_t MostSessions = 100;
// A shorter span, a single practice say, is shown as an hour around it.
constexpr long long ShortestSpan = 3600;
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

ChartFigures HistoryChartFigures(std::string_view historyCsv, std::string_view questionsCsv) {
  ChartFigures figures;
  std::vector<SessionRecord> all = ReadSessions(historyCsv);
  for (size_t i = all.size() - std::min(all.size(), MostSessions); i < all.size(); ++i)
    if (std::optional<long long> time = StampSeconds(all[i].Started)) figures.Sessions.push_back({*time, all[i]});
  std::stable_sort(figures.Sessions.begin(), figures.Sessions.end(),
                   [](const PlacedSession& a, const PlacedSession& b) { return a.Time < b.Time; });
  for (const PlacedSession& p : figures.Sessions) figures.Slowest = std::max(figures.Slowest, p.Session.AverageSeconds);
  figures.Slowest = std::ceil(figures.Slowest / 4) * 4;
  figures.Notes = FiguresByNote(ReadQuestions(questionsCsv));
  if (figures.Sessions.empty()) return figures;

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
  return figures;
}

}  // namespace host
