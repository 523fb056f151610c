#include "host/host_midi.h"

#include <utility>

#include "pc/machine.h"

namespace host {

HostMidi::HostMidi(const HostOptions& options) : Connection(MidiConnection::Open(options, Text)) {}

void HostMidi::Configure(pc::MachineConfig& config) {
  config.MpuPresent = Present();
  if (Connection) config.Instrument = &Connection->Output();
}

HostMidi::Attachment HostMidi::Attach(pc::Machine& machine, std::function<void()> wake) {
  if (!Connection || !machine.Mpu) return Attachment(nullptr);
  Connection->Attach(*machine.Mpu, std::move(wake));
  return Attachment(Connection.get());
}

}  // namespace host
