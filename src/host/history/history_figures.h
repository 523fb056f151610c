#pragma once
// What the --history-chart chart shows, apart from its drawing: the practices placed on the time
// axis with its marks, the right scale's top, and the notes asked with their colours. The
// desktop draws them with Cairo; the browser page draws the same figures on its canvas.
#include <map>
#include <string_view>
#include <vector>

#include "host/history/history_time_axis.h"
#include "practice/history_files.h"

namespace host {

// Colours as red, green, blue in 0..1.
struct Rgb {
  double R, G, B;
};

// A range's colour in the chart's band, by the range's code.
Rgb RangeColour(int range);

// A note's colour on the staff for the share of its questions it was missed the first time:
// green for none, amber by one in ten, orange, then red from six in ten.
Rgb MissedColour(double share);

// Steps on the grand staff: one for each letter name, C4 at 0. A note stands on its name's
// letter: a black key named with a sharp (A#4) on the letter below, with a flat (Bb4) above.
int StaffStep(int note, std::string_view name = {});

struct PlacedSession {
  long long Time = 0;  // StampSeconds of its start
  SessionRecord Session;
};

struct ChartFigures {
  std::vector<PlacedSession> Sessions;  // the last practices with a real start, in time order
  long long From = 0, To = 0;           // the span the time axis shows
  double Slowest = 1;                   // the seconds scale's top: whole fours of seconds
  std::vector<TimeMark> Marks;
  std::map<int, NoteFigures> Notes;
};

ChartFigures HistoryChartFigures(std::string_view historyCsv, std::string_view questionsCsv);

}  // namespace host
