#include "host/host_midi.h"

#include <utility>

#include "pc/machine.h"

namespace host {

HostMidi::HostMidi(const HostOptions& options) : Connection(MidiConnection::Open(options, Text)) {}

void HostMidi::Configure(pc::MachineConfig& config) {
  config.MpuPresent = Present();
  if (Connection) config.Instrument = &Connection->Output();
}

std::unique_ptr<HostMidi::Attachment> HostMidi::Attach(pc::Machine& machine, std::function<void()> wake) {
  if (!Connection || !machine.Mpu) return std::make_unique<Attachment>(nullptr);
  Connection->Attach(*machine.Mpu, std::move(wake));
  return std::make_unique<Attachment>(Connection.get());
}

}  // namespace host
