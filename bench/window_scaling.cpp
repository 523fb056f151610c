// Cost of the window's whole redraw of a question screen (640 x 350): the black around the
// picture, the strip of piano keys with the piano keys on, and the picture scaled into its place,
// as the window's presenter draws it when the window is uncovered or resized; and the part that
// one text cell's cursor blink redraws. The window is SDL's dummy one, so nothing reaches a
// display. Sizes as arguments (`bench_window_scaling 1224x918 2880x2160`), else the first window
// on a 1920 x 1080 desktop and a 4K screen. Then the scaler alone at a whole-number scale.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "graphics/graphics_start.h"
#include "host/midi/host_midi.h"
#include "host/options.h"
#include "host/picture/picture_scaler.h"
#include "host/picture/screen_frame.h"
#include "host/window/window_piano.h"
#include "host/window/window_presenter.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "practice/grand_staff.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/session_clock.h"

namespace {

constexpr int Rounds = 7;
constexpr int Bytes = 4;
constexpr int16_t VgaDriver = 9, VgaMediumMode = 1;  // 640 x 350, the question screen's mode

struct Size {
  int Width = 0, Height = 0;
  double GoalMicros = 0;
};

// The goals: the first window on a 1920 x 1080 desktop, a 4K screen; any other size one frame.
constexpr Size FirstWindow{1224, 918, 1500}, FourK{2880, 2160, 6000};
constexpr double FrameMicros = 16'667;
// What it cost before the in-between scales were made fast (best of several runs), kept.
constexpr double WholeNumberGoalMicros = 450;

template <typename Draw>
double MicrosecondsEach(int times, Draw draw) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) draw();
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / times;
}

template <typename Draw>
void Report(const std::string& what, int times, double goal, Draw draw) {
  draw();  // warm up
  std::array<double, Rounds> rounds{};
  for (double& round : rounds) round = MicrosecondsEach(times, draw);
  std::sort(rounds.begin(), rounds.end());
  std::printf("%s: best %.1f us, median %.1f us (goal: under %.0f us)\n", what.c_str(), rounds.front(),
              rounds[Rounds / 2], goal);
}

std::optional<Size> ParseSize(const std::string& text) {
  int width = 0, height = 0;
  char by = 0;
  if (std::sscanf(text.c_str(), "%d%c%d", &width, &by, &height) != 3 || (by != 'x' && by != 'X') ||
      width < host::SmallestPictureWidth || height < host::SmallestPictureHeight)
    return std::nullopt;
  for (const Size& known : {FirstWindow, FourK})
    if (known.Width == width && known.Height == height) return known;
  return Size{width, height, FrameMicros};
}

std::string Named(const Size& size) { return std::to_string(size.Width) + " x " + std::to_string(size.Height); }

// A question screen in the machine's graphics, as the practice draws it.
bool DrawQuestionScreen() {
  ResetProgramState();
  PracticeRange = AllNotes;
  pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
  int16_t driver = VgaDriver, mode = VgaMediumMode;
  pc::InitGraph(driver, mode, "");
  if (pc::GraphResult() != 0) return false;
  ScreenMetrics = {pc::GetMaxX(), pc::GetMaxY()};
  pc::ClearDevice();
  DrawScoreLines();
  StaffStep step = ChooseStaffStep();
  const bool bass = ChooseClef(step);
  DrawNote(step, bass);
  DrawGrandStaff();
  return true;
}

void WholeRedraw(const Size& size, const pc::Machine& machine, host::HostMidi& midi,
                 const host::HostOptions& options) {
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, size.Width, size.Height, 0);
  if (!window) {
    std::printf("no window of %s: %s\n", Named(size).c_str(), SDL_GetError());
    return;
  }
  {
    host::WindowPiano piano(*window, machine, midi, options);
    host::WindowPresenter presenter(*window, machine, piano);
    auto now = std::chrono::steady_clock::now();
    Report("the window's whole redraw of a question screen at " + Named(size), 50, size.GoalMicros, [&] {
      presenter.RedrawAll();
      presenter.Present(now);
    });
  }
  SDL_DestroyWindow(window);
}

// The scaler alone, for the part of a text screen that one cell's cursor blink changes.
void CursorBlink(const Size& size) {
  std::vector<uint8_t> text(static_cast<size_t>(720 * 400 * Bytes), 0x55);
  std::vector<uint8_t> target(static_cast<size_t>(size.Width * size.Height * Bytes));
  host::PictureScaler textScaler(720, 400, size.Width, size.Height);
  host::PixelRect cell = textScaler.Covering({9 * 40, 16 * 12 + 12, 9, 4});
  Report("a cursor's blink on the text screen at " + Named(size), 2000, 100, [&] {
    textScaler.Draw(text.data(), 720 * Bytes, target.data(), size.Width * Bytes, cell);
  });
}

// A 640 x 480 screen doubled: plain pixel repetition, which in-between scales must not slow.
void WholeNumberScale() {
  std::vector<uint8_t> source(static_cast<size_t>(640 * 480 * Bytes));
  for (size_t i = 0; i < source.size(); i += Bytes)
    if ((i / Bytes) % 7 == 0) std::fill_n(&source[i], Bytes, uint8_t{255});
  std::vector<uint8_t> target(static_cast<size_t>(1280 * 960 * Bytes));
  host::PictureScaler doubled(640, 480, 1280, 960);
  Report("the scaler alone, 640 x 480 doubled", 50, WholeNumberGoalMicros, [&] {
    doubled.Draw(source.data(), 640 * Bytes, target.data(), 1280 * Bytes, {0, 0, 1280, 960});
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Size> sizes;
  for (int i = 1; i < argc; ++i) {
    std::optional<Size> size = ParseSize(argv[i]);
    if (!size) {
      std::fprintf(stderr, "usage: %s [WIDTHxHEIGHT ...], each at least %d x %d\n", argv[0],
                   host::SmallestPictureWidth, host::SmallestPictureHeight);
      return 2;
    }
    sizes.push_back(*size);
  }
  if (sizes.empty()) sizes = {FirstWindow, FourK};

  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("SDL's dummy video did not start: %s\n", SDL_GetError());
    return 1;
  }
  host::HostOptions options;
  options.MidiApi = "none";
  options.Synth = host::SynthMode::Off;
  options.PianoKeys = host::PianoKeysMode::On;
  host::HostMidi midi(options);
  pc::MachineConfig config;
  // An interface for the strip's keys to play into, whose output goes nowhere.
  config.MpuPresent = true;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  if (!DrawQuestionScreen()) {
    std::printf("the 640 x 350 mode did not start\n");
    return 1;
  }
  for (const Size& size : sizes) {
    WholeRedraw(size, machine, midi, options);
    CursorBlink(size);
  }
  SDL_Quit();
  WholeNumberScale();
}
