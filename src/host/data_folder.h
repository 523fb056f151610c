#pragma once
#include <filesystem>
#include <string>

#include "pc/drive_c.h"

namespace host {

// The user's data folder, drive C: of the window and terminal hosts: $XDG_CONFIG_HOME/clavimar
// when that is an absolute path, else $HOME/.config/clavimar; empty when neither is known.
std::filesystem::path DefaultDataFolder(const char* xdgConfigHome, const char* home);

// The same from this process's environment, with the account's home folder when HOME is unset.
std::filesystem::path UserDataFolder();

// After a run, a line for each thing of the program's that drive C: did not keep: the settings,
// and this practice's lines of the history, each naming its file and why; empty when all was
// kept. The program goes on without a word, and its exit code stays.
std::string LostFilesReport(const pc::DriveC& drive);

// After a run, the line that says this practice is kept in the history (and whether as ended
// early) and how to see it, `driveCOption` being the --drive-c folder (empty for the user's
// data folder); empty when nothing was recorded, or the files did not take it.
std::string PracticeKeptReport(const pc::DriveC& drive, const std::string& driveCOption);

// A folder as one word of a shell's command line, for a command the user may copy: as it is where
// a shell takes it so, else in single quotes, each quote in it closed, escaped and opened again.
std::string ShellWord(const std::string& word);

}  // namespace host
