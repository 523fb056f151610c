#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/sound/synth.h"

namespace host {

// Where the built-in synth's sound goes: the audio device, or a WAV file at the pace the device
// would play it. Made before the synth, which renders at the output's rate; once started it
// renders on a thread of its own until it is destroyed, which must come before the synth goes.
class AudioOut {
 public:
  virtual ~AudioOut() = default;

  virtual int SampleRate() const = 0;
  // What the sound goes to, for the user: "the audio device", or the file's name.
  virtual std::string Describe() const = 0;
  // Time the output holds the sound before it is heard: its periods.
  virtual double BufferedSeconds() const = 0;

  virtual void Start(Synth& synth) = 0;
  // A note has begun: an output that rests while nothing sounds renders again at once.
  // Any thread.
  virtual void Wake() {}
  // Why the output stopped for good (the device went away, the disk is full); none while it
  // plays. Called on the program's thread.
  virtual std::optional<std::string> Lost() { return std::nullopt; }
};

// Frames an output renders at a time, and the periods it buffers: 2 x 128 frames at 48 kHz is
// 5.3 ms, and a note that just missed a period waits 2.7 ms more, 8 ms in all; FluidSynth's own
// default of 16 x 64 is 21 ms.
constexpr int AudioPeriodFrames = 128;
constexpr int AudioPeriods = 2;

// The system's audio device, through SDL; null with a one-line reason when there is none.
// `rendered`, when given, sees each period as it leaves the synth, on the device's thread.
using RenderedPeriod = std::function<void(const float* stereo, int frames)>;
std::unique_ptr<AudioOut> OpenAudioDevice(std::string& error, RenderedPeriod rendered = nullptr);
// A 16-bit stereo WAV file at 48 kHz, written as the sound would play; null with a reason when
// the file cannot be made.
std::unique_ptr<AudioOut> OpenWavFile(const std::string& path, std::string& error);

}  // namespace host
