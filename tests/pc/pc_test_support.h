#pragma once
// Small helpers for the PC's tests: a scratch folder and register records for common calls.
#include <unistd.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "pc/pc.h"

namespace pc_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    Path = std::filesystem::temp_directory_path() /
           ("clavimar-pc-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path Path;
};

inline void WriteHostFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files grow no larger than a few bytes while it lives, as on a disk that is nearly full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &Previous);
    PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Previous);
    std::signal(SIGXFSZ, PreviousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit Previous{};
  void (*PreviousHandler)(int) = nullptr;
};

inline pc::Registers Call(uint8_t number, uint16_t ax, pc::Registers regs = {}) {
  regs.AX = ax;
  pc::Intr(number, regs);
  return regs;
}

// DS:DX at a block of the program's data, as a DOS name or buffer is handed over.
inline void PointDsDx(pc::Registers& regs, const void* data) {
  pc::FarPointer address = pc::DataAddress(data);
  regs.DS = address.Segment;
  regs.DX = address.Offset;
}

// A table case shows as its name in test listings (bring in with `using pc_test::PrintTo;`).
template <typename Case>
  requires requires(const Case& c) { std::string_view(c.Name); }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.Name;
}

}  // namespace pc_test
