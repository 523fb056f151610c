#include "host/sound/audio_capture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <utility>

#ifdef CLAVIMAR_HAVE_JACK
#include <jack/jack.h>
#endif

#include "host/shared/quiet_stderr.h"
#include "host/sound/audio_out.h"

namespace host {

namespace {

// The rates the listener is tuned for; a device that offers neither has SDL resample to the first.
constexpr int PreferredRate = 48000;
constexpr int OtherRate = 44100;

bool Contains(const std::string& name, const std::string& part) {
  auto lower = [](unsigned char c) { return std::tolower(c); };
  std::string a(name.size(), ' '), b(part.size(), ' ');
  std::transform(name.begin(), name.end(), a.begin(), lower);
  std::transform(part.begin(), part.end(), b.begin(), lower);
  return a.find(b) != std::string::npos;
}

bool IsJackName(const std::string& which) {
  std::string lower(which.size(), ' ');
  std::transform(which.begin(), which.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == JackCaptureName;
}

std::vector<std::string> SdlDrivers() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) drivers.emplace_back(SDL_GetAudioDriver(i));
  return drivers;
}

// The captures tried, first to last: the synth's outputs' order, so that the microphone is heard
// through the system the speakers play on.
std::vector<std::string> CaptureOrder() {
#ifdef CLAVIMAR_HAVE_JACK
  constexpr bool jackBuiltIn = true;
#else
  constexpr bool jackBuiltIn = false;
#endif
  return AudioDriverOrder(std::getenv("SDL_AUDIODRIVER"), SdlDrivers(), jackBuiltIn);
}

bool IsSdlDriver(const std::string& driver) {
  std::vector<std::string> drivers = SdlDrivers();
  return std::find(drivers.begin(), drivers.end(), driver) != drivers.end();
}

// What a capture asks of a device: one channel of floats in short periods.
SDL_AudioSpec CaptureSpec() {
  SDL_AudioSpec wanted{};
  wanted.freq = PreferredRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = CaptureFrames;
  return wanted;
}

// SDL's audio on one driver, held while a capture needs it.
class SdlAudio {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() {
    if (Started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start(const std::string& driver, std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Clavimar");
    QuietStderr quiet;
    bool running = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no microphone (") + SDL_GetError() + ")";
      return false;
    }
    Started = true;
    const char* current = SDL_GetCurrentAudioDriver();
    if (current && driver == current) return true;
    // SDL_AUDIODRIVER names the driver itself, a list of names too.
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (chosen && *chosen && current) return true;
    // Another driver would close the device the synth plays on.
    if (running && current) {
      error = std::string("no microphone (the sound plays through ") + current + ")";
      return false;
    }
    if (SDL_AudioInit(driver.c_str()) != 0) {
      error = std::string("no microphone (") + SDL_GetError() + ")";
      return false;
    }
    return true;
  }

  static std::vector<std::string> CaptureNames() {
    std::vector<std::string> names;
    for (int i = 0; i < SDL_GetNumAudioDevices(1); ++i)
      if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    return names;
  }

  // Whether a device of the driver opens: a driver without a list of its own (sndio, disk)
  // names a default that may not be there.
  static bool Opens(const std::string& device) {
    QuietStderr quiet;
    SDL_AudioSpec wanted = CaptureSpec();
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(device.c_str(), 1, &wanted, nullptr, 0);
    if (id) SDL_CloseAudioDevice(id);
    return id != 0;
  }

  bool Started = false;
};

class SdlCapture : public AudioCapture {
 public:
  explicit SdlCapture(AudioCapture::Sink sink) : Heard(std::move(sink)) {}
  ~SdlCapture() override {
    if (Device) SDL_CloseAudioDevice(Device);
  }

  // `device` is SDL's name of it, or empty for the system's default input.
  bool Open(const std::string& driver, const std::string& device, std::string& error) {
    if (!Audio.Start(driver, error)) return false;
    QuietStderr quiet;
    SDL_AudioSpec wanted = CaptureSpec();
    wanted.callback = &SdlCapture::Captured;
    wanted.userdata = this;
    const char* name = device.empty() ? nullptr : device.c_str();
    // The device's own rate and channels where it has them, to spare SDL's converting; a rate the
    // listener is not tuned for is resampled.
    Device = SDL_OpenAudioDevice(name, 1, &wanted, &Got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (Device && Got.freq != PreferredRate && Got.freq != OtherRate) {
      SDL_CloseAudioDevice(Device);
      Device = SDL_OpenAudioDevice(name, 1, &wanted, &Got, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    if (Device == 0) {
      error = "the microphone " + (device.empty() ? std::string() : "\"" + device + "\" ") + "would not open (" +
              SDL_GetError() + ")";
      return false;
    }
    Title = device;
    char* defaultName = nullptr;
    SDL_AudioSpec defaultSpec{};
    if (Title.empty() && SDL_GetDefaultAudioInfo(&defaultName, &defaultSpec, 1) == 0 && defaultName) {
      Title = defaultName;
      SDL_free(defaultName);
    }
    if (Title.empty()) Title = "the default microphone";
    Mono.reserve(static_cast<size_t>(Got.samples));
    SDL_PauseAudioDevice(Device, 0);
    return true;
  }

  int SampleRate() const override { return Got.freq; }
  std::string Name() const override { return Title; }
  bool Lost() const override { return SDL_GetAudioDeviceStatus(Device) == SDL_AUDIO_STOPPED; }

 private:
  static void Captured(void* self, Uint8* stream, int bytes) { static_cast<SdlCapture*>(self)->Captured(stream, bytes); }

  void Captured(const Uint8* stream, int bytes) {
    std::span<const float> samples(reinterpret_cast<const float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
    if (Got.channels == 1) {
      Heard(samples);
      return;
    }
    MixToMono(samples, Got.channels, Mono);
    Heard(Mono);
  }

  AudioCapture::Sink Heard;
  SdlAudio Audio;
  SDL_AudioDeviceID Device = 0;
  SDL_AudioSpec Got{};
  std::string Title;
  std::vector<float> Mono;  // a period mixed down, on the capture's thread
};

#ifdef CLAVIMAR_HAVE_JACK
bool IsOurs(const std::string& port) { return port.starts_with("Clavimar"); }

// The server's sound sources a capture may hear: every audio output but the program's own,
// the sound card's capture ports first.
std::vector<std::string> JackSources(jack_client_t* client) {
  std::vector<std::string> sources;
  const unsigned long physical = JackPortIsOutput | JackPortIsPhysical, any = JackPortIsOutput;
  for (unsigned long flags : {physical, any}) {
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (!ports) continue;
    for (const char** port = ports; *port; ++port)
      if (!IsOurs(*port) && std::find(sources.begin(), sources.end(), *port) == sources.end()) sources.emplace_back(*port);
    jack_free(ports);
  }
  return sources;
}

jack_client_t* OpenJackClient() {
  QuietStderr quiet;
  jack_status_t status{};
  // Never starts a server: one that is not running is not where the user's microphone is.
  return jack_client_open(JackCaptureClient, JackNoStartServer, &status);
}

// A JACK input port the user may connect anything to, connected to the source asked for. JACK
// hands every period to it on its own thread.
class JackCapture : public AudioCapture {
 public:
  explicit JackCapture(AudioCapture::Sink sink) : Heard(std::move(sink)) {}
  ~JackCapture() override {
    if (!Client) return;
    // A server that went away has JACK complain as its client closes.
    QuietStderr quiet;
    if (Active && !ServerGone.load()) jack_deactivate(Client);
    jack_client_close(Client);
  }

  // `which` is "auto" or JackCaptureName for the sound card's first capture port, else part of
  // a source's name; `sources` is what the server has, for the user's line when none matches.
  bool Open(const std::string& which, std::string& error, std::vector<std::string>& sources) {
    Client = OpenJackClient();
    if (!Client) {
      error = "no JACK server";
      return false;
    }
    QuietStderr quiet;
    sources = JackSources(Client);
    bool any = which == "auto" || IsJackName(which);
    for (const std::string& source : sources) {
      bool physical = false;
      if (jack_port_t* port = jack_port_by_name(Client, source.c_str()))
        physical = (jack_port_flags(port) & JackPortIsPhysical) != 0;
      if (any ? physical : Contains(source, which)) {
        Source = source;
        break;
      }
    }
    if (!any && Source.empty()) return false;
    Port = jack_port_register(Client, JackCapturePort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (!Port) {
      error = "JACK gave no port for the microphone";
      return false;
    }
    SourcePort = Source.empty() ? nullptr : jack_port_by_name(Client, Source.c_str());
    Rate = static_cast<int>(jack_get_sample_rate(Client));
    jack_set_process_callback(Client, &JackCapture::Process, this);
    jack_set_port_registration_callback(Client, &JackCapture::Registered, this);
    jack_on_info_shutdown(Client, &JackCapture::Shutdown, this);
    if (jack_activate(Client) != 0) {
      error = "the JACK server would not take the microphone's port";
      return false;
    }
    Active = true;
    if (!Source.empty() && jack_connect(Client, Source.c_str(), jack_port_name(Port)) != 0) {
      error = "JACK would not connect " + Source + " to the microphone's port";
      return false;
    }
    return true;
  }

  int SampleRate() const override { return Rate; }
  std::string Name() const override {
    if (Source.empty()) return std::string(jack_port_name(Port)) + " (through JACK; connect a source to it)";
    return Source + " (through JACK)";
  }
  bool Lost() const override { return ServerGone.load() || SourceGone.load(); }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    auto& capture = *static_cast<JackCapture*>(self);
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(capture.Port, frames));
    capture.Heard(std::span<const float>(samples, frames));
    return 0;
  }
  static void Registered(jack_port_id_t id, int registered, void* self) {
    auto& capture = *static_cast<JackCapture*>(self);
    if (!registered && capture.SourcePort && jack_port_by_id(capture.Client, id) == capture.SourcePort)
      capture.SourceGone.store(true);
  }
  static void Shutdown(jack_status_t, const char*, void* self) { static_cast<JackCapture*>(self)->ServerGone.store(true); }

  AudioCapture::Sink Heard;
  jack_client_t* Client = nullptr;
  jack_port_t* Port = nullptr;
  jack_port_t* SourcePort = nullptr;
  std::string Source;
  int Rate = PreferredRate;
  bool Active = false;
  std::atomic<bool> ServerGone{false}, SourceGone{false};
};
#endif

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

void MixToMono(std::span<const float> interleaved, int channels, std::vector<float>& mono) {
  size_t frames = interleaved.size() / static_cast<size_t>(channels);
  mono.resize(frames);
  for (size_t frame = 0; frame < frames; ++frame) {
    float sum = 0;
    for (int channel = 0; channel < channels; ++channel) sum += interleaved[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    mono[frame] = sum / static_cast<float>(channels);
  }
}

std::unique_ptr<AudioCapture> OpenAudioCapture(const std::string& which, AudioCapture::Sink sink, std::string& error) {
  bool any = which == "auto";
  bool jackOnly = IsJackName(which);
  std::vector<std::string> there;
  // The reason told is the first driver's that started and found no device, else the first's.
  std::string first, firstDevice;
  for (const std::string& driver : CaptureOrder()) {
    std::string why;
#ifdef CLAVIMAR_HAVE_JACK
    if (driver == JackAudioDriver && !IsSdlDriver(driver)) {
      std::vector<std::string> sources;
      auto capture = std::make_unique<JackCapture>(sink);
      if (capture->Open(which, why, sources)) return capture;
      there.insert(there.end(), sources.begin(), sources.end());
      if (first.empty()) first = why;
      continue;
    }
#endif
    if (jackOnly) continue;
    SdlAudio audio;
    if (!audio.Start(driver, why)) {
      if (first.empty()) first = why;
      continue;
    }
    std::vector<std::string> names = SdlAudio::CaptureNames();
    std::string device;
    if (!any) {
      auto named = std::find_if(names.begin(), names.end(), [&](const std::string& name) { return Contains(name, which); });
      if (named == names.end()) {
        if (!names.empty() && SdlAudio::Opens(names.front())) there.insert(there.end(), names.begin(), names.end());
        continue;
      }
      device = *named;
    } else if (names.empty()) {
      // SDL would open a monitor of the speakers, or nothing, as the default of none.
      if (firstDevice.empty()) firstDevice = "no microphone (" + std::string(SDL_GetCurrentAudioDriver()) + " has no capture device)";
      continue;
    }
    auto capture = std::make_unique<SdlCapture>(sink);
    if (capture->Open(driver, device, why)) return capture;
    if (firstDevice.empty()) firstDevice = why;
  }
  if (!firstDevice.empty()) first = firstDevice;
  if (jackOnly && first.empty()) first = "no JACK server";
  if (!any && !jackOnly) {
    error = "no microphone named \"" + which + "\"" +
            (there.empty() ? std::string(" (there is none)") : " (there are: " + Listed(there) + ")");
    return nullptr;
  }
  error = first.empty() ? "no microphone" : first;
  return nullptr;
}

std::vector<std::string> CaptureDeviceNames() {
  std::vector<std::string> names;
  bool sdlListed = false;
  for (const std::string& driver : CaptureOrder()) {
#ifdef CLAVIMAR_HAVE_JACK
    if (driver == JackAudioDriver && !IsSdlDriver(driver)) {
      if (jack_client_t* client = OpenJackClient()) {
        std::vector<std::string> sources = JackSources(client);
        names.insert(names.end(), sources.begin(), sources.end());
        QuietStderr quiet;
        jack_client_close(client);
      }
      continue;
    }
#endif
    if (sdlListed) continue;
    SdlAudio audio;
    std::string why;
    if (!audio.Start(driver, why)) continue;
    std::vector<std::string> sdlNames = SdlAudio::CaptureNames();
    if (sdlNames.empty() || !SdlAudio::Opens(sdlNames.front())) continue;
    names.insert(names.end(), sdlNames.begin(), sdlNames.end());
    sdlListed = true;
  }
  return names;
}

}  // namespace host
