#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/midi/midi_stream.h"
#include "host/options.h"
#include "pc/mpu401.h"

class RtMidiIn;
class RtMidiOut;

namespace host {

enum class MidiSystem { Alsa, Jack, CoreMidi, WinMm };

// Our ports' name, and the start of every port name of ours that the system lists.
constexpr const char* MidiPortName = "Clavimar";
// The name --midi-out takes for the built-in synth.
constexpr const char* SynthOutputName = "synth";

// What stays the same of a port's name when its device is plugged in again: ALSA adds the
// client and port numbers, WinMM the port's index, and either may change.
std::string MidiPortIdentity(MidiSystem system, const std::string& name);

// The port to connect among the names a system lists: with `wanted` empty, the first that is
// neither ours nor a through port (for JACK, its system ports count as such); else the first
// whose name contains `wanted` in any case, never one of ours. -1 when none.
int ChooseMidiPort(MidiSystem system, const std::vector<std::string>& names, const std::string& wanted);

// The port to connect for a direction connected to none now: the device of identity `target`
// (the one connected before) when it is listed, else as at the start, the one ChooseMidiPort
// takes, so that another keyboard plugged in after the first left is connected too. -1 when none.
int ReconnectMidiPort(MidiSystem system, const std::vector<std::string>& names, const std::string& target,
                      const std::string& wanted);

// What the start-up line says of a direction connected to no device port: "no device yet", or,
// where --midi-in or --midi-out asked for `wanted`, that no port matches it and which ports
// there are among `names` (the system's list, ours left out).
std::string NoDeviceWords(const std::string& wanted, const std::vector<std::string>& names);

// A key released as a note-on of velocity 0 becomes the note-off it means, on any channel;
// every other message stays as it is. On a MIDI cable such releases come under running status,
// with no status byte of their own, and the program passes them over; the ports give each message
// its status byte, and as it comes a release would answer the next question.
void ReleaseAsNoteOff(std::vector<unsigned char>& message);

// Destroys an RtMidi output port on JACK without racing JACK's process thread, which RtMidi's own
// destructor does; a null port stays as it is.
void CloseJackOutput(std::unique_ptr<RtMidiOut>& port);

// The real MIDI ports of the window and terminal hosts, through RtMidi. Ports named Clavimar are
// open for other programs where the system has virtual ports (ALSA, JACK, CoreMIDI); besides,
// each direction is connected to a device port, chosen as ChooseMidiPort says. A device that goes
// away leaves the program running; when a port of the same name comes back it is connected again,
// and so is another device that ChooseMidiPort takes.
class MidiConnection {
 public:
  // Opens the ports for the options' --midi, --midi-in and --midi-out. Null when there is no
  // usable MIDI system (or --midi=none): the PC then has no interface. `message` says what was
  // opened, or why nothing was.
  static std::unique_ptr<MidiConnection> Open(const HostOptions& options, std::string& message);
  ~MidiConnection();
  MidiConnection(const MidiConnection&) = delete;
  MidiConnection& operator=(const MidiConnection&) = delete;

  // The interface's MIDI output: the machine's instrument. Called on the program's thread.
  pc::InstrumentPort& Output() { return Instrument; }

  // From now on received messages go to the interface's FIFO, and then to `heard` when there is
  // one, each followed by a call of wake (all on RtMidi's thread). Detach before the interface
  // or the functions' targets go away.
  using Listener = std::function<void(std::span<const uint8_t>)>;
  void Attach(pc::Mpu401& mpu, std::function<void()> wake, Listener heard = nullptr);
  void Detach();
  // A message from the host's own keyboard, taken as a received one is (without the wake), and
  // never in the middle of one; one that the listening heard (`played` false) is not given to
  // `heard`, which would sound it. Safe from any thread.
  void Inject(std::span<const uint8_t> message, bool played = true);

  // Looks at the port lists at most once a second and connects or lets go of device ports.
  // Called on the program's thread, for instance at each idle poll.
  void Poll();
  // Lines for the user about device ports connected after the start, each once.
  std::vector<std::string> TakeNotices() { return std::exchange(Notices, {}); }
  // When Poll looks at the port lists next.
  std::chrono::steady_clock::time_point NextPoll() const { return LastPoll + PollInterval; }

  MidiSystem System() const { return Api; }
  // The device ports connected now; empty when none.
  std::string InputDevice() const { return In.DeviceName; }
  std::string OutputDevice() const { return Out.DeviceName; }
  bool OutputReachesDevice() const { return !Out.DeviceName.empty(); }

  // Sends one whole message to the output ports. Called on the program's thread.
  void Send(std::span<const uint8_t> message) { SendMessage(message.data(), message.size()); }

  static constexpr std::chrono::milliseconds PollInterval{1000};

 private:
  // Where received messages go; shared with RtMidi's threads.
  struct Receiver {
    std::mutex Lock;
    pc::Mpu401* Mpu = nullptr;
    std::function<void()> Wake;
    Listener Heard;
    int Transpose = 0;  // --transpose, for the notes of the device ports
  };

  // What RtMidi reported; its callbacks may come from its own threads.
  struct ErrorLog {
    std::mutex Lock;
    std::string Text;
    bool Failed = false;  // an error, not only a warning
  };

  template <typename Port>
  struct Direction {
    std::unique_ptr<Port> Own;   // our virtual port where the system has them; lists the ports
    std::unique_ptr<Port> Link;  // connected to the device port
    std::string Wanted;          // --midi-in or --midi-out
    std::string Target;          // identity of the device port chosen; empty until one is
    std::string DeviceName;      // the device port connected now
    bool NoDevice = false;       // never connected to a device port
  };

  MidiConnection(MidiSystem api, const HostOptions& options);
  bool Start(std::string& why);
  void Refresh();
  template <typename Port>
  void Refresh(Direction<Port>& direction);
  void RefreshJackInput();
  template <typename Port>
  std::unique_ptr<Port> NewPort(bool virtualPort);
  template <typename Port>
  void Release(std::unique_ptr<Port>& port);
  void SendMessage(const uint8_t* bytes, std::size_t count);
  void NoteConnected(const char* direction, const std::string& device);
  std::string Describe() const;
  std::string ListPorts() const;
  bool TakeFailure(std::string& text);

  static void OnMessage(double timeStamp, std::vector<unsigned char>* message, void* receiver);

  friend std::string ListMidiPorts(const HostOptions& options);

  MidiSystem Api;
  Receiver Received;  // declared before the ports: their threads are stopped before it goes
  ErrorLog Errors;
  MessageOutput Instrument{[this](std::span<const uint8_t> message) { Send(message); }};
  Direction<RtMidiIn> In;
  Direction<RtMidiOut> Out;
  std::chrono::steady_clock::time_point LastPoll{};
  bool Opened = false;  // the start-up line has said what was connected
  std::vector<std::string> Notices;
};

// The text of --list-midi: the MIDI system that would be used, then its input and output ports,
// one a line, those that would be connected marked.
std::string ListMidiPorts(const HostOptions& options);

}  // namespace host
