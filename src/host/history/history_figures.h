#pragma once
// What the --history-chart chart shows, apart from its drawing: the practices placed on the time
// axis with its marks, the right scale's top, and the notes asked with their colours. The
// desktop draws them with Cairo; the browser page draws the same figures on its canvas.
#include <map>
#include <string>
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

// The sign the chart puts before a note's head: +1 a sharp, -1 a flat, for a note that its name
// puts on a letter whose natural note it is not (F#4 on F, Bb3 on B); 0 for none.
int ChartSign(int note, std::string_view name = {});

// A practice's key as the table and the chart's legend name it: "in Bb major", "in Bb major +
// accidentals"; empty for a practice without one.
std::string KeyText(const SessionRecord& session);

// The mean of each practice's questions' seconds in Questions.csv, by the practice's start:
// each note timed from its drawing, the first one too.
std::map<std::string, double> SecondsPerNoteByStart(const std::vector<QuestionRecord>& questions);

// A practice's seconds per note as --history and the chart show them: from its questions where
// Questions.csv has them, so that a practice of one question has its time; else History.csv's
// average, the report's figure, which leaves the first question untimed.
double SecondsPerNote(const SessionRecord& session, const std::map<std::string, double>& byStart);

// Places along the axis, from 0 to 1 and in order, each moved as little as may be so that it
// stands at least `apart` from the next, all within 0 to 1; closer still where too many for it.
std::vector<double> StandApart(const std::vector<double>& at, double apart);

// The least distance between two practices along the axis, as a part of it: on the desktop's
// chart a dot's width and a little room.
constexpr double SessionsApart = 0.012;

struct PlacedSession {
  long long Time = 0;  // StampSeconds of its start
  double At = 0;       // its place along the time axis, 0 to 1, apart from its neighbours
  double SecondsPerNote = 0;
  SessionRecord Session;
};

// A colour of the ranges' band named under it: a range, with the key where it had one.
struct LegendEntry {
  int Range = 0;
  std::string Name;
};

struct ChartFigures {
  std::vector<PlacedSession> Sessions;  // the last practices with a real start, in time order
  long long From = 0, To = 0;           // the span the time axis shows
  double Slowest = 1;                   // the seconds scale's top: whole fours of seconds
  std::vector<TimeMark> Marks;
  std::vector<LegendEntry> Legend;  // by range, then by key
  std::map<int, NoteFigures> Notes;
};

ChartFigures HistoryChartFigures(std::string_view historyCsv, std::string_view questionsCsv);

}  // namespace host
