#include "host/sound/audio_out.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#ifdef CLAVIMAR_HAVE_JACK
#include <jack/jack.h>
#endif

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

  // Opens the device through SDL's driver of that name, or the one SDL_AUDIODRIVER has SDL choose
  // when `driver` is empty; `deviceError` tells a driver that started but found no device from
  // one that could not start at all.
  bool Open(const std::string& driver, std::string& error, bool& deviceError) {
    // The hosts catch the signals themselves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Clavimar");
    // A period is 1.3 ms: the device's thread asks for real-time scheduling where the system
    // grants it (rtkit), so that a busy computer does not make it miss one. It blocks at every
    // period, well within the budget the system sets for such a thread.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    QuietStderr quiet;
    deviceError = false;
    bool running = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no audio (") + SDL_GetError() + ")";
      return false;
    }
    Started = true;
    const char* current = SDL_GetCurrentAudioDriver();
    // Another driver would close the device the microphone is heard through.
    if (running && current && !driver.empty() && driver != current) {
      error = std::string("no audio (the microphone is heard through ") + current + ")";
      return false;
    }
    if (!driver.empty() && (!current || driver != current) && SDL_AudioInit(driver.c_str()) != 0) {
      error = std::string("no audio (") + SDL_GetError() + ")";
      return false;
    }
    deviceError = true;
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
  std::string Describe() const override { return {}; }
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
  std::string LostBriefly() const override { return "audio device lost"; }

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

#ifdef CLAVIMAR_HAVE_JACK
// A JACK server's two audio ports, connected to its first speakers. JACK asks for every period
// on its own thread; while nothing sounds the period is silence, not rendered.
class JackOut : public AudioOut {
 public:
  ~JackOut() override {
    if (!Client) return;
    // A server that went away has JACK complain as its client closes.
    QuietStderr quiet;
    if (Active && !ServerGone.load()) jack_deactivate(Client);
    jack_client_close(Client);
  }

  bool Open(std::string& error) {
    QuietStderr quiet;
    jack_status_t status{};
    // Never starts a server: one that is not running is not where the user hears sound.
    Client = jack_client_open("Clavimar", JackNoStartServer, &status);
    if (!Client) {
      error = "no JACK server";
      return false;
    }
    Left = jack_port_register(Client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    Right = jack_port_register(Client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!Left || !Right) {
      error = "JACK gave no audio ports";
      return false;
    }
    Rate = static_cast<int>(jack_get_sample_rate(Client));
    Scratch.resize(static_cast<size_t>(jack_get_buffer_size(Client)) * 2);
    jack_set_process_callback(Client, &JackOut::Process, this);
    jack_set_buffer_size_callback(Client, &JackOut::Resize, this);
    jack_on_info_shutdown(Client, &JackOut::Shutdown, this);
    return true;
  }

  int SampleRate() const override { return Rate; }
  std::string Describe() const override { return "through JACK"; }
  double BufferedSeconds() const override {
    return static_cast<double>(AudioPeriods) * jack_get_buffer_size(Client) / Rate;
  }

  void Start(Synth& synth) override {
    Playing.store(&synth);
    if (jack_activate(Client) != 0) {
      Refused = true;
      return;
    }
    Active = true;
    const char** speakers = jack_get_ports(Client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (!speakers) return;
    if (speakers[0]) {
      jack_connect(Client, jack_port_name(Left), speakers[0]);
      jack_connect(Client, jack_port_name(Right), speakers[1] ? speakers[1] : speakers[0]);
    }
    jack_free(speakers);
  }

  void Wake() override { Woken.store(true); }

  std::optional<std::string> Lost() override {
    if (Refused) return "the JACK server would not take its ports";
    if (ServerGone.load()) return "the JACK server stopped";
    return std::nullopt;
  }
  std::string LostBriefly() const override { return "JACK server stopped"; }

  RenderedPeriod Rendered;

 private:
  static int Process(jack_nframes_t frames, void* self) {
    static_cast<JackOut*>(self)->Fill(static_cast<int>(frames));
    return 0;
  }
  static int Resize(jack_nframes_t frames, void* self) {
    static_cast<JackOut*>(self)->Scratch.resize(static_cast<size_t>(frames) * 2);
    return 0;
  }
  static void Shutdown(jack_status_t, const char*, void* self) { static_cast<JackOut*>(self)->ServerGone.store(true); }

  void Fill(int frames) {
    auto* left = static_cast<float*>(jack_port_get_buffer(Left, static_cast<jack_nframes_t>(frames)));
    auto* right = static_cast<float*>(jack_port_get_buffer(Right, static_cast<jack_nframes_t>(frames)));
    Synth* synth = Playing.load();
    if (synth && (Woken.exchange(false) || synth->Sounding())) {
      synth->Render(left, right, frames);
    } else {
      std::fill_n(left, frames, 0.0f);
      std::fill_n(right, frames, 0.0f);
    }
    if (!Rendered || Scratch.size() < static_cast<size_t>(frames) * 2) return;
    for (int i = 0; i < frames; ++i) {
      Scratch[static_cast<size_t>(2 * i)] = left[i];
      Scratch[static_cast<size_t>(2 * i + 1)] = right[i];
    }
    Rendered(Scratch.data(), frames);
  }

  jack_client_t* Client = nullptr;
  jack_port_t* Left = nullptr;
  jack_port_t* Right = nullptr;
  int Rate = Synth::DefaultSampleRate;
  bool Active = false, Refused = false;
  std::vector<float> Scratch;  // a period interleaved, for Rendered
  std::atomic<bool> Woken{false}, ServerGone{false};
  std::atomic<Synth*> Playing{nullptr};
};
#endif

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
  std::string Describe() const override { return "into " + Path; }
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
  std::string LostBriefly() const override { return "sound file not written"; }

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

std::vector<std::string> AudioDriverOrder(const char* chosen, const std::vector<std::string>& sdlDrivers,
                                          bool jackBuiltIn) {
  if (chosen && *chosen) return {chosen};
  std::vector<std::string> order;
  for (const std::string& driver : sdlDrivers)
    if (driver != "disk" && driver != "dummy") order.push_back(driver);
  if (jackBuiltIn && std::find(order.begin(), order.end(), JackAudioDriver) == order.end())
    order.push_back(JackAudioDriver);
  return order;
}

std::unique_ptr<AudioOut> OpenAudioDevice(std::string& error, RenderedPeriod rendered) {
  std::vector<std::string> sdlDrivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) sdlDrivers.emplace_back(SDL_GetAudioDriver(i));
#ifdef CLAVIMAR_HAVE_JACK
  constexpr bool jackBuiltIn = true;
#else
  constexpr bool jackBuiltIn = false;
#endif
  // The reason told is the first driver's that started and found no device, else the first's.
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  bool sdlChooses = chosen && *chosen;
  std::string first, firstDevice;
  for (const std::string& driver : AudioDriverOrder(chosen, sdlDrivers, jackBuiltIn)) {
    std::string why;
#ifdef CLAVIMAR_HAVE_JACK
    if (driver == JackAudioDriver && std::find(sdlDrivers.begin(), sdlDrivers.end(), driver) == sdlDrivers.end()) {
      auto out = std::make_unique<JackOut>();
      out->Rendered = rendered;
      if (out->Open(why)) return out;
      if (first.empty()) first = why;
      continue;
    }
#endif
    auto out = std::make_unique<DeviceOut>();
    out->Rendered = rendered;
    bool deviceError = false;
    // SDL reads SDL_AUDIODRIVER itself, a list of names too.
    if (out->Open(sdlChooses ? std::string() : driver, why, deviceError)) return out;
    if (first.empty()) first = why;
    if (deviceError && firstDevice.empty()) firstDevice = why;
  }
  error = !firstDevice.empty() ? firstDevice : !first.empty() ? first : "no audio (no audio driver)";
  return nullptr;
}

std::unique_ptr<AudioOut> OpenWavFile(const std::string& path, std::string& error) {
  auto out = std::make_unique<WavOut>();
  if (!out->Open(path, error)) return nullptr;
  return out;
}

}  // namespace host
