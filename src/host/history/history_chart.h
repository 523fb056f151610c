#pragma once
#include <string>
#include <string_view>

namespace host {

constexpr int HistoryChartWidth = 1200, HistoryChartHeight = 800;

// --history-chart: a PNG picture of the history, drawn with Cairo. Above, the practices over time:
// the share right the first time and the seconds per question. Below, a grand staff with each
// note asked, coloured from green (never missed the first time) to red (always). False with a
// one-line reason when the file cannot be written.
bool DrawHistoryChart(std::string_view historyCsv, std::string_view questionsCsv, const std::string& path,
                      std::string& error);

}  // namespace host
