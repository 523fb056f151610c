#pragma once
// The machine every host builds from its options; each host adds its own clock, mouse and polls.
#include <filesystem>

#include "host/options.h"
#include "pc/machine.h"

namespace host {

// The adapter, the mouse, the MIDI interface's line and the program words the options ask for,
// with drive C: at `drive`.
pc::MachineConfig MachineConfigFor(const HostOptions& options, const std::filesystem::path& drive);

// The MIDI interface as --mpu gives it to a host that has no real MIDI to decide it: there or
// not, its line wired or not, answering the version request or not.
void SetMpuKind(pc::MachineConfig& config, MpuKind kind);

}  // namespace host
