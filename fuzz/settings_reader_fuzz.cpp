// The settings reader on any file: every field ends up within its range, and values read
// are written and read back unchanged.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/pc.h"
#include "practice/program_settings.h"
#include "practice/settings_file.h"
#include "fuzz_support.h"

namespace {

using fuzz::DriveFolder;
using fuzz::Require;

constexpr const char* SettingsName = "C:\\Clavimar.ini";


bool EventInRange(const AnswerEvent& event) {
  return event.Channel <= 127 && event.Patch <= 127 && event.Note <= 127 && event.Velocity <= 127;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DriveFolder folder;
  {
    std::ofstream file(folder.Path / "Clavimar.ini", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  pc::MachineConfig config;
  config.DriveFolder = folder.Path;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  ResetProgramSettings();

  LoadSettings(SettingsName);

  const ProgramSettingsRecord& read = ProgramSettings;
  Require(read.MenuForeColor >= 0 && read.MenuForeColor <= 15);
  Require(read.MenuBackColor >= 0 && read.MenuBackColor <= 15);
  Require(EventInRange(read.RightAnswerEvent) && EventInRange(read.WrongAnswerEvent));

  ProgramSettingsRecord loaded = ProgramSettings;
  SaveSettings(SettingsName);
  ProgramSettings = {};
  LoadSettings(SettingsName);
  Require(ProgramSettings == loaded);
  return 0;
}
