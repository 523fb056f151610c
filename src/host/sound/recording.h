#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A recording for the listener: one channel, at a rate it listens at.
struct Recording {
  int SampleRate = 0;
  std::vector<float> Samples;  // full scale +-1
  double Seconds() const { return SampleRate ? static_cast<double>(Samples.size()) / SampleRate : 0; }
};

// The rates a recording keeps; one of any other rate is converted to the first.
inline constexpr int RecordingRates[] = {44100, 48000};

// A WAV file's channels mixed into one, converted to 44.1 kHz unless it is at 44.1 or 48 kHz.
// None, with one line for the user in `error`, for a file that is missing, is not a WAV, or
// holds no sound.
std::optional<Recording> ReadRecording(const std::filesystem::path& path, std::string& error);

}  // namespace host
