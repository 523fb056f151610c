#include "practice/home_directory.h"

#include <array>
#include <cctype>

#include "pc/pc.h"

namespace {

constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t DosCurrentDrive = 0x19, DosGetDirectory = 0x47;
constexpr uint8_t DefaultDrive = 0;     // DL for function 47h: the current drive
constexpr std::size_t DirectoryBufferSize = 64;  // what function 47h may fill, NUL included

bool HasDrive(std::string_view directory) { return directory.size() >= 2 && directory[1] == ':'; }

// The current drive and directory as DOS reports them (C:\WORK, or C:\ at the root); empty when
// DOS reports an error.
std::string CurrentDirectory() {
  pc::Registers regs;
  regs.SetAH(DosCurrentDrive);
  pc::Intr(DosInterrupt, regs);
  char drive = static_cast<char>('A' + regs.AL());

  // Static, so that its data address stays the same from call to call.
  static std::array<char, DirectoryBufferSize> buffer;
  buffer.fill('\0');
  pc::FarPointer address = pc::DataAddress(buffer.data());
  regs = {};
  regs.SetAH(DosGetDirectory);
  regs.SetDL(DefaultDrive);
  regs.DS = address.Segment;
  regs.SI = address.Offset;
  pc::Intr(DosInterrupt, regs);
  if (regs.Carry()) return {};
  buffer.back() = '\0';
  return std::string{drive, ':', '\\'} + buffer.data();
}

}  // namespace

std::string PathDirectoryPart(std::string_view path) {
  std::size_t last = path.find_last_of("\\:");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string DriveOfPath(std::string_view path) {
  std::string directory = PathDirectoryPart(path);
  if (!HasDrive(directory)) return {};
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0]))));
}

std::string DirOfPath(std::string_view path) {
  std::string directory = PathDirectoryPart(path);
  if (HasDrive(directory)) directory.erase(0, 2);
  if (!directory.empty() && directory.back() == '\\' && directory != "\\") directory.pop_back();
  return directory;
}

std::string HomeDirectoryOf(std::string_view programPath) {
  std::string home = DriveOfPath(programPath);
  if (!home.empty() && home.back() != ':') home += ':';
  home += DirOfPath(programPath);
  if (!home.empty() && home.back() != '\\') home += '\\';
  if (home.empty()) {
    home = CurrentDirectory();
    if (!home.empty() && home.back() != '\\') home += '\\';
  }
  if (home.size() > MaxHomeDirectory) home.resize(MaxHomeDirectory);
  return home;
}

void FindHomeDirectory() { HomeDirectory = HomeDirectoryOf(pc::ParamStr(0)); }

std::string SettingsFilePath() { return HomeDirectory + std::string(SettingsFileName); }
