#include "host/listen/listen_state.h"

#include <algorithm>
#include <cmath>

#include "host/keyboard/piano_keys.h"

namespace host {

namespace {

constexpr int TenthsPerSecond = 10;
// Below this the loudest sample of five seconds is a muted microphone or one far from the
// instrument; a quiet room's own noise reaches it.
constexpr float QuietLineDb = -60;
constexpr int QuietSeconds = 5;
// Samples at full scale one after another: the converter clipped.
constexpr float FullScale = 0.999F;
constexpr int ClipRunLength = 3;
// A mean of a whole second this far from zero: the input stands off it.
constexpr double OffsetMean = 0.05;
constexpr float SilentDb = -120;

float Decibels(float amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : SilentDb; }

}  // namespace

ListenState::ListenState(int sampleRate) : Rate(sampleRate) {}

void ListenState::Feed(std::span<const float> samples) {
  const int64_t tenth = Rate / TenthsPerSecond;
  for (float sample : samples) {
    const float size = std::fabs(sample);
    Peak = std::max(Peak, size);
    ClipRun = size >= FullScale ? ClipRun + 1 : 0;
    if (ClipRun >= ClipRunLength) Clipped = true;
    Sum += sample;
    if (++InSecond == Rate) {
      if (std::fabs(Sum / Rate) > OffsetMean) Offset = true;
      Sum = 0;
      InSecond = 0;
    }
    if (++InTenth == tenth) {
      Level = Decibels(Peak);
      QuietSamples = Level < QuietLineDb ? QuietSamples + tenth : 0;
      Peak = 0;
      InTenth = 0;
    }
  }
  if (!samples.empty()) Absent = false;
}

std::string ListenState::Text() const {
  if (Absent) return "no microphone";
  if (QuietSamples >= static_cast<int64_t>(QuietSeconds) * Rate) return "too quiet";
  return LastNote < 0 ? "listening" : "listening: " + NoteName(LastNote);
}

std::vector<std::string> ListenState::TakeNotices() {
  std::vector<std::string> lines;
  if (Clipped && !ClipTold) {
    ClipTold = true;
    lines.emplace_back("the microphone clips: turn its level down");
  }
  if (Offset && !OffsetTold) {
    OffsetTold = true;
    lines.emplace_back("the microphone's signal stands off zero (a DC offset); check its cable or driver");
  }
  return lines;
}

}  // namespace host
