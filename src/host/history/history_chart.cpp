#include "host/history/history_chart.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "host/history/history_time_axis.h"
#include "practice/history_files.h"

namespace host {

namespace {

constexpr double Margin = 70, ChartTop = 60, ChartHeight = 280, StaffTop = 600, LineGap = 14;
constexpr double ChartBottom = ChartTop + ChartHeight;
constexpr double BandTop = ChartBottom + 4, BandHeight = 10, MarkLabel = ChartBottom + 32, MarkContext = ChartBottom + 48;
constexpr double LegendTop = ChartBottom + 76, LegendRow = 18, DotRadius = 4;
// A sign's middle before its note's head: clear of the head and of its ledger lines.
constexpr double SignBefore = 20;
constexpr Rgb Ink{0.1, 0.1, 0.1}, Grid{0.85, 0.85, 0.85}, Paper{1, 1, 1}, Percent{0.12, 0.42, 0.75},
    Seconds{0.9, 0.5, 0.1};

void Colour(cairo_t* c, Rgb rgb) { cairo_set_source_rgb(c, rgb.R, rgb.G, rgb.B); }

// Measures in the font weight now selected, so Bold has to be set as it will be for the drawing.
// The size stays set afterwards, which Text relies on.
double TextWidth(cairo_t* c, const std::string& text, double size) {
  cairo_set_font_size(c, size);
  cairo_text_extents_t extents;
  cairo_text_extents(c, text.c_str(), &extents);
  return extents.x_advance;
}

// `y` is the baseline. The width is measured even for text that is not centred, because that call
// also sets the size.
void Text(cairo_t* c, double x, double y, const std::string& text, double size, bool centred = false) {
  double width = TextWidth(c, text, size);
  cairo_move_to(c, centred ? x - width / 2 : x, y);
  cairo_show_text(c, text.c_str());
}

void Bold(cairo_t* c, bool bold) {
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// A practice's dot: filled, or a ring for a practice that ended early.
void Dot(cairo_t* c, double x, double y, Rgb rgb, bool ring) {
  // Text leaves the current point at its end; without a new sub-path cairo_arc would join that
  // point to the circle with a line.
  cairo_new_sub_path(c);
  cairo_arc(c, x, y, DotRadius, 0, 2 * M_PI);
  // A ring is filled with paper so that the curve underneath does not show through it.
  Colour(c, ring ? Paper : rgb);
  cairo_fill_preserve(c);
  Colour(c, rgb);
  cairo_set_line_width(c, 2);
  cairo_stroke(c);
}

// The practices over time: percent right the first time on the left scale, seconds per question
// on the right, the ranges in a band below, and the ranges' colours named under the axis.
void DrawSessions(cairo_t* c, const ChartFigures& figures) {
  const std::vector<PlacedSession>& sessions = figures.Sessions;
  double left = Margin, right = HistoryChartWidth - Margin, top = ChartTop, bottom = ChartBottom;
  Colour(c, Ink);
  Bold(c, true);
  Text(c, left, 35, "Practices", 20);
  Bold(c, false);
  double x = left + 130;
  for (auto [rgb, words] : {std::pair{Percent, "right the first time"}, std::pair{Seconds, "seconds per question"}}) {
    Dot(c, x, 30, rgb, false);
    Colour(c, rgb);
    Text(c, x + 10, 35, words, 15);
    x += 30 + TextWidth(c, words, 15);
  }
  Dot(c, x, 30, Ink, true);
  Colour(c, Ink);
  Text(c, x + 10, 35, "ended early, without its report", 15);

  const double slowest = figures.Slowest;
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

  const long long from = figures.From, to = figures.To;
  auto xOf = [&](long long t) { return left + (right - left) * static_cast<double>(t - from) / static_cast<double>(to - from); };
  // A practice stands at its place, apart from its neighbours, rather than at its very time.
  auto placeOf = [&](const PlacedSession& p) { return left + (right - left) * p.At; };
  for (const TimeMark& mark : figures.Marks) {
    double markX = xOf(mark.Seconds);
    Colour(c, Grid);
    cairo_move_to(c, markX, top);
    cairo_line_to(c, markX, bottom);
    cairo_stroke(c);
    Colour(c, Ink);
    Text(c, markX, MarkLabel, mark.Label, 13, true);
    Bold(c, true);
    Text(c, markX, MarkContext, mark.Context, 13, true);
    Bold(c, false);
  }

  auto plot = [&](Rgb rgb, auto value) {
    auto yOf = [&](const PlacedSession& p) { return bottom - (bottom - top) * std::clamp(value(p), 0.0, 1.0); };
    Colour(c, rgb);
    cairo_set_line_width(c, 3);
    for (size_t i = 0; i < sessions.size(); ++i) {
      if (i == 0) cairo_move_to(c, placeOf(sessions[i]), yOf(sessions[i]));
      else cairo_line_to(c, placeOf(sessions[i]), yOf(sessions[i]));
    }
    cairo_stroke(c);
    for (const PlacedSession& p : sessions) Dot(c, placeOf(p), yOf(p), rgb, p.Session.EndedEarly);
  };
  plot(Percent, [](const PlacedSession& p) {
    return p.Session.Asked ? static_cast<double>(p.Session.RightFirstTime) / p.Session.Asked : 0.0;
  });
  plot(Seconds, [&](const PlacedSession& p) { return p.SecondsPerNote / slowest; });

  // Each practice's range as a stroke of its colour in the band, and the colours named below,
  // with the keys practised in them.
  for (const PlacedSession& p : sessions) {
    Colour(c, RangeColour(p.Session.Range));
    cairo_rectangle(c, placeOf(p) - DotRadius, BandTop, 2 * DotRadius, BandHeight);
    cairo_fill(c);
  }
  double legendX = left, legendY = LegendTop;
  Colour(c, Ink);
  Text(c, legendX, legendY, "Ranges:", 13);
  legendX += TextWidth(c, "Ranges:", 13) + 12;
  for (const auto& [range, name] : figures.Legend) {
    double width = 2 * DotRadius + 6 + TextWidth(c, name, 13) + 18;
    if (legendX + width > right) {
      legendX = left;
      legendY += LegendRow;
    }
    Colour(c, RangeColour(range));
    cairo_rectangle(c, legendX, legendY - BandHeight, 2 * DotRadius, BandHeight);
    cairo_fill(c);
    Colour(c, Ink);
    Text(c, legendX + 2 * DotRadius + 6, legendY, name, 13);
    legendX += width;
  }
}

// A sharp or a flat centred on (x, y), sized by the staff's gap as the program's signs are: a
// sharp's two stems and two thick bars rising to the right, a flat's stem with its bowl.
void Sign(cairo_t* c, double x, double y, int sign) {
  constexpr double Tall = 6 * LineGap / 5, Bars = 2 * LineGap / 5, Slant = LineGap / 8, Stems = 2.5, SharpHalf = 5;
  constexpr double FlatTall = 8 * LineGap / 5, Bowl = 2 * LineGap / 5, BowlWidth = 9;
  Colour(c, Ink);
  if (sign > 0) {
    cairo_set_line_width(c, 1.3);
    for (double stem : {x - Stems, x + Stems}) {
      cairo_move_to(c, stem, y - Tall);
      cairo_line_to(c, stem, y + Tall);
    }
    cairo_stroke(c);
    cairo_set_line_width(c, 3);
    for (double bar : {y - Bars, y + Bars}) {
      cairo_move_to(c, x - SharpHalf, bar + Slant);
      cairo_line_to(c, x + SharpHalf, bar - Slant);
    }
    cairo_stroke(c);
  } else if (sign < 0) {
    const double stem = x - BowlWidth / 2;
    cairo_set_line_width(c, 1.5);
    cairo_move_to(c, stem, y - FlatTall);
    cairo_line_to(c, stem, y + Bowl);
    cairo_stroke(c);
    // The bowl round the line or space, heavier on its right.
    cairo_set_line_width(c, 2.4);
    cairo_move_to(c, stem, y - Bowl / 2);
    cairo_curve_to(c, stem + BowlWidth * 0.7, y - 2.2 * Bowl, stem + BowlWidth * 1.4, y - Bowl / 4, stem, y + Bowl);
    cairo_stroke(c);
  }
}

// The missed colours from none to always, with the shares of their stops.
void DrawScale(cairo_t* c, double x, double y) {
  constexpr double Width = 240, Height = 12;
  std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> ramp(
      cairo_pattern_create_linear(x, 0, x + Width, 0), cairo_pattern_destroy);
  // Adding 0.05 twenty times may end slightly above 1, so the limit has some slack to keep the
  // last stop. The fine steps let the ramp follow MissedColour, whose own stops are unevenly
  // spaced.
  for (double share = 0; share <= 1.0001; share += 0.05) {
    Rgb rgb = MissedColour(share);
    cairo_pattern_add_color_stop_rgb(ramp.get(), share, rgb.R, rgb.G, rgb.B);
  }
  cairo_set_source(c, ramp.get());
  cairo_rectangle(c, x, y - Height, Width, Height);
  cairo_fill(c);
  Colour(c, Ink);
  for (double share : {0.0, 0.1, 0.3, 0.6, 1.0}) Text(c, x + Width * share, y + 14, std::to_string(std::lround(share * 100)) + "%", 11, true);
}

// The grand staff with each note asked, coloured by how often it was missed the first time.
void DrawStaff(cairo_t* c, const std::map<int, NoteFigures>& notes) {
  double titleY = StaffTop - 90;
  Colour(c, Ink);
  Bold(c, true);
  std::string title = "Notes, by how often each was missed the first time:";
  Text(c, Margin, titleY, title, 20);
  double scaleX = Margin + TextWidth(c, title, 20) + 30;
  Bold(c, false);
  DrawScale(c, scaleX, titleY - 2);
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
  // The names go below the lowest note asked.
  double namesY = std::max(y(-10), y(StaffStep(notes.begin()->first, notes.begin()->second.Name))) + 30;
  double gap = std::min(60.0, (right - left - 80) / static_cast<double>(notes.size()));
  double x = left + 60;
  for (const auto& [note, f] : notes) {
    int step = StaffStep(note, f.Name);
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
    Sign(c, x - SignBefore, y(step), ChartSign(note, f.Name));
    double missed = static_cast<double>(f.Missed) / f.Asked;
    Colour(c, MissedColour(missed));
    cairo_save(c);
    cairo_translate(c, x, y(step));
    cairo_scale(c, 1.4, 1);
    cairo_arc(c, 0, 0, LineGap / 2 - 1, 0, 2 * M_PI);
    cairo_restore(c);
    cairo_fill(c);
    Colour(c, Ink);
    Text(c, x, namesY, f.Name, 12, true);
    char rate[16];
    std::snprintf(rate, sizeof rate, "%.0f%%", missed * 100);
    Text(c, x, namesY + 16, rate, 11, true);
    x += gap;
  }
}

// The PNG's bytes into a file of our own, so that a failed write tells its reason.
struct PngFile {
  std::FILE* File = nullptr;
  // An errno value; 0 means that nothing has failed.
  int Error = 0;
};

// Cairo calls this with successive pieces of the PNG. Its status cannot carry the system's reason,
// so that goes back through `closure`.
cairo_status_t WritePng(void* closure, const unsigned char* data, unsigned int length) {
  auto* png = static_cast<PngFile*>(closure);
  if (std::fwrite(data, 1, length, png->File) == length) return CAIRO_STATUS_SUCCESS;
  // EIO stands in when errno is 0, since an Error of 0 would read as success.
  png->Error = errno ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

// The path is made absolute so that a bare name such as a.png still reports a folder, the working
// one.
std::string CannotWrite(const std::string& path, int error) {
  std::filesystem::path file = std::filesystem::absolute(path);
  return "cannot write the chart " + file.filename().string() + " into the folder " + file.parent_path().string() +
         ": " + std::strerror(error);
}

}  // namespace

bool CheckChartFileName(const std::string& path, std::string& error) {
  constexpr std::string_view Png = ".png";
  // The name must be longer than the ending, so .png alone is refused and the iterator cannot step
  // before the start. Only the path's characters are lowered, as Png is already in lower case.
  bool png = path.size() > Png.size() && std::equal(Png.begin(), Png.end(), path.end() - Png.size(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
             });
  if (!png) error = "--history-chart=" + path + ": the chart is a PNG picture, so its file name must end in .png";
  return png;
}

std::string ChartWrittenLine(const std::string& path) {
  return "The chart is in " + std::filesystem::absolute(path).lexically_normal().string() + "\n";
}

bool DrawHistoryChart(std::string_view historyCsv, std::string_view questionsCsv, const std::string& path,
                      std::string& error) {
  if (!CheckChartFileName(path, error)) return false;
  PngFile png;
  png.File = std::fopen(path.c_str(), "wb");
  if (!png.File) {
    error = CannotWrite(path, errno);
    return false;
  }
  // Cairo returns an inert object rather than null when it fails, so the drawing runs through and
  // the status shows at the write.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, HistoryChartWidth, HistoryChartHeight), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* c = context.get();
  Colour(c, Paper);
  cairo_paint(c);
  ChartFigures figures = HistoryChartFigures(historyCsv, questionsCsv);
  DrawSessions(c, figures);
  DrawStaff(c, figures.Notes);
  cairo_surface_flush(surface.get());
  cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), WritePng, &png);
  // Buffered bytes may fail only at the close, so its result counts too, but an earlier error is
  // kept as the real cause.
  if (std::fclose(png.File) != 0 && png.Error == 0) png.Error = errno;
  if (status == CAIRO_STATUS_SUCCESS && png.Error == 0) return true;
  // No half-written picture is left behind.
  std::remove(path.c_str());
  error = png.Error ? CannotWrite(path, png.Error) : "cannot draw the chart " + path + ": " + cairo_status_to_string(status);
  return false;
}

}  // namespace host
