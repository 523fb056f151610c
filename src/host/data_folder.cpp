#include "host/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace host {

std::filesystem::path DefaultDataFolder(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::filesystem::path(xdgConfigHome) / "clavimar";
  if (home && home[0] != '\0') return std::filesystem::path(home) / ".config" / "clavimar";
  return {};
}

std::filesystem::path UserDataFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home)
    if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
  return DefaultDataFolder(std::getenv("XDG_CONFIG_HOME"), home);
}

void ReportFailedChange(const pc::DriveC& drive, std::ostream& out) {
  if (!drive.FirstFailedChange().empty()) out << "clavimar: not saved: " << drive.FirstFailedChange() << "\n";
}

}  // namespace host
