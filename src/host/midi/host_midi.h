#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/midi/channel_watch.h"
#include "host/midi/midi_ports.h"
#include "host/midi/midi_stream.h"
#include "host/options.h"
#include "host/keyboard/piano_keys.h"
#include "host/sound/host_listening.h"
#include "host/sound/synth_output.h"
#include "pc/mpu401.h"

namespace pc {
class Machine;
struct MachineConfig;
}  // namespace pc

namespace host {

// The MIDI of a window or terminal run: the real ports, and the built-in synth. The machine has an
// MPU-401 at 0x330 whose instrument is both, a silent one when neither can be had, so that the
// host's own keyboard still answers; only --midi=none --synth=off leaves it without one.
class HostMidi {
 public:
  explicit HostMidi(const HostOptions& options);
  ~HostMidi();
  HostMidi(const HostMidi&) = delete;
  HostMidi& operator=(const HostMidi&) = delete;

  // What was opened and what plays the answers, or why nothing does, then the program words in
  // force; one line for the user, empty when MIDI and the synth are both off and there are no words.
  std::string Message() const { return Words.empty() ? Text : Text.empty() ? Words : Text + "; " + Words; }
  bool Present() const { return Interface; }
  // What plays the answers now, in a few words for a host's row below the picture: "answers on
  // the built-in synth", "answers on PORT", or "silent: why" ("silent: no audio device").
  std::string SoundState() const;
  // Nothing plays the answers though the built-in synth was to: what a host without a row for
  // SoundState says before the program starts.
  bool SynthCannotPlay() const;

  void Configure(pc::MachineConfig& config);

  // Received messages and the notes heard reach the machine's interface, and wake its thread,
  // while the returned attachment lives; it must go before the machine does.
  class Attachment {
   public:
    explicit Attachment(HostMidi* owner) : Owner(owner) {}
    ~Attachment() {
      if (Owner) Owner->Detach();
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

   private:
    HostMidi* Owner;
  };
  [[nodiscard]] Attachment Attach(pc::Machine& machine, std::function<void()> wake);

  // Connects device ports that came and lets go of those that went, and notes a lost audio
  // output; cheap between its turns. Called on the program's thread.
  void Poll();
  // When Poll has work next, or a microphone that may have gone is looked at; none without
  // either.
  std::optional<std::chrono::steady_clock::time_point> NextPoll() const {
    std::optional<std::chrono::steady_clock::time_point> next;
    if (Connection) next = Connection->NextPoll();
    if (Listening->HearsDevice()) {
      auto look = std::chrono::steady_clock::now() + MidiConnection::PollInterval;
      next = next ? std::min(*next, look) : look;
    }
    return next;
  }
  // Lines for the user that came up during the run, each once: ports connected, a lost audio
  // output, notes on a channel the practice does not answer, what the listening ran into.
  std::vector<std::string> TakeNotices();

  // A message from the host's own keyboard (the strip, the piano keys), played into the
  // interface as a keyboard on its cable would, and heard on the synth. Program's thread.
  void Play(std::span<const uint8_t> message);
  // The notes sounding now, from any source.
  const SoundingNotes& Sounding() const { return Notes; }
  // What the row says of the listening ("listening: C4", "no microphone"); empty when nothing
  // is to listen.
  std::string ListeningState() { return Listening->RowText(); }
  // --audio-in asked for a listening that could not be had: what a host without a row for
  // ListeningState says before the program starts.
  bool ListeningFailed() const { return Listening->Failed(); }

  // Whether a MIDI input reaches a device now.
  bool InputReachesDevice() const { return Connection && !Connection->InputDevice().empty(); }

 private:
  // The interface's output, logged byte by byte when asked, then cut into whole messages once,
  // for the ports and the synth alike.
  class Instrument : public pc::InstrumentPort {
   public:
    explicit Instrument(HostMidi& owner) : Owner(owner) {}
    void Send(uint8_t byte) override;

   private:
    HostMidi& Owner;
    MessageOutput Messages{[this](std::span<const uint8_t> message) { Owner.Deliver(message); }};
  };

  void Deliver(std::span<const uint8_t> message);
  void Heard(std::span<const uint8_t> message);
  // A note the listening heard, into the interface alone; the listening's thread.
  void Listened(std::span<const uint8_t> message);
  void Detach();
  // Whether the synth plays now, as --synth says and the output port's device allows.
  bool SynthWanted() const;
  void UpdateAudible();

  SynthMode Mode;
  bool Interface = false;
  std::string Text;
  std::string Words;  // the program words in force, as WordsInForce says them
  std::string SynthSilence;  // why the synth cannot play, in a few words; empty when it can or is off
  std::vector<std::string> Notices;
  // What the student plays, watched on RtMidi's thread or the program's.
  std::mutex WatchLock;
  ChannelWatch Watch;
  std::vector<std::string> ChannelNotices;
  std::unique_ptr<SynthOutput> Sound;  // declared first: the ports' threads stop before it goes
  std::unique_ptr<MidiConnection> Connection;
  Instrument Out{*this};
  std::atomic<bool> Audible{false};  // read on RtMidi's thread for the notes the student plays
  SoundingNotes Notes;
  std::ofstream Log;  // --midi-log: each byte the program sends, as it sends it
  pc::Mpu401* Mpu = nullptr;  // without ports, where Play puts its bytes
  std::mutex FeedLock;  // without ports, so that a note heard never splits one played
  std::function<void()> WakeProgram;
  std::unique_ptr<HostListening> Listening;  // declared last: its thread stops before what it feeds goes
};

// The text of --list-midi: the ports, the built-in synth as an output, then the audio inputs
// that --audio-in may name.
std::string ListMidi(const HostOptions& options);

}  // namespace host
