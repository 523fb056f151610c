#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sound/synth.h"

namespace host {

// Where the built-in synth's sound goes: the audio device, or a WAV file at the pace the device
// would play it. Made before the synth, which renders at the output's rate; once started it
// renders on a thread of its own until it is destroyed, which must come before the synth goes.
class AudioOut {
 public:
  virtual ~AudioOut() = default;

  virtual int SampleRate() const = 0;
  // Where the sound goes, for the user after the soundfont's name: empty for the audio device,
  // "through JACK", "into FILE".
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
  // The same in a few words, for a row below the picture.
  virtual std::string LostBriefly() const { return "audio output lost"; }
};

// Frames an output renders at a time, and the periods it buffers: 2 x 64 frames at 48 kHz is
// 2.7 ms, and a note that just missed a period waits 1.3 ms more, 4 ms in all; FluidSynth's own
// default of 16 x 64 is 21 ms. 64 frames is FluidSynth's own block, so a note-on that comes
// between two periods starts at the first frame of the next.
constexpr int AudioPeriodFrames = 64;
constexpr int AudioPeriods = 2;

// The name that takes the sound to a JACK server where SDL has no driver of that name.
constexpr const char* JackAudioDriver = "jack";

// The outputs OpenAudioDevice tries, first to last: SDL's drivers in SDL's own order, but for
// those that are never heard (disk, dummy), then JACK where it is built in and SDL lacks it.
// `chosen` (SDL_AUDIODRIVER, "jack" too) is the only one tried when it is set.
std::vector<std::string> AudioDriverOrder(const char* chosen, const std::vector<std::string>& sdlDrivers,
                                          bool jackBuiltIn);

// The system's audio device, through the first of AudioDriverOrder's outputs that opens one; null
// with a one-line reason when none does. `rendered`, when given, sees each period as it leaves
// the synth, on the output's own thread.
using RenderedPeriod = std::function<void(const float* stereo, int frames)>;
std::unique_ptr<AudioOut> OpenAudioDevice(std::string& error, RenderedPeriod rendered = nullptr);
// A 16-bit stereo WAV file at 48 kHz, written as the sound would play; null with a reason when
// the file cannot be made.
std::unique_ptr<AudioOut> OpenWavFile(const std::string& path, std::string& error);

}  // namespace host
