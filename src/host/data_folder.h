#pragma once
#include <filesystem>

namespace host {

// The user's data folder, drive C: of the window and terminal hosts: $XDG_CONFIG_HOME/clavimar
// when that is an absolute path, else $HOME/.config/clavimar; empty when neither is known.
std::filesystem::path DefaultDataFolder(const char* xdgConfigHome, const char* home);

// The same from this process's environment, with the account's home folder when HOME is unset.
std::filesystem::path UserDataFolder();

}  // namespace host
