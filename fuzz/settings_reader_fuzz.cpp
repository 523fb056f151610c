// The settings reader on any file: every field ends up within its range, and values read
// are written and read back unchanged.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/settings_file.h"
#include "settings/program_settings.h"

namespace {

using fuzz::Require;

constexpr const char* SettingsName = "C:\\Clavimar.ini";

bool EventInRange(const AnswerEvent& event) {
  return event.Channel <= 127 && event.Patch <= 127 && event.Note <= 127 && event.Velocity <= 127;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Drive C: for the whole run.
  static pc_test::TempFolder folder;
  pc_test::WriteHostFile(folder.Path / "Clavimar.ini", std::string(reinterpret_cast<const char*>(data), size));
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
