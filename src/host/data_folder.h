#pragma once
#include <filesystem>
#include <ostream>

#include "pc/drive_c.h"

namespace host {

// The user's data folder, drive C: of the window and terminal hosts: $XDG_CONFIG_HOME/clavimar
// when that is an absolute path, else $HOME/.config/clavimar; empty when neither is known.
std::filesystem::path DefaultDataFolder(const char* xdgConfigHome, const char* home);

// The same from this process's environment, with the account's home folder when HOME is unset.
std::filesystem::path UserDataFolder();

// After a run, one line on `out` when a change the program made to a file of its data folder
// failed (the settings, say): the program goes on without a word, and its exit code stays.
void ReportFailedChange(const pc::DriveC& drive, std::ostream& out);

}  // namespace host
