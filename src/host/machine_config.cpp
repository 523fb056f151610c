#include "host/machine_config.h"

namespace host {

pc::MachineConfig MachineConfigFor(const HostOptions& options, const std::filesystem::path& drive) {
  pc::MachineConfig config;
  config.Display = options.Display;
  config.MousePresent = options.Mouse;
  config.DriveFolder = drive;
  config.ProgramWords = options.ProgramWords;
  config.MpuIrq = options.MpuIrq;
  return config;
}

void SetMpuKind(pc::MachineConfig& config, MpuKind kind) {
  config.MpuPresent = kind != MpuKind::None;
  config.MpuIrqConnected = kind != MpuKind::NoIrq;
  config.MpuAnswersVersion = kind != MpuKind::NoVersion;
}

}  // namespace host
