#include "host/history/history_chart.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string History =
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n"
    "2026-12-20 10:00:00,8,\"All notes on the staff\",10,4,2,90,9.00\r\n"
    "2026-12-22 10:00:00,8,\"All notes on the staff\",10,7,5,60,6.00\r\n"
    "2026-12-24 10:00:00,8,\"All notes on the staff\",10,9,8,40,4.00\r\n";
const std::string Questions =
    "started,question,note,note_name,staff,tries,seconds\r\n"
    "2026-12-24 10:00:00,1,64,E4,treble,1,2.5\r\n"
    "2026-12-24 10:00:00,2,43,G2,bass,3,8.0\r\n";

struct Pixels {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> Surface{nullptr, cairo_surface_destroy};
  int Width() const { return cairo_image_surface_get_width(Surface.get()); }
  int Height() const { return cairo_image_surface_get_height(Surface.get()); }
  uint32_t At(int x, int y) const {
    const auto* row = cairo_image_surface_get_data(Surface.get()) + y * cairo_image_surface_get_stride(Surface.get());
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // Pixels whose colour is within `slack` of `rgb` in each channel.
  int Count(uint32_t rgb, int slack, int top = 0, int bottom = -1) const {
    int count = 0;
    for (int y = top; y < (bottom < 0 ? Height() : bottom); ++y)
      for (int x = 0; x < Width(); ++x) {
        uint32_t p = At(x, y);
        bool near = true;
        for (int shift : {0, 8, 16}) near = near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= slack;
        count += near;
      }
    return count;
  }
};

TEST(HistoryChart, GivenAHistoryThenThePngHasItsSizeTheLinesOfThePracticesAndTheStaff) {
  // Beside the program in the build folder, wherever the tests are run from.
  fs::path folder = fs::path(CLAVIMAR_BINARY).parent_path() / "screenshots";
  fs::create_directories(folder);
  fs::path path = folder / "history-chart.png";  // kept for a person to look at
  std::string error;
  ASSERT_TRUE(host::DrawHistoryChart(History, Questions, path.string(), error)) << error;

  Pixels png;
  png.Surface.reset(cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(cairo_surface_status(png.Surface.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(png.Width(), host::HistoryChartWidth);
  EXPECT_EQ(png.Height(), host::HistoryChartHeight);
  // The two lines of the practices, in the chart's half.
  EXPECT_GT(png.Count(0x1F6BBF, 30, 0, 400), 1000);
  EXPECT_GT(png.Count(0xE6801A, 30, 0, 400), 1000);
  // Ten staff lines, each a row of dark pixels across most of the width.
  int staffRows = 0;
  for (int y = 400; y < png.Height(); ++y) {
    int dark = 0;
    for (int x = 0; x < png.Width(); ++x) dark += (png.At(x, y) & 0xFF) < 100;
    staffRows += dark > png.Width() / 2;
  }
  EXPECT_GE(staffRows, 10);
  // G2, missed the first time, is red; E4, never missed, green.
  EXPECT_GT(png.Count(0xE62633, 40, 400), 50);
  EXPECT_GT(png.Count(0x26B233, 40, 400), 50);
}

TEST(HistoryChart, GivenAFolderThatIsNotThereThenNoChartAndOneLineSaysWhy) {
  std::string error;
  EXPECT_FALSE(host::DrawHistoryChart(History, Questions, "/nonexistent-folder/chart.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/chart.png"), std::string::npos) << error;
}

}  // namespace
