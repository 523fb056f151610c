#pragma once
// The settings file: ProgramSettings as ten lines of one decimal number each, in the program's
// own directory.
#include <string>
#include <string_view>

constexpr std::string_view SettingsFileName = "Clavimar.ini";

// The file a save writes first, beside the settings file: the same name with the extension "new".
std::string SettingsReplacementName(std::string_view name);

// name is the file's full DOS name. Nothing is reported either way.
void SaveSettings(std::string_view name);
void LoadSettings(std::string_view name);
