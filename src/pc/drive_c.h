#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// DOS error codes as int 21h returns them in AX with the carry flag set.
enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
};

// Drive C: as a host folder. DOS names are matched case-insensitively against what the folder
// holds; a name that would leave the folder (.., a device, a link, an odd character) is refused.
class DriveC {
 public:
  static constexpr int FirstHandle = 5;  // 0 to 4 are the standard devices
  static constexpr int MaxOpenFiles = 15;

  explicit DriveC(std::filesystem::path root);
  ~DriveC();
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;

  const std::filesystem::path& Root() const { return RootPath; }
  // The current directory as DOS gives it: without drive and leading backslash.
  std::string CurrentDirectory() const;
  DosError ChangeDirectory(std::string_view dosPath);

  enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
  DosError Open(std::string_view dosName, Access access, uint16_t& handle);
  DosError Create(std::string_view dosName, uint16_t& handle);
  DosError Close(uint16_t handle);
  DosError Read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done);
  // A write of 0 bytes cuts the file at the current position, as DOS does.
  DosError Write(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done);
  DosError Seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);
  DosError Delete(std::string_view dosName);
  DosError Rename(std::string_view oldName, std::string_view newName);
  void CloseAll();

  // A change to a file that failed: a create, an open for writing, a write, a delete or a
  // rename (kept for both of its files). A rename that works forgets what failed of its two
  // files, since a whole new file now stands there. The program may go on without a word, so a
  // host tells the user what was not kept.
  struct FailedChange {
    std::filesystem::path Path;  // the host file
    std::string Reason;          // "cannot create Clavimar.new: why", names from the drive's folder
    std::string Key;             // the name from the root in capitals, as DOS names match
  };
  // The failed changes in the order they came, one for each file: its first.
  const std::vector<FailedChange>& FailedChanges() const { return Failed; }
  // The first failed change to any of the files these DOS names stand for; null when none.
  const FailedChange* FirstFailedChangeTo(std::initializer_list<std::string_view> dosNames) const;

  // Counts every change that reached the folder (a file made, written, cut, deleted or renamed),
  // so that a host that keeps the folder elsewhere as well knows when to copy it again.
  uint64_t Changes() const { return ChangesMade; }

  // The host path a DOS name stands for; existing entries are matched case-insensitively.
  // mustExist false lets the last component be new (for create and rename). An entry that is
  // not a plain file is refused with AccessDenied, its path still given.
  DosError Resolve(std::string_view dosName, bool mustExist, std::filesystem::path& hostPath) const;

 private:
  DosError Components(std::string_view dosName, std::vector<std::string>& parts) const;
  int Slot(uint16_t handle) const;
  enum class Change : uint8_t { Create, OpenForWriting, Write, Delete, Rename };
  // Gives AccessDenied, keeping the failure for path (and for a rename's target `to`) unless the
  // file has one already; the reason is errno's when no why is given.
  DosError ChangeFailed(Change change, const std::filesystem::path& path, const std::filesystem::path& to = {},
                        std::string why = {});
  DosError WriteFailed(int slot) { return ChangeFailed(Change::Write, FilePaths[static_cast<size_t>(slot)]); }
  // A host path's name below the root, as the user reads it, and in capitals as a key.
  std::string Shown(const std::filesystem::path& path) const;
  std::string KeyOf(const std::filesystem::path& path) const;
  void KeepFailure(const std::filesystem::path& path, const std::string& reason);

  std::filesystem::path RootPath;
  std::vector<std::string> Cwd;  // components below the root
  std::vector<int> Files;        // host descriptors by slot, -1 when free
  std::vector<std::filesystem::path> FilePaths;  // by slot: what a failed write names
  std::vector<FailedChange> Failed;
  uint64_t ChangesMade = 0;
};

}  // namespace pc
