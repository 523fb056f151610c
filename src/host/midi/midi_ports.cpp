#include "host/midi/midi_ports.h"

#include <RtMidi.h>
#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <thread>
#include <type_traits>
#include <utility>

#include "host/listen/heard_midi.h"
#include "host/shared/quiet_stderr.h"


namespace host {

namespace {

constexpr const char* InputClient = "Clavimar In";
constexpr const char* OutputClient = "Clavimar Out";
constexpr const char* JackSystemClient = "system:";
constexpr const char* ThroughPort = "through";
// Far longer than a JACK process cycle at any usual period.
constexpr std::chrono::milliseconds JackCycleEnd{50};

struct SystemInfo {
  MidiSystem System;
  RtMidi::Api Api;
  const char* Option;  // its --midi value
  const char* Title;
  bool VirtualPorts;
};

constexpr SystemInfo Systems[] = {
    {MidiSystem::Alsa, RtMidi::LINUX_ALSA, "alsa", "ALSA", true},
    {MidiSystem::Jack, RtMidi::UNIX_JACK, "jack", "JACK", true},
    {MidiSystem::CoreMidi, RtMidi::MACOSX_CORE, "coremidi", "CoreMIDI", true},
    {MidiSystem::WinMm, RtMidi::WINDOWS_MM, "winmm", "WinMM", false},
};

const SystemInfo& Info(MidiSystem system) {
  return *std::find_if(std::begin(Systems), std::end(Systems),
                       [system](const SystemInfo& info) { return info.System == system; });
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Contains(const std::string& text, const std::string& part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

bool IsOurs(const std::string& name) { return name.starts_with(MidiPortName); }

// Why a system could not be used, in words that say what to do; RtMidi's own after them.
std::string Unusable(MidiSystem system, const std::string& why) {
  switch (system) {
    case MidiSystem::Alsa:
      return "no ALSA sequencer (load its kernel module: sudo modprobe snd-seq) [" + why + "]";
    case MidiSystem::Jack:
      return "no JACK server running (start one, with qjackctl or jackd) [" + why + "]";
    default:
      return std::string(Info(system).Title) + ": " + why;
  }
}

// The systems to try for --midi, in RtMidi's own order for auto.
std::vector<MidiSystem> Candidates(const std::string& option) {
  std::vector<RtMidi::Api> compiled;
  RtMidi::getCompiledApi(compiled);
  std::vector<MidiSystem> systems;
  for (RtMidi::Api api : compiled)
    for (const SystemInfo& info : Systems)
      if (info.Api == api && (option == "auto" || option == info.Option)) systems.push_back(info.System);
  return systems;
}

std::vector<std::string> PortNames(RtMidi& port) {
  std::vector<std::string> names;
  unsigned int count = port.getPortCount();
  for (unsigned int index = 0; index < count; ++index) names.push_back(port.getPortName(index));
  return names;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of characters from `start` that `belongs` accepts.
template <typename Belongs>
std::size_t RunLength(const std::string& text, std::size_t start, Belongs belongs) {
  std::size_t end = start;
  while (end < text.size() && belongs(text[end])) ++end;
  return end - start;
}

// RtMidi's messages begin with the class and function that report them: "Class::function: ".
std::string WithoutPlace(const std::string& text) {
  std::size_t at = RunLength(text, 0, IsWordChar);
  if (at == 0 || text.compare(at, 2, "::") != 0) return text;
  std::size_t function = RunLength(text, at + 2, IsWordChar);
  if (function == 0) return text;
  at += 2 + function;
  if (text.compare(at, 2, ": ") != 0) return text;
  return text.substr(at + 2);
}

// Where a trailing " DIGITS" starts, or npos.
std::size_t TrailingNumber(const std::string& text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && IsDigit(text[start - 1])) --start;
  if (start == end || start == 0 || text[start - 1] != ' ') return std::string::npos;
  return start - 1;
}

int FindIdentity(MidiSystem system, const std::vector<std::string>& names, const std::string& identity) {
  for (std::size_t index = 0; index < names.size(); ++index)
    if (!names[index].empty() && MidiPortIdentity(system, names[index]) == identity) return static_cast<int>(index);
  return -1;
}


}  // namespace

std::string MidiPortIdentity(MidiSystem system, const std::string& name) {
  switch (system) {
    case MidiSystem::Alsa: {
      // " CLIENT:PORT" at the end
      std::size_t port = name.size();
      while (port > 0 && IsDigit(name[port - 1])) --port;
      if (port == name.size() || port == 0 || name[port - 1] != ':') return name;
      std::size_t client = TrailingNumber(name, port - 1);
      return client == std::string::npos ? name : name.substr(0, client);
    }
    case MidiSystem::WinMm: {
      std::size_t index = TrailingNumber(name, name.size());
      return index == std::string::npos ? name : name.substr(0, index);
    }
    default: return name;
  }
}

int ChooseMidiPort(MidiSystem system, const std::vector<std::string>& names, const std::string& wanted) {
  for (std::size_t index = 0; index < names.size(); ++index) {
    const std::string& name = names[index];
    if (name.empty() || IsOurs(name)) continue;
    bool suits = wanted.empty() ? !Contains(name, ThroughPort) &&
                                      !(system == MidiSystem::Jack && name.starts_with(JackSystemClient))
                                : Contains(name, wanted);
    if (suits) return static_cast<int>(index);
  }
  return -1;
}

int ReconnectMidiPort(MidiSystem system, const std::vector<std::string>& names, const std::string& target,
                      const std::string& wanted) {
  int index = target.empty() ? -1 : FindIdentity(system, names, target);
  return index >= 0 ? index : ChooseMidiPort(system, names, wanted);
}

std::string NoDeviceWords(const std::string& wanted, const std::vector<std::string>& names) {
  if (wanted.empty()) return "no device yet";
  std::string ports;
  for (const std::string& name : names)
    if (!name.empty() && !IsOurs(name)) ports += (ports.empty() ? "" : ", ") + name;
  return "no port matching \"" + wanted + "\" yet (" + (ports.empty() ? std::string("no ports") : "ports: " + ports) + ")";
}

void ReleaseAsNoteOff(std::vector<unsigned char>& message) {
  constexpr unsigned char KindBits = 0xF0, NoteOn = 0x90, NoteOff = 0x80;
  if (message.size() == 3 && (message[0] & KindBits) == NoteOn && message[2] == 0)
    message[0] = static_cast<unsigned char>(NoteOff | (message[0] & ~KindBits));
}

MidiConnection::MidiConnection(MidiSystem api, const HostOptions& options) : Api(api) {
  In.Wanted = options.MidiIn;
  Out.Wanted = options.MidiOut;
  Received.Transpose = options.Transpose;
  // The built-in synth chosen by name leaves the output to it: no device port is connected.
  Out.NoDevice = options.MidiOut == SynthOutputName;
}

MidiConnection::~MidiConnection() {
  // The input ports first: their threads may be handing a message over.
  Release(In.Link);
  Release(In.Own);
  Release(Out.Link);
  Release(Out.Own);
}

void CloseJackOutput(std::unique_ptr<RtMidiOut>& port) {
  if (!port) return;
  // RtMidi's JACK output frees its message buffer before its client stops, while JACK's process
  // thread may still be reading it. A closed port makes that thread leave the buffer alone: close
  // it and let the cycle under way end first.
  port->closePort();
  std::this_thread::sleep_for(JackCycleEnd);
  port.reset();
}

template <typename Port>
void MidiConnection::Release(std::unique_ptr<Port>& port) {
  if constexpr (std::is_same_v<Port, RtMidiOut>)
    if (Api == MidiSystem::Jack) return CloseJackOutput(port);
  port.reset();
}

std::unique_ptr<MidiConnection> MidiConnection::Open(const HostOptions& options, std::string& message) {
  if (options.MidiApi == "none") {
    message = "MIDI is off (--midi=none)";
    return nullptr;
  }
  std::vector<MidiSystem> candidates = Candidates(options.MidiApi);
  if (candidates.empty()) {
    message = "This build of RtMidi has no " + options.MidiApi + " support";
    return nullptr;
  }
  QuietStderr quiet;
  std::string failures;
  for (MidiSystem system : candidates) {
    std::unique_ptr<MidiConnection> connection(new MidiConnection(system, options));
    std::string why;
    if (connection->Start(why)) {
      connection->Refresh();
      connection->LastPoll = std::chrono::steady_clock::now();
      message = connection->Describe();
      connection->Opened = true;
      return connection;
    }
    failures += (failures.empty() ? "" : "; ") + Unusable(system, why);
  }
  message = "No usable MIDI system: " + failures;
  return nullptr;
}

std::string ListMidiPorts(const HostOptions& options) {
  if (options.MidiApi == "none") return "MIDI system: none\n";
  std::vector<MidiSystem> candidates = Candidates(options.MidiApi);
  if (candidates.empty()) return "MIDI system: none (this build of RtMidi has no " + options.MidiApi + " support)\n";
  QuietStderr quiet;
  std::string failures;
  for (MidiSystem system : candidates) {
    MidiConnection connection(system, options);
    std::string why;
    if (connection.Start(why)) return connection.ListPorts();
    failures += (failures.empty() ? "" : "; ") + Unusable(system, why);
  }
  return "MIDI system: none: " + failures + "\n";
}

bool MidiConnection::Start(std::string& why) {
  bool virtualPorts = Info(Api).VirtualPorts;
  In.Own = NewPort<RtMidiIn>(virtualPorts);
  bool failed = TakeFailure(why) || !In.Own;
  if (!failed) {
    Out.Own = NewPort<RtMidiOut>(virtualPorts);
    failed = TakeFailure(why) || !Out.Own;
  }
  if (failed) {
    Release(In.Own);
    Release(Out.Own);
    return false;
  }
  return true;
}

template <typename Port>
std::unique_ptr<Port> MidiConnection::NewPort(bool virtualPort) {
  constexpr bool input = std::is_same_v<Port, RtMidiIn>;
  std::unique_ptr<Port> port;
  try {
    port = std::make_unique<Port>(Info(Api).Api, input ? InputClient : OutputClient);
  } catch (const RtMidiError& error) {
    std::lock_guard guard(Errors.Lock);
    Errors.Text = WithoutPlace(error.getMessage());
    Errors.Failed = true;
    return nullptr;
  }
  // From here on RtMidi reports to the log instead of throwing or printing.
  port->setErrorCallback(
      [](RtMidiError::Type type, const std::string& text, void* log) {
        auto& errors = *static_cast<ErrorLog*>(log);
        std::lock_guard guard(errors.Lock);
        if (type == RtMidiError::DEBUG_WARNING) return;
        if (errors.Text.empty()) errors.Text = WithoutPlace(text);  // the first says why
        if (type != RtMidiError::WARNING) errors.Failed = true;
      },
      &Errors);
  if constexpr (input) {
    port->ignoreTypes(false, false, false);  // sysex, timing and active sensing reach the program too
    port->setCallback(&OnMessage, &Received);
  }
  if (virtualPort) port->openVirtualPort(MidiPortName);
  return port;
}

bool MidiConnection::TakeFailure(std::string& text) {
  std::lock_guard guard(Errors.Lock);
  bool failed = Errors.Failed;
  text = std::exchange(Errors.Text, {});
  Errors.Failed = false;
  return failed;
}

void MidiConnection::Poll() {
  auto now = std::chrono::steady_clock::now();
  if (now - LastPoll < PollInterval) return;
  LastPoll = now;
  Refresh();
}

void MidiConnection::Refresh() {
  Refresh(In);
  Refresh(Out);
}

template <typename Port>
void MidiConnection::Refresh(Direction<Port>& direction) {
  if constexpr (std::is_same_v<Port, RtMidiIn>)
    if (Api == MidiSystem::Jack) return RefreshJackInput();
  if (direction.NoDevice) return;
  std::string ignored;
  TakeFailure(ignored);
  std::vector<std::string> names = PortNames(*direction.Own);
  if (direction.Link) {
    if (FindIdentity(Api, names, direction.Target) >= 0) return;
    // The device went away; its name is kept to connect it again when it comes back.
    Release(direction.Link);
    direction.DeviceName.clear();
    return;
  }
  int chosen = ReconnectMidiPort(Api, names, direction.Target, direction.Wanted);
  if (chosen < 0) return;
  direction.Target = MidiPortIdentity(Api, names[chosen]);
  QuietStderr quiet;
  std::unique_ptr<Port> link = NewPort<Port>(false);
  if (!link) {
    TakeFailure(ignored);
    return;
  }
  // A new client numbers the ports itself, and openPort takes its numbering.
  std::vector<std::string> linkNames = PortNames(*link);
  int index = FindIdentity(Api, linkNames, direction.Target);
  if (index < 0) return;
  link->openPort(static_cast<unsigned int>(index), MidiPortName);
  if (TakeFailure(ignored) || !link->isPortOpen()) return;
  direction.DeviceName = linkNames[index];
  direction.Link = std::move(link);
  NoteConnected(std::is_same_v<Port, RtMidiIn> ? "input from" : "output to", direction.DeviceName);
}

void MidiConnection::NoteConnected(const char* direction, const std::string& device) {
  if (Opened) Notices.push_back("MIDI " + std::string(direction) + " " + device + " now");
}

// JACK makes a client of each RtMidi port object. The input's one object moves its port named
// Clavimar between a virtual port and the device's, so JACK lists one Clavimar input client;
// a program connected to the virtual port loses that connection when the device is linked.
void MidiConnection::RefreshJackInput() {
  std::string ignored;
  TakeFailure(ignored);
  std::vector<std::string> names = PortNames(*In.Own);
  auto backToVirtual = [&] {
    In.Own->closePort();
    In.Own->openVirtualPort(MidiPortName);
    In.DeviceName.clear();
    TakeFailure(ignored);
  };
  if (!In.DeviceName.empty()) {
    if (FindIdentity(Api, names, In.Target) < 0) backToVirtual();
    return;
  }
  int index = ReconnectMidiPort(Api, names, In.Target, In.Wanted);
  if (index < 0) return;
  In.Target = MidiPortIdentity(Api, names[index]);
  QuietStderr quiet;
  In.Own->closePort();
  In.Own->openPort(static_cast<unsigned int>(index), MidiPortName);
  if (TakeFailure(ignored) || !In.Own->isPortOpen()) return backToVirtual();
  In.DeviceName = names[index];
  NoteConnected("input from", In.DeviceName);
}

void MidiConnection::SendMessage(const uint8_t* bytes, std::size_t count) {
  if (Info(Api).VirtualPorts) Out.Own->sendMessage(bytes, count);
  if (Out.Link) Out.Link->sendMessage(bytes, count);
}

void MidiConnection::Attach(pc::Mpu401& mpu, std::function<void()> wake, Listener heard) {
  std::lock_guard guard(Received.Lock);
  Received.Mpu = &mpu;
  Received.Wake = std::move(wake);
  Received.Heard = std::move(heard);
}

void MidiConnection::Inject(std::span<const uint8_t> message, bool played) {
  std::lock_guard guard(Received.Lock);
  if (!Received.Mpu) return;
  for (uint8_t byte : message) Received.Mpu->Receive(byte);
  if (played && Received.Heard) Received.Heard(message);
}

void MidiConnection::Detach() {
  std::lock_guard guard(Received.Lock);
  Received.Mpu = nullptr;
  Received.Wake = nullptr;
  Received.Heard = nullptr;
}

void MidiConnection::OnMessage(double, std::vector<unsigned char>* message, void* receiver) {
  auto& received = *static_cast<Receiver*>(receiver);
  // One message at a time, so that the bytes of two ports' messages never interleave.
  std::lock_guard guard(received.Lock);
  if (!received.Mpu) return;
  ReleaseAsNoteOff(*message);
  if (!TransposeMessage(*message, received.Transpose)) return;
  for (unsigned char byte : *message) received.Mpu->Receive(byte);
  if (received.Heard) received.Heard(std::span<const uint8_t>(message->data(), message->size()));
  if (received.Wake) received.Wake();
}

std::string MidiConnection::Describe() const {
  std::string text = std::string(Info(Api).Title) + ": ";
  if (Info(Api).VirtualPorts) text += "ports named " + std::string(MidiPortName) + ", ";
  text += "input from " + (In.DeviceName.empty() ? NoDeviceWords(In.Wanted, PortNames(*In.Own)) : In.DeviceName);
  text += ", output to " +
          (Out.NoDevice ? std::string("the built-in synth only")
                        : Out.DeviceName.empty() ? NoDeviceWords(Out.Wanted, PortNames(*Out.Own)) : Out.DeviceName);
  return text;
}

std::string MidiConnection::ListPorts() const {
  std::string text = "MIDI system: " + std::string(Info(Api).Title) + "\n";
  auto list = [&](const char* label, RtMidi& port, const std::string& wanted, const char* none) {
    std::vector<std::string> names = PortNames(port);
    int chosen = &port == Out.Own.get() && Out.NoDevice ? -1 : ChooseMidiPort(Api, names, wanted);
    bool any = false;
    for (std::size_t index = 0; index < names.size(); ++index) {
      if (names[index].empty() || IsOurs(names[index])) continue;
      text += std::string(label) + ": " + names[index];
      if (static_cast<int>(index) == chosen) text += " (connects)";
      text += "\n";
      any = true;
    }
    if (!any) text += std::string(label) + ": none (" + none + ")\n";
  };
  list("input", *In.Own, In.Wanted, "plug in a MIDI keyboard, by USB or through a MIDI interface");
  list("output", *Out.Own, Out.Wanted, "a keyboard with sounds of its own, or a synthesizer such as FluidSynth");
  return text;
}

}  // namespace host
