#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/midi_ports.h"
#include "host/options.h"

namespace pc {
class Machine;
struct MachineConfig;
}  // namespace pc

namespace host {

// The real MIDI ports of a window or terminal run: with a MIDI system the machine has an
// MPU-401 at 0x330 whose instrument is the ports; without one it has no interface.
class HostMidi {
 public:
  explicit HostMidi(const HostOptions& options);

  // What was opened, or why nothing was; one line for the user.
  const std::string& Message() const { return Text; }
  bool Present() const { return Connection != nullptr; }

  void Configure(pc::MachineConfig& config);

  // Received messages reach the machine's interface, and wake its thread, while the returned
  // attachment lives; it must go before the machine does.
  class Attachment {
   public:
    explicit Attachment(MidiConnection* connection) : Connection(connection) {}
    ~Attachment() {
      if (Connection) Connection->Detach();
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

   private:
    MidiConnection* Connection;
  };
  [[nodiscard]] Attachment Attach(pc::Machine& machine, std::function<void()> wake);

  // Connects device ports that came and lets go of those that went; cheap between its turns.
  void Poll() {
    if (Connection) Connection->Poll();
  }
  // When Poll has work next; none without ports.
  std::optional<std::chrono::steady_clock::time_point> NextPoll() const {
    if (!Connection) return std::nullopt;
    return Connection->NextPoll();
  }

 private:
  std::string Text;
  std::unique_ptr<MidiConnection> Connection;
};

}  // namespace host
