// How soon the built-in synth sounds a note: from the note-on reaching the host to the first
// sample of its sound in the synth's output on the audio device's thread, plus what the device
// then holds ahead of that period (its periods). SDL's disk audio driver, writing to /dev/null,
// stands in for a sound card, which this machine may not have; it asks for a period every whole
// millisecond, sooner than a device would, so the longer wait a device's pace gives a note that
// just missed a period is added.
//
//   build/bench/bench_synth_latency [--notes=100]
//
// Two cases: the device resting after a silence (its thread waits in the callback until a note
// begins), and the device running while another voice sounds. Goal: at most 6 ms in all.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/audio_out.h"
#include "host/sound/synth.h"
#include "host/sound/synth_output.h"

namespace {

using Steady = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr double GoalMs = 6;
constexpr float Heard = 1e-4f;

// The first period with sound after each arming, stamped with the time of its first sample above
// silence.
struct Listener {
  std::atomic<bool> Armed{false};
  std::atomic<int64_t> HeardAt{0};  // steady clock, nanoseconds
  std::atomic<int64_t> Frames{0};   // every frame rendered, for the driver's pace
  // The longest time between two periods leaving the synth since it was set to 0: past the
  // device's periods, a device would have run dry and been heard to drop out.
  std::atomic<int64_t> LongestGap{0};  // nanoseconds
  std::atomic<int64_t> DryAfter{0};    // gaps longer than this, counted in Dry
  std::atomic<int> Dry{0};
  int64_t LastAt = 0;                  // the device's thread alone
  int Rate = host::Synth::DefaultSampleRate;

  void Look(const float* stereo, int frames) {
    Frames += frames;
    int64_t now = Steady::now().time_since_epoch().count();
    if (LastAt != 0 && now - LastAt > LongestGap) LongestGap = now - LastAt;
    if (LastAt != 0 && DryAfter > 0 && now - LastAt > DryAfter) ++Dry;
    LastAt = now;
    if (!Armed) return;
    for (int i = 0; i < frames * 2; ++i)
      if (std::fabs(stereo[i]) > Heard) {
        // The sample leaves with its period; its place in the period is when the device plays it.
        auto offset = std::chrono::nanoseconds(static_cast<int64_t>(i / 2) * 1'000'000'000 / Rate);
        HeardAt = (Steady::now() + offset).time_since_epoch().count();
        Armed = false;
        return;
      }
  }
};

struct Figures {
  double P50 = 0, P99 = 0, Max = 0;
  int Heard = 0, Rested = 0;
};

// The piano's release rings on for a while after its note-off, and the device's thread rests only
// some periods after that: whether it did, by the frames no longer growing.
bool WaitForRest(const Listener& listener) {
  constexpr auto Step = std::chrono::milliseconds(20);
  constexpr int MostSteps = 250;
  for (int step = 0; step < MostSteps; ++step) {
    int64_t before = listener.Frames;
    std::this_thread::sleep_for(Step);
    if (listener.Frames == before) return true;
  }
  return false;
}

Figures Measure(host::SynthOutput& synth, Listener& listener, int notes, bool resting) {
  std::vector<double> ms;
  int rested = 0;
  for (int i = 0; i < notes; ++i) {
    // Into the rest's silence, or not; then a short piano note and its end.
    if (resting) rested += WaitForRest(listener);
    std::this_thread::sleep_for(std::chrono::microseconds(resting ? 1'000 + 7'919 * (i % 13) : 1'000 + 733 * (i % 9)));
    listener.HeardAt = 0;
    listener.Armed = true;
    auto sent = Steady::now();
    synth.Play(Bytes{0x90, 0x48, 0x64});
    for (int wait = 0; wait < 1000 && listener.HeardAt == 0; ++wait)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    synth.Play(Bytes{0x80, 0x48, 0x40});
    listener.Armed = false;
    if (listener.HeardAt != 0) ms.push_back(static_cast<double>(listener.HeardAt - sent.time_since_epoch().count()) / 1e6);
    // Until the note has died away, so that the next one starts from silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(), static_cast<int>(ms.size()),
          rested};
}

}  // namespace

int main(int argc, char** argv) {
  int notes = 100;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--notes=", 0) == 0) notes = std::max(1, std::atoi(argv[i] + 8));
  if (host::DefaultSoundFont().empty()) {
    std::printf("no General MIDI soundfont installed\n");
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  Listener listener;
  std::string error;
  std::unique_ptr<host::AudioOut> out =
      host::OpenAudioDevice(error, [&listener](const float* stereo, int frames) { listener.Look(stereo, frames); });
  std::unique_ptr<host::Synth> voice = out ? host::Synth::Open("", out->SampleRate(), error) : nullptr;
  if (!voice) {
    std::printf("the synth did not start: %s\n", error.c_str());
    return 1;
  }
  listener.Rate = out->SampleRate();
  host::SynthOutput synth(std::move(out), std::move(voice));
  double buffered = synth.BufferedSeconds() * 1000;
  std::printf("to sound: from the note-on handed to the synth to the first sample of its sound (above -80 dB) as its\n"
              "period leaves the synth, plus the %d periods the device holds ahead of it (%.1f ms); %d notes a case\n",
              host::AudioPeriods, buffered, notes);
  Figures resting = Measure(synth, listener, notes, true);
  // A voice that sounds at no volume keeps the device running.
  synth.Play(Bytes{0xBF, 0x07, 0x00});
  synth.Play(Bytes{0xCF, 0x13});
  synth.Play(Bytes{0x9F, 0x30, 0x40});
  int64_t framesBefore = listener.Frames;
  auto runningFrom = Steady::now();
  listener.LongestGap = 0;
  listener.DryAfter = static_cast<int64_t>(buffered * 1e6);
  Figures running = Measure(synth, listener, notes, false);
  double runningSeconds = std::chrono::duration<double>(Steady::now() - runningFrom).count();
  double pace = static_cast<double>(listener.Frames - framesBefore) / runningSeconds;
  double periodMs = buffered / host::AudioPeriods;
  double periodFrames = periodMs * listener.Rate / 1000;
  double askedEveryMs = pace > 0 ? periodMs * listener.Rate / pace : periodMs;
  double shortfall = std::max(0.0, periodMs - askedEveryMs);
  std::printf("(the driver asked for a period every %.2f ms, a device every %.2f ms: %.2f ms added to each)\n",
              askedEveryMs, periodMs, shortfall);
  std::printf("(the longest time between two periods while it ran: %.2f ms; %d of %lld periods came later than\n"
              " the %.2f ms after which a device drops out)\n",
              static_cast<double>(listener.LongestGap) / 1e6, listener.Dry.load(),
              static_cast<long long>(static_cast<double>(listener.Frames - framesBefore) / periodFrames),
              buffered);
  std::printf("%-34s %8s %8s %8s %12s  %s\n", "case", "p50", "p99", "max", "p99 in all", "goal");
  for (auto [name, figures] : {std::pair{"device resting after a silence", resting},
                               std::pair{"device running, another voice on", running}}) {
    double total = figures.P99 + buffered + shortfall;
    std::printf("%-34s %5.2f ms %5.2f ms %5.2f ms %9.2f ms  <= %.0f ms %s%s\n", name, figures.P50, figures.P99,
                figures.Max, total, GoalMs, total <= GoalMs && figures.Heard == notes ? "ok" : "MISSED",
                figures.Heard == notes ? "" : " (some notes never sounded)");
  }
  if (resting.Rested < notes) std::printf("(the device rested before %d of the first case's notes only)\n", resting.Rested);
}
