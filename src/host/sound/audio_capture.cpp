#include "host/sound/audio_capture.h"

namespace host {

std::unique_ptr<AudioCapture> OpenAudioCapture(const std::string&, AudioCapture::Sink, std::string& error) {
  error = "no microphone: this build cannot capture sound";
  return nullptr;
}

std::vector<std::string> CaptureDeviceNames() { return {}; }

}  // namespace host
