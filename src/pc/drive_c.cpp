#include "pc/drive_c.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

namespace pc {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The one key a file on the drive has, however it was named: its components below the root, in
// capitals, between slashes, as DOS names are found whatever their case on the host.
template <typename Parts>
std::string KeyOfParts(const Parts& parts) {
  std::string key;
  for (const auto& part : parts) {
    if (!key.empty()) key += '/';
    key += Upper(std::string_view(part));
  }
  return key;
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

constexpr const char* NotAFile = "something other than a file stands there";

}  // namespace

DriveC::DriveC(fs::path root) : RootPath(std::move(root)), Files(MaxOpenFiles, -1), FilePaths(MaxOpenFiles) {}

std::string DriveC::Shown(const fs::path& path) const { return path.lexically_relative(RootPath).string(); }

std::string DriveC::KeyOf(const fs::path& path) const {
  std::vector<std::string> parts;
  for (const fs::path& part : path.lexically_relative(RootPath)) parts.push_back(part.string());
  return KeyOfParts(parts);
}

void DriveC::KeepFailure(const fs::path& path, const std::string& reason) {
  std::string key = KeyOf(path);
  if (std::none_of(Failed.begin(), Failed.end(), [&](const FailedChange& failed) { return failed.Key == key; }))
    Failed.push_back({.Path = path, .Reason = reason, .Key = key});
}

DosError DriveC::ChangeFailed(Change change, const fs::path& path, const fs::path& to, std::string why) {
  if (why.empty()) why = std::system_category().message(errno);
  std::string what;
  switch (change) {
    case Change::Create: what = "create " + Shown(path); break;
    case Change::OpenForWriting: what = "open " + Shown(path) + " for writing"; break;
    case Change::Write: what = "write " + Shown(path); break;
    case Change::Delete: what = "delete " + Shown(path); break;
    case Change::Rename: what = "rename " + Shown(path) + (to.empty() ? "" : " to " + Shown(to)); break;
  }
  const std::string reason = "cannot " + what + ": " + why;
  KeepFailure(path, reason);
  if (!to.empty()) KeepFailure(to, reason);
  return DosError::AccessDenied;
}

const DriveC::FailedChange* DriveC::FirstFailedChangeTo(std::initializer_list<std::string_view> dosNames) const {
  std::vector<std::string> keys;
  for (std::string_view name : dosNames) {
    std::vector<std::string> parts;
    if (Components(name, parts) != DosError::None) continue;
    keys.push_back(KeyOfParts(parts));
  }
  for (const FailedChange& failed : Failed)
    if (std::find(keys.begin(), keys.end(), failed.Key) != keys.end()) return &failed;
  return nullptr;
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
  if (DosError error = Resolve(dosName, true, path); error != DosError::None) {
    // A missing file has not failed: the program creates it next.
    if (error == DosError::AccessDenied && !path.empty() && access != Access::Read)
      return ChangeFailed(Change::OpenForWriting, path, {}, NotAFile);
    return error;
  }
  auto free = std::find(Files.begin(), Files.end(), -1);
  if (free == Files.end()) return DosError::TooManyOpenFiles;
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return access == Access::Read ? DosError::AccessDenied : ChangeFailed(Change::OpenForWriting, path);
  *free = fd;
  FilePaths[static_cast<size_t>(free - Files.begin())] = path;
  handle = static_cast<uint16_t>(FirstHandle + (free - Files.begin()));
  return DosError::None;
}

DosError DriveC::Create(std::string_view dosName, uint16_t& handle) {
  fs::path path;
  if (DosError error = Resolve(dosName, false, path); error != DosError::None) {
    if (error == DosError::AccessDenied && !path.empty()) ChangeFailed(Change::Create, path, {}, NotAFile);
    return error;
  }
  auto free = std::find(Files.begin(), Files.end(), -1);
  if (free == Files.end()) return DosError::TooManyOpenFiles;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ChangeFailed(Change::Create, path);
  *free = fd;
  FilePaths[static_cast<size_t>(free - Files.begin())] = path;
  handle = static_cast<uint16_t>(FirstHandle + (free - Files.begin()));
  ++ChangesMade;
  return DosError::None;
}

DosError DriveC::Close(uint16_t handle) {
  int slot = Slot(handle);
  if (slot < 0) return DosError::InvalidHandle;
  int result = ::close(Files[slot]);
  Files[slot] = -1;
  return result == 0 ? DosError::None : WriteFailed(slot);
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
      return WriteFailed(slot);
    done = 0;
    ++ChangesMade;
    return DosError::None;
  }
  // A full disk takes what it has room for: DOS then gives the short count and no error, and
  // the failure is kept for the user all the same.
  uint16_t put = 0;
  while (put < count) {
    ssize_t wrote = ::write(Files[slot], buffer + put, count - put);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;  // no room, though no error said so
      DosError error = WriteFailed(slot);
      if (wrote < 0 && put == 0) return error;
      break;
    }
    put = static_cast<uint16_t>(put + wrote);
  }
  done = put;
  if (put > 0) ++ChangesMade;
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
  if (DosError error = Resolve(dosName, true, path); error != DosError::None) {
    if (error == DosError::AccessDenied && !path.empty()) ChangeFailed(Change::Delete, path, {}, NotAFile);
    return error;
  }
  if (::unlink(path.c_str()) != 0) return ChangeFailed(Change::Delete, path);
  ++ChangesMade;
  return DosError::None;
}

DosError DriveC::Rename(std::string_view oldName, std::string_view newName) {
  fs::path from, to;
  if (DosError error = Resolve(oldName, true, from); error != DosError::None) {
    if (error == DosError::AccessDenied && !from.empty()) ChangeFailed(Change::Rename, from, {}, NotAFile);
    return error;
  }
  if (DosError error = Resolve(newName, false, to); error != DosError::None) {
    if (error == DosError::AccessDenied && !to.empty()) ChangeFailed(Change::Rename, from, to, NotAFile);
    return error;
  }
  std::error_code status;
  // DOS refuses to rename onto an existing file, unless it is the same file in other letters.
  if (fs::symlink_status(to, status).type() != fs::file_type::not_found && to != from)
    return ChangeFailed(Change::Rename, from, to, "a file of that name stands there");
  if (::rename(from.c_str(), to.c_str()) != 0) return ChangeFailed(Change::Rename, from, to);
  // A whole new file now stands in the old one's place (the settings' last step): what failed
  // of either name before was made good.
  const std::string fromKey = KeyOf(from), toKey = KeyOf(to);
  std::erase_if(Failed, [&](const FailedChange& failed) { return failed.Key == fromKey || failed.Key == toKey; });
  ++ChangesMade;
  return DosError::None;
}

}  // namespace pc
