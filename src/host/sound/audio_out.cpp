#include "host/sound/audio_out.h"

#include <SDL.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/shared/quiet_stderr.h"

namespace host {

namespace {

using Steady = std::chrono::steady_clock;

// Periods of silence after the last sound before the device's thread rests: the sound's tail
// has then left the device's buffer.
constexpr int QuietPeriodsBeforeRest = 16;

// While nothing sounds, the device's thread rests inside the callback until a note begins: the
// device then runs dry, which costs nothing and plays nothing, and the next note goes out at once
// into an empty buffer.
class DeviceOut : public AudioOut {
 public:
  ~DeviceOut() override {
    {
      std::lock_guard lock(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    if (Device) SDL_CloseAudioDevice(Device);
    if (Started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string& error) {
    // The hosts catch the signals themselves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Clavimar");
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no audio (") + SDL_GetError() + ")";
      return false;
    }
    Started = true;
    SDL_AudioSpec wanted{};
    wanted.freq = Synth::DefaultSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = AudioPeriodFrames;
    wanted.callback = &DeviceOut::Fill;
    wanted.userdata = this;
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &Got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (Device == 0) {
      error = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    return true;
  }

  int SampleRate() const override { return Got.freq; }
  std::string Describe() const override { return "the audio device"; }
  double BufferedSeconds() const override { return static_cast<double>(AudioPeriods) * Got.samples / Got.freq; }

  void Start(Synth& synth) override {
    Playing.store(&synth);
    SDL_PauseAudioDevice(Device, 0);
  }

  void Wake() override {
    {
      std::lock_guard lock(Lock);
      Woken = true;
    }
    Changed.notify_one();
  }

  std::optional<std::string> Lost() override {
    if (Device == 0 || SDL_GetAudioDeviceStatus(Device) != SDL_AUDIO_STOPPED) return std::nullopt;
    return "the audio device went away";
  }

 private:
  static void Fill(void* self, Uint8* stream, int bytes) { static_cast<DeviceOut*>(self)->Fill(stream, bytes); }

  void Fill(Uint8* stream, int bytes) {
    Synth* synth = Playing.load();
    {
      std::unique_lock lock(Lock);
      if (Woken || (synth && synth->Sounding())) {
        Quiet = 0;
      } else if (++Quiet > QuietPeriodsBeforeRest) {
        Changed.wait(lock, [this] { return Woken || Stopping; });
        Quiet = 0;
      }
      Woken = false;
    }
    auto* samples = reinterpret_cast<float*>(stream);
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (synth) synth->Render(samples, frames);
    else SDL_memset(stream, 0, static_cast<size_t>(bytes));
    if (Rendered) Rendered(samples, frames);
  }

 public:
  RenderedPeriod Rendered;

 private:
  std::mutex Lock;
  std::condition_variable Changed;
  bool Woken = false, Stopping = false;
  int Quiet = 0;  // periods of silence in a row; the device's thread alone counts them
  bool Started = false;
  SDL_AudioDeviceID Device = 0;
  SDL_AudioSpec Got{};
  std::atomic<Synth*> Playing{nullptr};
};

// Renders in periods at the device's pace while anything sounds; while nothing does, it sleeps
// and writes the silence in one go when the next note wakes it, so a quiet wait costs nothing.
class WavOut : public AudioOut {
 public:
  ~WavOut() override {
    {
      std::lock_guard lock(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    if (Writer.joinable()) Writer.join();
    if (File) sf_close(File);
  }

  bool Open(const std::string& path, std::string& error) {
    Path = path;
    SF_INFO info{};
    info.samplerate = Synth::DefaultSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    File = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!File) {
      error = "cannot write the sound to " + path + ": " + sf_strerror(nullptr);
      return false;
    }
    // The header stays true after every write, so a file cut short is still a whole WAV file.
    sf_command(File, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return true;
  }

  int SampleRate() const override { return Synth::DefaultSampleRate; }
  std::string Describe() const override { return Path; }
  double BufferedSeconds() const override {
    return static_cast<double>(AudioPeriods) * AudioPeriodFrames / Synth::DefaultSampleRate;
  }

  void Start(Synth& synth) override {
    Began = Steady::now();
    Writer = std::thread([this, &synth] { Write(synth); });
  }

  void Wake() override {
    {
      std::lock_guard lock(Lock);
      Woken = true;
    }
    Changed.notify_one();
  }

  std::optional<std::string> Lost() override {
    std::lock_guard lock(Lock);
    if (Failure.empty()) return std::nullopt;
    return Failure;
  }

 private:
  // The frames the device would have played by `time`.
  sf_count_t FramesBy(Steady::time_point time) const {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(time - Began).count();
    return static_cast<sf_count_t>(elapsed) * Synth::DefaultSampleRate / 1'000'000;
  }
  Steady::time_point TimeOf(sf_count_t frames) const {
    return Began + std::chrono::microseconds(frames * 1'000'000 / Synth::DefaultSampleRate);
  }

  void Write(Synth& synth) {
    std::vector<float> period(static_cast<size_t>(AudioPeriodFrames) * 2);
    std::vector<float> silence(period.size(), 0.0f);
    sf_count_t written = 0;
    bool wasSounding = false;
    std::unique_lock lock(Lock);
    while (!Stopping) {
      bool sounding = Woken || synth.Sounding();
      Woken = false;
      lock.unlock();
      bool ok = true;
      if (!sounding || !wasSounding) {
        // The silence up to now, written at once.
        for (sf_count_t due = FramesBy(Steady::now()); ok && written < due;) {
          sf_count_t frames = std::min<sf_count_t>(due - written, AudioPeriodFrames);
          ok = sf_writef_float(File, silence.data(), frames) == frames;
          written += frames;
        }
      }
      wasSounding = sounding;
      if (ok && sounding) {
        // One period when it is due, then sleep until the next is.
        synth.Render(period.data(), AudioPeriodFrames);
        ok = sf_writef_float(File, period.data(), AudioPeriodFrames) == AudioPeriodFrames;
        written += AudioPeriodFrames;
      }
      lock.lock();
      if (!ok) {
        Failure = "cannot write the sound to " + Path + ": " + sf_strerror(File);
        return;
      }
      if (sounding) Changed.wait_until(lock, TimeOf(written), [this] { return Stopping; });
      else Changed.wait_for(lock, std::chrono::seconds(1), [this] { return Stopping || Woken; });
    }
    // The file lasts as long as the session did.
    for (sf_count_t due = FramesBy(Steady::now()); written < due;) {
      sf_count_t frames = std::min<sf_count_t>(due - written, AudioPeriodFrames);
      if (sf_writef_float(File, silence.data(), frames) != frames) break;
      written += frames;
    }
  }

  std::string Path;
  SNDFILE* File = nullptr;
  Steady::time_point Began;
  std::thread Writer;
  std::mutex Lock;
  std::condition_variable Changed;
  bool Woken = false, Stopping = false;
  std::string Failure;
};

}  // namespace

std::unique_ptr<AudioOut> OpenAudioDevice(std::string& error, RenderedPeriod rendered) {
  auto out = std::make_unique<DeviceOut>();
  out->Rendered = std::move(rendered);
  if (!out->Open(error)) return nullptr;
  return out;
}

std::unique_ptr<AudioOut> OpenWavFile(const std::string& path, std::string& error) {
  auto out = std::make_unique<WavOut>();
  if (!out->Open(path, error)) return nullptr;
  return out;
}

}  // namespace host
