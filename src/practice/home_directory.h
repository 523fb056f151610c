#pragma once
// The directory the program file lives in, where the settings file is kept, and the operations
// on DOS paths that find it.
#include <cstddef>
#include <string>
#include <string_view>

// SettingsFileName, the settings file's own name, comes with the settings file.
#include "practice/settings_file.h"

constexpr std::size_t MaxHomeDirectory = 100;

// Drive and directory with a closing backslash (C:\MUSIC\), or empty: then the current directory.
inline std::string HomeDirectory;

inline void ResetHomeDirectory() { HomeDirectory.clear(); }

// Drive and directories up to and including the last backslash or colon.
std::string PathDirectoryPart(std::string_view path);
// The drive letter in upper case, or empty when the path names no drive.
std::string DriveOfPath(std::string_view path);
// The directory part without its drive and without a closing backslash, except the root "\".
std::string DirOfPath(std::string_view path);

// The home directory of a program file at programPath, with DOS's current drive and directory
// when the path gives none; at most 100 characters.
std::string HomeDirectoryOf(std::string_view programPath);
// HomeDirectory from the started program's own path.
void FindHomeDirectory();

// The settings file's full name, built afresh from HomeDirectory at each use.
std::string SettingsFilePath();
