#pragma once
// --history-chart: the practice history drawn with Cairo into a PNG file.
#include <string>
#include <string_view>

#include "host/history/history_figures.h"

namespace host {

constexpr int HistoryChartWidth = 1200, HistoryChartHeight = 900;

// False with a one-line reason for a file name the chart cannot have: it is a PNG picture, so
// the name ends in .png, in any case.
bool CheckChartFileName(const std::string& path, std::string& error);

// The PNG picture of the history. Above, the practices on a time axis: the share right the first
// time and the seconds per question, each practice's range in a band of colours below them, a
// practice that ended early as a ring. Below, a grand staff with each note asked in its
// MissedColour. False with a one-line reason, naming the folder, when the file cannot be written.
bool DrawHistoryChart(std::string_view historyCsv, std::string_view questionsCsv, const std::string& path,
                      std::string& error);

// The line --history-chart says when the chart is written: the file's whole path, so that it can
// be found from any folder.
std::string ChartWrittenLine(const std::string& path);

}  // namespace host
