#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace host {

// The General MIDI soundfont used when none is named: the one the system registers as its
// default, else the first of the well-known files that is there. Empty when there is none.
std::string DefaultSoundFont();

// A General MIDI synthesizer (FluidSynth) that plays whole MIDI messages as an instrument at the
// end of a cable would, and renders its sound for an audio output. Messages may come from any
// thread; rendering from one thread at a time.
class Synth {
 public:
  static constexpr int DefaultSampleRate = 48000;
  // The most voices at once; a flood of notes steals the oldest rather than growing.
  static constexpr int Polyphony = 128;

  // Loads the soundfont (DefaultSoundFont() when `soundFont` is empty). Null, with a one-line
  // reason, when the file is missing or not a soundfont; `brief`, when given, gets the reason in
  // a few words ("no soundfont", "not a soundfont").
  static std::unique_ptr<Synth> Open(const std::string& soundFont, int sampleRate, std::string& error,
                                     std::string* brief = nullptr);
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  const std::string& SoundFont() const { return Path; }
  int SampleRate() const { return Rate; }

  // One whole message: channel messages, system exclusive, and system reset. Note-ons of
  // velocity 0 end their note; other system messages do nothing.
  void Play(std::span<const uint8_t> message);
  // Ends every note on every channel at once, as a device does when it is let go of.
  void Silence();

  // Renders `frames` frames of interleaved stereo samples, or into a buffer for each side.
  void Render(float* stereo, int frames);
  void Render(float* left, float* right, int frames);
  // Whether any voice sounds, in its release included.
  bool Sounding() const;

 private:
  Synth() = default;

  _fluid_hashtable_t* Settings = nullptr;
  _fluid_synth_t* Fluid = nullptr;
  std::string Path;
  int Rate = DefaultSampleRate;
};

}  // namespace host
