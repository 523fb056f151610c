#include "pc/drive_c.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace pc {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsDeviceName(std::string_view component) {
  std::string base = Upper(component.substr(0, component.find('.')));
  static constexpr std::string_view Devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1",  "COM2",
                                                 "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  return std::find(std::begin(Devices), std::end(Devices), base) != std::end(Devices);
}

bool IsNameCharacter(unsigned char c) {
  if (c < 0x21 || c >= 0x7F) return false;
  return std::string_view("\"*+,:;<=>?[]|").find(static_cast<char>(c)) == std::string_view::npos;
}

// The entry of dir whose name matches component case-insensitively, if any.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& component) {
  std::error_code error;
  fs::path exact = dir / component;
  if (fs::symlink_status(exact, error).type() != fs::file_type::not_found && !error) return exact;
  std::string wanted = Upper(component);
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    if (Upper(it->path().filename().string()) == wanted) return it->path();
  return std::nullopt;
}

}  // namespace

DriveC::DriveC(fs::path root) : RootPath(std::move(root)), Files(MaxOpenFiles, -1), FilePaths(MaxOpenFiles) {}

DosError DriveC::ChangeFailed(std::string_view what, const fs::path& path, std::string reason) {
  if (reason.empty()) reason = std::system_category().message(errno);
  if (FailedChange.empty()) FailedChange = "cannot " + std::string(what) + " " + path.string() + ": " + reason;
  return DosError::AccessDenied;
}

DriveC::~DriveC() { CloseAll(); }

void DriveC::CloseAll() {
  for (int& fd : Files)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
}

DosError DriveC::Components(std::string_view name, std::vector<std::string>& parts) const {
  // A drive without a folder holds no files; an empty root would name the host's working folder.
  if (RootPath.empty()) return DosError::PathNotFound;
  if (name.size() >= 2 && name[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(name[0])) != 'C') return DosError::PathNotFound;
    name.remove_prefix(2);
  }
  bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
  parts = absolute ? std::vector<std::string>{} : Cwd;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") return DosError::PathNotFound;
    if (!std::all_of(component.begin(), component.end(),
                     [](char c) { return IsNameCharacter(static_cast<unsigned char>(c)); }))
      return DosError::PathNotFound;
    if (IsDeviceName(component)) return DosError::AccessDenied;
    parts.emplace_back(component);
  }
  return DosError::None;
}

DosError DriveC::Resolve(std::string_view dosName, bool mustExist, fs::path& hostPath) const {
  std::vector<std::string> parts;
  if (DosError error = Components(dosName, parts); error != DosError::None) return error;
  if (parts.empty()) return DosError::PathNotFound;
  fs::path dir = RootPath;
  std::error_code error;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto entry = FindEntry(dir, parts[i]);
    // Links are not followed: they could lead out of the drive.
    if (!entry || fs::symlink_status(*entry, error).type() != fs::file_type::directory)
      return DosError::PathNotFound;
    dir = *entry;
  }
  auto entry = FindEntry(dir, parts.back());
  if (!entry) {
    if (mustExist) return DosError::FileNotFound;
    hostPath = dir / parts.back();
    return DosError::None;
  }
  hostPath = *entry;
  if (fs::symlink_status(*entry, error).type() != fs::file_type::regular) return DosError::AccessDenied;
  return DosError::None;
}

std::string DriveC::CurrentDirectory() const {
  std::string path;
  for (const std::string& part : Cwd) {
    if (!path.empty()) path += '\\';
    path += Upper(part);
  }
  return path;
}

DosError DriveC::ChangeDirectory(std::string_view dosPath) {
  std::vector<std::string> parts;
  if (DosError error = Components(dosPath, parts); error != DosError::None) return error;
  fs::path dir = RootPath;
  std::vector<std::string> found;
  std::error_code error;
  for (const std::string& part : parts) {
    auto entry = FindEntry(dir, part);
    if (!entry || fs::symlink_status(*entry, error).type() != fs::file_type::directory)
      return DosError::PathNotFound;
    dir = *entry;
    found.push_back(entry->filename().string());
  }
  Cwd = found;
  return DosError::None;
}

int DriveC::Slot(uint16_t handle) const {
  int slot = handle - FirstHandle;
  if (slot < 0 || slot >= MaxOpenFiles || Files[slot] < 0) return -1;
  return slot;
}

DosError DriveC::Open(std::string_view dosName, Access access, uint16_t& handle) {
  fs::path path;
  if (DosError error = Resolve(dosName, true, path); error != DosError::None) return error;
  auto free = std::find(Files.begin(), Files.end(), -1);
  if (free == Files.end()) return DosError::TooManyOpenFiles;
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return DosError::AccessDenied;
  *free = fd;
  FilePaths[static_cast<size_t>(free - Files.begin())] = path;
  handle = static_cast<uint16_t>(FirstHandle + (free - Files.begin()));
  return DosError::None;
}

DosError DriveC::Create(std::string_view dosName, uint16_t& handle) {
  fs::path path;
  if (DosError error = Resolve(dosName, false, path); error != DosError::None) {
    if (error == DosError::AccessDenied && !path.empty())
      ChangeFailed("create", path, "something other than a file stands there");
    return error;
  }
  auto free = std::find(Files.begin(), Files.end(), -1);
  if (free == Files.end()) return DosError::TooManyOpenFiles;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ChangeFailed("create", path);
  *free = fd;
  FilePaths[static_cast<size_t>(free - Files.begin())] = path;
  handle = static_cast<uint16_t>(FirstHandle + (free - Files.begin()));
  return DosError::None;
}

DosError DriveC::Close(uint16_t handle) {
  int slot = Slot(handle);
  if (slot < 0) return DosError::InvalidHandle;
  int result = ::close(Files[slot]);
  Files[slot] = -1;
  return result == 0 ? DosError::None : ChangeFailed("write", FilePaths[static_cast<size_t>(slot)]);
}

DosError DriveC::Read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  int slot = Slot(handle);
  if (slot < 0) return DosError::InvalidHandle;
  ssize_t got = ::read(Files[slot], buffer, count);
  if (got < 0) return DosError::AccessDenied;
  done = static_cast<uint16_t>(got);
  return DosError::None;
}

DosError DriveC::Write(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  int slot = Slot(handle);
  if (slot < 0) return DosError::InvalidHandle;
  if (count == 0) {
    off_t here = ::lseek(Files[slot], 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(Files[slot], here) != 0)
      return ChangeFailed("write", FilePaths[static_cast<size_t>(slot)]);
    done = 0;
    return DosError::None;
  }
  ssize_t put = ::write(Files[slot], buffer, count);
  if (put < 0) return ChangeFailed("write", FilePaths[static_cast<size_t>(slot)]);
  done = static_cast<uint16_t>(put);
  return DosError::None;
}

DosError DriveC::Seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
  int slot = Slot(handle);
  if (slot < 0) return DosError::InvalidHandle;
  if (origin > 2) return DosError::InvalidFunction;
  static constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t at = ::lseek(Files[slot], offset, Whence[origin]);
  if (at < 0) return DosError::AccessDenied;
  position = static_cast<uint32_t>(at);
  return DosError::None;
}

DosError DriveC::Delete(std::string_view dosName) {
  fs::path path;
  if (DosError error = Resolve(dosName, true, path); error != DosError::None) return error;
  return ::unlink(path.c_str()) == 0 ? DosError::None : ChangeFailed("delete", path);
}

DosError DriveC::Rename(std::string_view oldName, std::string_view newName) {
  fs::path from, to;
  if (DosError error = Resolve(oldName, true, from); error != DosError::None) return error;
  if (DosError error = Resolve(newName, false, to); error != DosError::None) return error;
  std::error_code status;
  // DOS refuses to rename onto an existing file, unless it is the same file in other letters.
  if (fs::symlink_status(to, status).type() != fs::file_type::not_found && to != from)
    return DosError::AccessDenied;
  return ::rename(from.c_str(), to.c_str()) == 0 ? DosError::None : ChangeFailed("rename " + from.string() + " to", to);
}

}  // namespace pc
