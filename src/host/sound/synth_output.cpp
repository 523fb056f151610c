/*
 * Pairs a synth with the audio output that renders from it. Open builds both, the constructor
 * starts the output, and Play then passes messages to the synth. Once Poll finds the output lost,
 * a shared flag makes Play drop what follows.
 */
#include "host/sound/synth_output.h"

#include <utility>

namespace host {

namespace {
constexpr uint8_t StatusKind = 0xF0, NoteOn = 0x90;
}

SynthOutput::SynthOutput(std::unique_ptr<AudioOut> out, std::unique_ptr<Synth> synth)
    : Voice(std::move(synth)), Out(std::move(out)) {
  Out->Start(*Voice);
}

SynthOutput::~SynthOutput() { Out.reset(); }

std::unique_ptr<SynthOutput> SynthOutput::Open(const std::string& soundFont, const std::string& wavFile,
                                               std::string& error, std::string* brief) {
  // The soundfont first: without one there is no need for the audio device.
  std::unique_ptr<Synth> probe = Synth::Open(soundFont, Synth::DefaultSampleRate, error, brief);
  if (!probe) return nullptr;
  std::unique_ptr<AudioOut> out = wavFile.empty() ? OpenAudioDevice(error) : OpenWavFile(wavFile, error);
  if (!out) {
    if (brief) *brief = wavFile.empty() ? "no audio device" : "sound file not writable";
    return nullptr;
  }
  // The output's rate is known only once it is open. At 48000 the probe is kept; at 44100, say,
  // the soundfont is loaded again at that rate.
  std::unique_ptr<Synth> synth = out->SampleRate() == probe->SampleRate()
                                     ? std::move(probe)
                                     : Synth::Open(soundFont, out->SampleRate(), error, brief);
  if (!synth) return nullptr;
  return std::make_unique<SynthOutput>(std::move(out), std::move(synth));
}

std::string SynthOutput::Describe() const {
  std::string text = "the built-in synth (soundfont " + Voice->SoundFont();
  if (std::string where = Out->Describe(); !where.empty()) text += ", " + where;
  return text + ")";
}

void SynthOutput::Play(std::span<const uint8_t> message) {
  if (Lost || message.empty()) return;
  Voice->Play(message);
  // The mask drops the channel, so 0x93 counts as 0x90. Velocity 0 ends a note and wakes nothing.
  if ((message[0] & StatusKind) == NoteOn && message.size() == 3 && message[2] != 0) Out->Wake();
}

void SynthOutput::Silence() { Voice->Silence(); }

std::optional<std::string> SynthOutput::Poll() {
  if (Lost) return std::nullopt;
  std::optional<std::string> why = Out->Lost();
  if (!why) return std::nullopt;
  // Set before Silence, so a Play that begins later cannot start a new note.
  Lost = true;
  LostWhy = Out->LostBriefly();
  Voice->Silence();
  return "the built-in synth stopped: " + *why + "; Clavimar goes on without it";
}

}  // namespace host
