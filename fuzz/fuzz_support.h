#pragma once
// What every fuzz target shares: a failed check ends the run where libFuzzer sees it, and a
// drive C: folder of the process's own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// Drive C: for the whole run, removed when the fuzzer ends normally.
struct DriveFolder {
  DriveFolder()
      : Path(std::filesystem::temp_directory_path() / ("clavimar-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(Path);
  }
  ~DriveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;
  std::filesystem::path Path;
};

}  // namespace fuzz
