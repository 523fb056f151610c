#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/sound/audio_out.h"
#include "host/sound/synth.h"

namespace host {

// The built-in synth and where its sound goes, together: it plays whole messages until its
// output is lost, and then stays silent.
class SynthOutput {
 public:
  SynthOutput(std::unique_ptr<AudioOut> out, std::unique_ptr<Synth> synth);
  ~SynthOutput();
  SynthOutput(const SynthOutput&) = delete;
  SynthOutput& operator=(const SynthOutput&) = delete;

  // Opens the soundfont (`soundFont`, else the default) and sends the sound to `wavFile`, else the
  // audio device. Null with a one-line reason when either cannot be had; `brief`, when given, gets
  // the reason in a few words ("no soundfont", "no audio device").
  static std::unique_ptr<SynthOutput> Open(const std::string& soundFont, const std::string& wavFile,
                                           std::string& error, std::string* brief = nullptr);

  // "the built-in synth (soundfont F)", with where the sound goes when that is not the device.
  std::string Describe() const;
  // How long the output holds the sound before it is heard.
  double BufferedSeconds() const { return Out->BufferedSeconds(); }

  // Any thread.
  void Play(std::span<const uint8_t> message);
  void Silence();

  // Once, the line that says the output was lost; the synth is silent from then on. Called on
  // the program's thread.
  std::optional<std::string> Poll();
  // Since Poll found the output lost, why, in a few words ("audio device lost"); empty before.
  const std::string& LostBriefly() const { return LostWhy; }

 private:
  std::unique_ptr<Synth> Voice;
  std::unique_ptr<AudioOut> Out;  // stops rendering before Voice goes
  std::atomic<bool> Lost{false};
  std::string LostWhy;
};

}  // namespace host
