// Cost of scaling the PC's picture into the window: a whole question screen (640 x 350) into the
// first window on a 1920 x 1080 desktop, and the part that one text cell's cursor blink redraws.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/picture/picture_scaler.h"

namespace {

constexpr int Rounds = 7;
constexpr int Bytes = 4;

template <typename Draw>
double MicrosecondsEach(int times, Draw draw) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) draw();
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / times;
}

template <typename Draw>
void Report(const char* what, int times, double goal, Draw draw) {
  draw();  // warm up
  std::array<double, Rounds> rounds{};
  for (double& round : rounds) round = MicrosecondsEach(times, draw);
  std::sort(rounds.begin(), rounds.end());
  std::printf("%s: best %.1f us, median %.1f us (goal: under %.0f us)\n", what, rounds.front(), rounds[Rounds / 2],
              goal);
}

}  // namespace

int main() {
  // A question screen's worth of lines and text: mostly black, some white.
  int sourceWidth = 640, sourceHeight = 350;
  std::vector<uint8_t> source(static_cast<size_t>(sourceWidth * sourceHeight * Bytes));
  for (size_t i = 0; i < source.size(); i += Bytes)
    if ((i / Bytes) % 7 == 0) std::fill_n(&source[i], Bytes, uint8_t{255});
  int targetWidth = 1224, targetHeight = 918;
  std::vector<uint8_t> target(static_cast<size_t>(targetWidth * targetHeight * Bytes));
  host::PictureScaler graphics(sourceWidth, sourceHeight, targetWidth, targetHeight);
  Report("whole question screen into 1224 x 918", 50, 16'667, [&] {
    graphics.Draw(source.data(), sourceWidth * Bytes, target.data(), targetWidth * Bytes,
                  {0, 0, targetWidth, targetHeight});
  });

  std::vector<uint8_t> text(static_cast<size_t>(720 * 400 * Bytes), 0x55);
  host::PictureScaler textScaler(720, 400, targetWidth, targetHeight);
  host::PixelRect cell = textScaler.Covering({9 * 40, 16 * 12 + 12, 9, 4});
  Report("a cursor's blink on the text screen at 1224 x 918", 2000, 100, [&] {
    textScaler.Draw(text.data(), 720 * Bytes, target.data(), targetWidth * Bytes, cell);
  });
}
