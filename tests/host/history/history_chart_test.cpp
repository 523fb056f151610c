#include "host/history/history_chart.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  int Count(uint32_t rgb, int slack, int top = 0, int bottom = -1, int left = 0, int right = -1) const {
    int count = 0;
    for (int y = top; y < (bottom < 0 ? Height() : bottom); ++y)
      for (int x = left; x < (right < 0 ? Width() : right); ++x) {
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

// A practice's dot in the middle of the chart, right the first time half the time.
TEST(HistoryChart, GivenAPracticeThatEndedEarlyThenItsDotIsARingWhereAWholePracticesIsFilled) {
  fs::path folder = fs::path(CLAVIMAR_BINARY).parent_path() / "screenshots";
  fs::create_directories(folder);
  for (bool endedEarly : {false, true}) {
    std::string history = std::string("2026-12-24 10:00:00,8,\"All notes on the staff\",10,5,2,10,1.00") +
                          (endedEarly ? ",ended early" : "") + "\r\n";
    fs::path path = folder / (endedEarly ? "history-chart-ended-early.png" : "history-chart-whole.png");
    std::string error;
    ASSERT_TRUE(host::DrawHistoryChart(history, "", path.string(), error)) << error;
    Pixels png;
    png.Surface.reset(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(png.Surface.get()), CAIRO_STATUS_SUCCESS);
    constexpr int MiddleX = host::HistoryChartWidth / 2, HalfY = 200;
    // Only the dot's middle, a few pixels either way, by the colour it should have.
    EXPECT_EQ(png.Count(endedEarly ? 0xFFFFFF : 0x1F6BBF, 8, HalfY, HalfY + 1, MiddleX - 1, MiddleX + 2), 3) << endedEarly;
  }
}

struct SignCase {
  const char* Name;
  int Note;
  int Sign;       // +1 a sharp, -1 a flat
  int Natural;    // the note on the same letter, with no sign
};

// One note on the staff, drawn alone, and the chart kept to look at.
Pixels OneNote(int note, const std::string& name) {
  fs::path folder = fs::path(CLAVIMAR_BINARY).parent_path() / "screenshots";
  fs::create_directories(folder);
  fs::path path = folder / ("history-chart-" + name + ".png");
  std::string questions = "2026-12-24 10:00:00,1," + std::to_string(note) + "," + name + ",treble,1,2.0\r\n";
  std::string error;
  EXPECT_TRUE(host::DrawHistoryChart("", questions, path.string(), error)) << error;
  Pixels png;
  png.Surface.reset(cairo_image_surface_create_from_png(path.c_str()));
  return png;
}

// The ink just before the head of the one note, above its middle and below it, less what the
// note on the same letter with no sign has there (the staff's lines).
TEST(HistoryChart, GivenAnAlteredNoteThenASharpOrAFlatStandsBeforeItsHead) {
  const SignCase cases[] = {{"F#4", 66, 1, 65}, {"Gb4", 66, -1, 67}, {"C#5", 73, 1, 72}, {"Eb3", 51, -1, 52},
                            {"Bb3", 59, 0, 59}};
  // Where the chart puts its only note, and the gap between the staff's lines.
  constexpr int HeadX = 130, MiddleCY = 684, HalfGap = 7;
  for (const SignCase& c : cases) {
    Pixels sign = OneNote(c.Note, c.Name), plain = OneNote(c.Natural, "plain");
    ASSERT_EQ(cairo_surface_status(sign.Surface.get()), CAIRO_STATUS_SUCCESS);
    const int y = MiddleCY - host::StaffStep(c.Note, c.Name) * HalfGap;
    auto ink = [&](const Pixels& png, int top, int bottom) { return png.Count(0x1A1A1A, 90, top, bottom, HeadX - 30, HeadX - 12); };
    int above = ink(sign, y - 20, y - 6) - ink(plain, y - 20, y - 6);
    int below = ink(sign, y + 8, y + 18) - ink(plain, y + 8, y + 18);
    if (c.Sign == 0) {
      EXPECT_EQ(above, 0) << c.Name;
      EXPECT_EQ(below, 0) << c.Name;
    } else {
      EXPECT_GT(above, 8) << c.Name << ": a stem rises before the head";
      // A sharp's stems go as far below as above; a flat's bowl ends by its note's middle.
      if (c.Sign > 0) EXPECT_GT(below, 10) << c.Name;
      else EXPECT_LE(below, 2) << c.Name;
    }
  }
}

struct Hue {
  double Share;
  bool Green;
};

// Green is a hue of 75 to 165 degrees; a note missed one time in ten is amber, far from it.
TEST(MissedColour, GivenTheShareOfMissesThenOnlyANoteNeverMissedIsGreen) {
  const Hue cases[] = {{0.0, true}, {0.1, false}, {0.3, false}, {0.6, false}, {1.0, false}};
  for (const Hue& c : cases) {
    host::Rgb rgb = host::MissedColour(c.Share);
    double high = std::max({rgb.R, rgb.G, rgb.B}), low = std::min({rgb.R, rgb.G, rgb.B});
    ASSERT_GT(high - low, 0.3) << c.Share;  // a colour, not a grey
    double hue = high == rgb.R ? 60 * std::fmod((rgb.G - rgb.B) / (high - low) + 6, 6)
                 : high == rgb.G ? 60 * ((rgb.B - rgb.R) / (high - low) + 2)
                                 : 60 * ((rgb.R - rgb.G) / (high - low) + 4);
    EXPECT_EQ(hue >= 75 && hue <= 165, c.Green) << c.Share << " has hue " << hue;
  }
  // Redder with each miss more.
  for (double share = 0.05; share <= 1; share += 0.05)
    EXPECT_LE(host::MissedColour(share).G, host::MissedColour(share - 0.05).G + 1e-9) << share;
}

struct NameCase {
  std::string Path;
  bool Taken;
};

TEST(HistoryChart, GivenAFileNameThenOnlyOneEndingInPngInAnyCaseIsTaken) {
  const NameCase cases[] = {{"chart.png", true}, {"dir/C.PNG", true},    {"c.Png", true}, {"c.jpg", false},
                            {"chart", false},    {"c.png.jpg", false}, {"cpng", false}};
  for (const NameCase& c : cases) {
    std::string error;
    EXPECT_EQ(host::CheckChartFileName(c.Path, error), c.Taken) << c.Path;
    if (!c.Taken) {
      EXPECT_EQ(error, "--history-chart=" + c.Path + ": the chart is a PNG picture, so its file name must end in .png");
    }
  }
}

// A place of its own for files that must not be there afterwards.
struct TempFolder {
  fs::path Path;
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "clavimar-chart-XXXXXX").string();
    Path = mkdtemp(name.data());
  }
  ~TempFolder() { fs::remove_all(Path); }
};

TEST(HistoryChart, GivenANameNotEndingInPngThenNoFileIsWritten) {
  TempFolder temp;
  std::string error;
  EXPECT_FALSE(host::DrawHistoryChart(History, Questions, (temp.Path / "c.jpg").string(), error));
  EXPECT_TRUE(fs::is_empty(temp.Path));
}

struct UnwritableCase {
  const char* What;
  std::string Path, Folder;
  int Error;
};

// The reason is the system's own words for what failed, in one line with the folder's name.
TEST(HistoryChart, GivenAChartThatCannotBeWrittenThenOneLineNamesTheFolderAndTheReasonAndNoFileIsLeft) {
  TempFolder temp;
  // A device that takes no byte: the PNG opens and then fails as on a full disk.
  fs::create_symlink("/dev/full", temp.Path / "full.png");
  const UnwritableCase cases[] = {
      {"a missing folder", (temp.Path / "missing" / "chart.png").string(), (temp.Path / "missing").string(), ENOENT},
      {"a file where the folder goes", (temp.Path / "full.png" / "chart.png").string(), (temp.Path / "full.png").string(),
       ENOTDIR},
      {"a full disk", (temp.Path / "full.png").string(), temp.Path.string(), ENOSPC},
  };
  for (const UnwritableCase& c : cases) {
    std::string error;
    EXPECT_FALSE(host::DrawHistoryChart(History, Questions, c.Path, error)) << c.What;
    EXPECT_EQ(error, "cannot write the chart " + fs::path(c.Path).filename().string() + " into the folder " + c.Folder +
                         ": " + std::strerror(c.Error))
        << c.What;
  }
  EXPECT_TRUE(fs::is_empty(temp.Path)) << "the half-written chart is taken away";
}

// Through the program: refused before the table is shown, with the exit code of a bad option.
TEST(HistoryChart, GivenHistoryAndAChartNotEndingInPngThenTheProgramSaysOneLineAndEndsWith2) {
  TempFolder temp;
  std::ofstream(temp.Path / "History.csv") << History;
  fs::path out = temp.Path / "out.txt", err = temp.Path / "err.txt";
  std::string command = std::string("'") + CLAVIMAR_BINARY + "' --drive-c='" + temp.Path.string() +
                        "' --history --history-chart=c.jpg >'" + out.string() + "' 2>'" + err.string() + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  auto read = [](const fs::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  EXPECT_EQ(read(out), "");
  EXPECT_EQ(read(err), "clavimar: --history-chart=c.jpg: the chart is a PNG picture, so its file name must end in .png\n");
  EXPECT_FALSE(fs::exists(temp.Path / "c.jpg"));
}

// Run from another folder than the chart's, it says the chart's whole path.
TEST(HistoryChart, GivenAChartWrittenThenTheProgramSaysWhereOnOneLine) {
  TempFolder temp;
  std::ofstream(temp.Path / "History.csv") << History;
  fs::create_directory(temp.Path / "here");
  fs::path out = temp.Path / "out.txt";
  std::string command = "cd '" + (temp.Path / "here").string() + "' && '" + CLAVIMAR_BINARY + "' --drive-c='" +
                        temp.Path.string() + "' --history-chart=../chart.png >'" + out.string() + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream file(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "The chart is in " + (temp.Path / "chart.png").string() + "\n");
  EXPECT_TRUE(fs::exists(temp.Path / "chart.png"));
}

}  // namespace
