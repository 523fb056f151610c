#include "host/midi/host_midi.h"

#include <utility>

#include "host/sound/audio_capture.h"
#include "pc/machine.h"

namespace host {

namespace {

// The synth's own choice of output follows --midi-out=synth.
SynthMode ModeOf(const HostOptions& options) {
  if (options.Synth == SynthMode::Off) return SynthMode::Off;
  return options.MidiOut == SynthOutputName ? SynthMode::On : options.Synth;
}

}  // namespace

HostMidi::HostMidi(const HostOptions& options)
    : Mode(ModeOf(options)), Words(WordsInForce(options.ProgramWords)) {
  if (!options.MidiLog.empty()) {
    // Emptied once, then appended to: a reader may empty it meanwhile to see what comes next.
    std::ofstream(options.MidiLog, std::ios::binary | std::ios::trunc);
    Log.open(options.MidiLog, std::ios::binary | std::ios::app);
  }
  std::string ports;
  Connection = MidiConnection::Open(options, ports);
  std::string why, brief;
  if (Mode != SynthMode::Off) Sound = SynthOutput::Open(options.SoundFont, options.AudioOut, why, &brief);
  if (Mode != SynthMode::Off && !Sound) SynthSilence = brief;
  UpdateAudible();
  // After the synth: a microphone is opened on the audio driver the synth already plays through.
  Listening = std::make_unique<HostListening>(options);

  // What listens needs an interface to answer into, a silent one at least.
  if (Mode == SynthMode::Off && !Connection && options.MidiApi == "none" && !Listening->Wanted()) return;
  Interface = true;
  Text = ports;
  if (Listening->Wanted()) Text += "; " + Listening->Describe();
  bool device = Connection && Connection->OutputReachesDevice();
  std::string verdict;
  if (Sound && Audible) verdict = device ? Connection->OutputDevice() + " and " + Sound->Describe() : Sound->Describe();
  else if (device) verdict = Connection->OutputDevice();
  if (!verdict.empty()) {
    Text += "; the answers play on " + verdict;
  } else {
    Text += Connection ? "; nothing plays the answers yet: no output device, and" : "; nothing plays the answers:";
    Text += Mode == SynthMode::Off ? " the built-in synth is off (--synth=off)" : " the built-in synth cannot play: " + why;
    if (!Connection) Text += "; Clavimar goes on without sound";
  }
}

HostMidi::~HostMidi() = default;

std::string HostMidi::SoundState() const {
  if (Connection && Connection->OutputReachesDevice()) return "answers on " + Connection->OutputDevice();
  if (Sound && !Sound->LostBriefly().empty()) return "silent: " + Sound->LostBriefly();
  if (Sound && Audible) return "answers on the built-in synth";
  if (!SynthSilence.empty()) return "silent: " + SynthSilence;
  return Mode == SynthMode::Off ? "silent: synth off (--synth=off)" : "silent: no output device";
}

bool HostMidi::SynthCannotPlay() const {
  if (Mode == SynthMode::Off || (Connection && Connection->OutputReachesDevice())) return false;
  return !Sound || !Sound->LostBriefly().empty();
}

void HostMidi::Configure(pc::MachineConfig& config) {
  config.MpuPresent = Present();
  if (Present()) config.Instrument = &Out;
}

HostMidi::Attachment HostMidi::Attach(pc::Machine& machine, std::function<void()> wake) {
  Mpu = machine.Mpu.get();
  if (!machine.Mpu) return Attachment(nullptr);
  WakeProgram = wake;
  if (Connection)
    Connection->Attach(*machine.Mpu, std::move(wake), [this](std::span<const uint8_t> message) { Heard(message); });
  Listening->Start([this](std::span<const uint8_t> message) { Listened(message); }, WakeProgram);
  return Attachment(this);
}

void HostMidi::Detach() {
  Listening->Stop();
  if (Connection) Connection->Detach();
}

void HostMidi::Instrument::Send(uint8_t byte) {
  if (Owner.Log.is_open()) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    Owner.Log << "data " << Hex[byte >> 4] << Hex[byte & 0x0F] << '\n' << std::flush;
  }
  Messages.Send(byte);
}

void HostMidi::Deliver(std::span<const uint8_t> message) {
  if (Connection) Connection->Send(message);
  if (Sound && Audible) Sound->Play(message);
}

// The notes the student plays, so that a keyboard without sounds of its own is heard.
void HostMidi::Heard(std::span<const uint8_t> message) {
  {
    std::lock_guard guard(WatchLock);
    for (uint8_t byte : message)
      if (std::optional<std::string> line = Watch.Put(byte)) ChannelNotices.push_back(std::move(*line));
  }
  Notes.Take(message);
  if (Sound && Audible) Sound->Play(message);
}

void HostMidi::Play(std::span<const uint8_t> message) {
  if (Connection) return Connection->Inject(message);
  if (!Mpu) return;
  {
    std::lock_guard guard(FeedLock);
    for (uint8_t byte : message) Mpu->Receive(byte);
  }
  Heard(message);
}

// The student hears their own instrument: the synth plays only what the program sends.
void HostMidi::Listened(std::span<const uint8_t> message) {
  if (Connection) {
    Connection->Inject(message, false);
  } else {
    std::lock_guard guard(FeedLock);
    for (uint8_t byte : message) Mpu->Receive(byte);
  }
  Notes.Take(message);
  if (WakeProgram) WakeProgram();
}

bool HostMidi::SynthWanted() const {
  if (!Sound || Mode == SynthMode::Off) return false;
  return Mode == SynthMode::On || !Connection || !Connection->OutputReachesDevice();
}

void HostMidi::UpdateAudible() {
  bool wanted = SynthWanted();
  if (Audible.exchange(wanted) && !wanted) Sound->Silence();
}

void HostMidi::Poll() {
  if (Connection) Connection->Poll();
  if (Sound)
    if (std::optional<std::string> lost = Sound->Poll()) Notices.push_back(*lost);
  UpdateAudible();
}

std::vector<std::string> HostMidi::TakeNotices() {
  if (Connection)
    for (std::string& notice : Connection->TakeNotices()) Notices.push_back(std::move(notice));
  {
    std::lock_guard guard(WatchLock);
    for (std::string& notice : std::exchange(ChannelNotices, {})) Notices.push_back(std::move(notice));
  }
  for (std::string& notice : Listening->TakeNotices()) Notices.push_back(std::move(notice));
  return std::exchange(Notices, {});
}

namespace {

std::string ListSynth(const HostOptions& options) {
  std::string text;
  if (ModeOf(options) == SynthMode::Off) return text + "output: synth (the built-in synth is off: --synth=off)\n";
  std::string error, described;
  if (options.AudioOut.empty()) {
    // The device is tried as a run would, and let go of at once.
    std::unique_ptr<SynthOutput> sound = SynthOutput::Open(options.SoundFont, "", error);
    if (sound) described = sound->Describe();
  } else {
    // A listing makes no sound file: the soundfont alone is tried.
    std::unique_ptr<Synth> synth = Synth::Open(options.SoundFont, Synth::DefaultSampleRate, error);
    if (synth) described = "the built-in synth (soundfont " + synth->SoundFont() + ", into " + options.AudioOut + ")";
  }
  if (described.empty()) return text + "output: synth (the built-in synth cannot play: " + error + ")\n";
  return text + "output: synth, " + described + (ModeOf(options) == SynthMode::On ? " (plays)" : "") + "\n";
}

std::string ListCapture() {
  std::vector<std::string> names = CaptureDeviceNames();
  if (names.empty()) return "Audio inputs: none (plug in a microphone, or answer from a recording: --audio-in=FILE.wav)\n";
  std::string text = "Audio inputs (--audio-in=NAME):\n";
  for (const std::string& name : names) text += "  " + name + "\n";
  return text;
}

}  // namespace

std::string ListMidi(const HostOptions& options) { return ListMidiPorts(options) + ListSynth(options) + ListCapture(); }

}  // namespace host
