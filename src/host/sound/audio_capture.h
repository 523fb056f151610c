#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host {

// A microphone or other capture input, handing mono samples at full scale +-1 to the listener.
class AudioCapture {
 public:
  // Called on the capture's own thread, in blocks of any size.
  using Sink = std::function<void(std::span<const float>)>;

  virtual ~AudioCapture() = default;
  virtual int SampleRate() const = 0;
  // The device, as the user's line names it.
  virtual std::string Name() const = 0;
  // Whether the device went since it was opened.
  virtual bool Lost() const = 0;
};

// `which` is "auto" for the system's default input, else part of a device's name. Null, with one
// line for the user in `error`, where none can be opened.
std::unique_ptr<AudioCapture> OpenAudioCapture(const std::string& which, AudioCapture::Sink sink, std::string& error);

// The capture devices, for --list-midi: those of the first of SDL's drivers that has any, then
// the JACK server's sound sources where one runs. Each is a NAME that OpenAudioCapture takes.
std::vector<std::string> CaptureDeviceNames();

// The samples a device gives, `channels` to a frame, as the listener's one channel: their mean.
void MixToMono(std::span<const float> interleaved, int channels, std::vector<float>& mono);

// Frames SDL's device captures at a time: 5.3 ms at 48 kHz, so a note's attack waits little
// before the listener sees it.
constexpr int CaptureFrames = 256;

// The JACK client and its input port that the listener hears through, where a JACK server runs.
constexpr const char* JackCaptureClient = "Clavimar Mic";
constexpr const char* JackCapturePort = "Clavimar";
// The NAME that takes JACK's port (connected to the first capture port of the server's sound
// card) where SDL's drivers would come first.
constexpr const char* JackCaptureName = "jack";

}  // namespace host
