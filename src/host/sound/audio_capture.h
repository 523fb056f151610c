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

// The capture devices, for --list-midi.
std::vector<std::string> CaptureDeviceNames();

}  // namespace host
