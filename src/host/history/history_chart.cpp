#include "host/history/history_chart.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "practice/history_files.h"

namespace host {

namespace {

constexpr double Margin = 70, ChartTop = 60, ChartHeight = 300, StaffTop = 470, LineGap = 14;
constexpr size_t MostSessions = 100;
// Colours as red, green, blue in 0..1.
struct Rgb {
  double R, G, B;
};
constexpr Rgb Ink{0.1, 0.1, 0.1}, Grid{0.85, 0.85, 0.85}, Percent{0.12, 0.42, 0.75}, Seconds{0.9, 0.5, 0.1};

void Colour(cairo_t* c, Rgb rgb) { cairo_set_source_rgb(c, rgb.R, rgb.G, rgb.B); }

void Text(cairo_t* c, double x, double y, const std::string& text, double size, bool centred = false) {
  cairo_set_font_size(c, size);
  cairo_text_extents_t extents;
  cairo_text_extents(c, text.c_str(), &extents);
  cairo_move_to(c, centred ? x - extents.width / 2 - extents.x_bearing : x, y);
  cairo_show_text(c, text.c_str());
}

// The practices over time: percent right the first time on the left scale, seconds per question
// on the right.
void DrawSessions(cairo_t* c, const std::vector<SessionRecord>& all) {
  std::vector<SessionRecord> sessions(all.end() - static_cast<long>(std::min(all.size(), MostSessions)), all.end());
  double left = Margin, right = HistoryChartWidth - Margin, top = ChartTop, bottom = ChartTop + ChartHeight;
  Colour(c, Ink);
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  Text(c, left, 35, "Practices", 20);
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  Colour(c, Percent);
  Text(c, left + 130, 35, "right the first time", 15);
  Colour(c, Seconds);
  Text(c, left + 290, 35, "seconds per question", 15);
  double slowest = 1;
  for (const SessionRecord& s : sessions) slowest = std::max(slowest, s.AverageSeconds);
  slowest = std::ceil(slowest / 4) * 4;
  cairo_set_line_width(c, 1);
  for (int step = 0; step <= 4; ++step) {
    double y = bottom - (bottom - top) * step / 4;
    Colour(c, Grid);
    cairo_move_to(c, left, y);
    cairo_line_to(c, right, y);
    cairo_stroke(c);
    Colour(c, Percent);
    Text(c, left - 50, y + 5, std::to_string(step * 25) + "%", 13);
    Colour(c, Seconds);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.0fs", slowest * step / 4);
    Text(c, right + 8, y + 5, seconds, 13);
  }
  if (sessions.empty()) {
    Colour(c, Ink);
    Text(c, (left + right) / 2, (top + bottom) / 2, "No practice recorded yet", 18, true);
    return;
  }
  auto x = [&](size_t i) { return sessions.size() == 1 ? (left + right) / 2 : left + (right - left) * i / (sessions.size() - 1); };
  auto plot = [&](Rgb rgb, auto value) {
    Colour(c, rgb);
    cairo_set_line_width(c, 3);
    for (size_t i = 0; i < sessions.size(); ++i) {
      double y = bottom - (bottom - top) * std::clamp(value(sessions[i]), 0.0, 1.0);
      if (i == 0) cairo_move_to(c, x(i), y);
      else cairo_line_to(c, x(i), y);
    }
    cairo_stroke(c);
    for (size_t i = 0; i < sessions.size(); ++i) {
      cairo_arc(c, x(i), bottom - (bottom - top) * std::clamp(value(sessions[i]), 0.0, 1.0), 4, 0, 2 * M_PI);
      cairo_fill(c);
    }
  };
  plot(Percent, [](const SessionRecord& s) { return s.Asked ? static_cast<double>(s.RightFirstTime) / s.Asked : 0.0; });
  plot(Seconds, [&](const SessionRecord& s) { return s.AverageSeconds / slowest; });
  Colour(c, Ink);
  Text(c, left, bottom + 22, sessions.front().Started.substr(0, 10), 13);
  Text(c, right, bottom + 22, sessions.back().Started.substr(0, 10), 13, true);
}

// Steps on the grand staff: one for each letter name, C4 at 0.
int StaffStep(int note) {
  static constexpr int Steps[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  int octave = note / 12 - 5;
  return octave * 7 + Steps[note % 12];
}

// The grand staff with each note asked, coloured by how often it was missed the first time.
void DrawStaff(cairo_t* c, const std::vector<QuestionRecord>& questions) {
  std::map<int, NoteFigures> notes = FiguresByNote(questions);
  Colour(c, Ink);
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  Text(c, Margin, StaffTop - 40, "Notes: green never missed the first time, red always", 20);
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Middle C sits a step below the treble staff's lowest line and above the bass staff's top.
  double middleC = StaffTop + 6 * LineGap;
  auto y = [&](int step) { return middleC - step * LineGap / 2; };
  double left = Margin, right = HistoryChartWidth - Margin;
  cairo_set_line_width(c, 1.5);
  for (int line = 0; line < 5; ++line) {
    for (int step : {2 + 2 * line, -2 - 2 * line}) {
      cairo_move_to(c, left, y(step));
      cairo_line_to(c, right, y(step));
    }
  }
  cairo_stroke(c);
  Text(c, left, y(12) - 6, "treble", 12);
  Text(c, left, y(-12) + 16, "bass", 12);
  if (notes.empty()) return;
  double gap = std::min(60.0, (right - left - 80) / static_cast<double>(notes.size()));
  double x = left + 60;
  for (const auto& [note, f] : notes) {
    int step = StaffStep(note);
    // Ledger lines between the note and the staff.
    Colour(c, Ink);
    for (int ledger = step >= 0 ? 12 : -12; step >= 0 ? ledger <= step : ledger >= step; ledger += step >= 0 ? 2 : -2) {
      cairo_move_to(c, x - 14, y(ledger));
      cairo_line_to(c, x + 14, y(ledger));
    }
    if (step == 0) {
      cairo_move_to(c, x - 14, y(0));
      cairo_line_to(c, x + 14, y(0));
    }
    cairo_stroke(c);
    double missed = static_cast<double>(f.Missed) / f.Asked;
    cairo_set_source_rgb(c, 0.15 + 0.75 * missed, 0.7 - 0.55 * missed, 0.2);
    cairo_save(c);
    cairo_translate(c, x, y(step));
    cairo_scale(c, 1.4, 1);
    cairo_arc(c, 0, 0, LineGap / 2 - 1, 0, 2 * M_PI);
    cairo_restore(c);
    cairo_fill(c);
    Colour(c, Ink);
    Text(c, x, StaffTop + 14 * LineGap + 30, f.Name, 12, true);
    char rate[16];
    std::snprintf(rate, sizeof rate, "%.0f%%", missed * 100);
    Text(c, x, StaffTop + 14 * LineGap + 46, rate, 11, true);
    x += gap;
  }
}

}  // namespace

bool DrawHistoryChart(std::string_view historyCsv, std::string_view questionsCsv, const std::string& path,
                      std::string& error) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, HistoryChartWidth, HistoryChartHeight), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* c = context.get();
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  DrawSessions(c, ReadSessions(historyCsv));
  DrawStaff(c, ReadQuestions(questionsCsv));
  cairo_surface_flush(surface.get());
  cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "cannot write the chart " + path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace host
