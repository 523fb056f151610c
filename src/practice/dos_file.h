#pragma once
// Files by DOS name through int 21h: the error code DOS gives with the carry flag set is the
// result, 0 for success.
#include <array>
#include <cstdint>
#include <string_view>

constexpr uint16_t DosSuccess = 0;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosPathNotFound = 3;

uint16_t DosCreateFile(std::string_view name, uint16_t& handle);
uint16_t DosOpenForReading(std::string_view name, uint16_t& handle);
uint16_t DosOpenForReadingAndWriting(std::string_view name, uint16_t& handle);
uint16_t DosReadFile(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done);
// All of text, or an error: a short write (a full disk) counts as one.
uint16_t DosWriteText(uint16_t handle, std::string_view text);
// Moves the file position to offset from the start (origin 0), the position (1) or the end (2).
constexpr uint8_t DosFromStart = 0, DosFromEnd = 2;
uint16_t DosSeekFile(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);
// Ends the file at the file position: DOS's write of 0 bytes.
uint16_t DosCutFile(uint16_t handle);
uint16_t DosCloseFile(uint16_t handle);
uint16_t DosDeleteFile(std::string_view name);
// DOS refuses a new name that already exists.
uint16_t DosRenameFile(std::string_view oldName, std::string_view newName);

// A file opened for reading, taken a byte at a time through a buffer, so that a line of any
// length costs one DOS read per buffer.
class DosFileReader {
 public:
  explicit DosFileReader(uint16_t handle) : Handle(handle) {}
  // The next byte, or -1 at the end of the file; a read error counts as the end.
  int Peek();
  // Past the byte that Peek gave.
  void Advance() { ++Position; }

 private:
  static constexpr uint16_t BufferSize = 4096;
  uint16_t Handle;
  std::array<uint8_t, BufferSize> Buffer{};
  uint16_t Length = 0;
  uint16_t Position = 0;
  bool Ended = false;
};
