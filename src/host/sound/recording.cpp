#include "host/sound/recording.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <memory>

namespace host {

namespace {

// Enough frames a read to keep the calls few, few enough to keep the buffer small.
constexpr sf_count_t ReadFrames = 4096;
// Files beyond this are not recordings of a practice: an hour at 48 kHz.
constexpr sf_count_t MostFrames = 3600LL * 48000;

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

bool KeptRate(int rate) { return std::find(std::begin(RecordingRates), std::end(RecordingRates), rate) != std::end(RecordingRates); }

// SDL's converter, which needs no audio device, from one rate to another. It holds back the last
// tens of milliseconds: a tenth of a second of silence after the samples brings them out.
bool Resample(std::vector<float>& samples, int from, int to) {
  const auto length = static_cast<size_t>(static_cast<double>(samples.size()) * to / from);
  samples.resize(samples.size() + static_cast<size_t>(from / 10));
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, from, AUDIO_F32SYS, 1, to);
  if (!stream) return false;
  std::vector<float> converted;
  std::vector<float> block(static_cast<size_t>(ReadFrames));
  auto take = [&] {
    for (int got; (got = SDL_AudioStreamGet(stream, block.data(), static_cast<int>(block.size() * sizeof(float)))) > 0;)
      converted.insert(converted.end(), block.begin(), block.begin() + got / static_cast<int>(sizeof(float)));
  };
  bool ok = true;
  for (size_t at = 0; ok && at < samples.size(); at += block.size()) {
    const size_t count = std::min(block.size(), samples.size() - at);
    ok = SDL_AudioStreamPut(stream, samples.data() + at, static_cast<int>(count * sizeof(float))) == 0;
    take();
  }
  ok = ok && SDL_AudioStreamFlush(stream) == 0;
  take();
  SDL_FreeAudioStream(stream);
  ok = ok && converted.size() >= length;
  if (ok) {
    converted.resize(length);
    samples = std::move(converted);
  }
  return ok;
}

}  // namespace

std::optional<Recording> ReadRecording(const std::filesystem::path& path, std::string& error) {
  const std::string name = path.string();
  if (!std::filesystem::is_regular_file(path)) {
    error = "no such recording: " + name;
    return std::nullopt;
  }
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open(name.c_str(), SFM_READ, &info));
  // WAVE_FORMAT_EXTENSIBLE is what sox and many recorders write past 16 bits or two channels.
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if (!file || (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX)) {
    error = "not a WAV recording: " + name;
    return std::nullopt;
  }
  if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
    error = "the recording holds no sound: " + name;
    return std::nullopt;
  }
  if (info.frames > MostFrames) {
    error = "the recording is longer than an hour: " + name;
    return std::nullopt;
  }
  Recording recording;
  recording.SampleRate = info.samplerate;
  recording.Samples.reserve(static_cast<size_t>(info.frames));
  std::vector<float> block(static_cast<size_t>(ReadFrames * info.channels));
  for (sf_count_t got; (got = sf_readf_float(file.get(), block.data(), ReadFrames)) > 0;)
    for (sf_count_t frame = 0; frame < got; ++frame) {
      float sum = 0;
      for (int channel = 0; channel < info.channels; ++channel) sum += block[static_cast<size_t>(frame * info.channels + channel)];
      recording.Samples.push_back(sum / static_cast<float>(info.channels));
    }
  if (recording.Samples.empty()) {
    error = "the recording holds no sound: " + name;
    return std::nullopt;
  }
  if (!KeptRate(recording.SampleRate)) {
    if (!Resample(recording.Samples, recording.SampleRate, RecordingRates[0])) {
      error = "cannot convert the recording to " + std::to_string(RecordingRates[0]) + " samples a second: " + name;
      return std::nullopt;
    }
    recording.SampleRate = RecordingRates[0];
  }
  return recording;
}

}  // namespace host
