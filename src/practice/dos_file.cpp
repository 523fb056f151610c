#include "practice/dos_file.h"

#include <cstring>

#include "pc/pc.h"

namespace {

constexpr uint8_t DosInterrupt = 0x21;
constexpr uint8_t DosCreate = 0x3C, DosOpen = 0x3D, DosClose = 0x3E, DosRead = 0x3F, DosWrite = 0x40;
constexpr uint8_t DosDelete = 0x41, DosSeek = 0x42, DosRename = 0x56;
constexpr uint8_t OpenForReading = 0, OpenForReadingAndWriting = 2;
constexpr uint16_t InsufficientDiskSpace = 0x27;
constexpr size_t DosNameSize = 128;  // with its closing NUL

// The ASCIIZ names handed to DOS live here, at addresses that stay the same from call to call.
char NameBuffers[2][DosNameSize];

bool PutName(std::string_view name, int which, pc::FarPointer& address) {
  if (name.size() >= DosNameSize || name.find('\0') != std::string_view::npos) return false;
  std::memcpy(NameBuffers[which], name.data(), name.size());
  NameBuffers[which][name.size()] = '\0';
  address = pc::DataAddress(NameBuffers[which]);
  return true;
}

uint16_t Call(pc::Registers& regs) {
  pc::Intr(DosInterrupt, regs);
  return regs.Carry() ? regs.AX : DosSuccess;
}

uint16_t CallWithName(uint8_t function, uint8_t al, std::string_view name, pc::Registers& regs) {
  pc::FarPointer address;
  if (!PutName(name, 0, address)) return DosPathNotFound;
  regs.AX = pc::Registers::Word(function, al);
  regs.DS = address.Segment;
  regs.DX = address.Offset;
  return Call(regs);
}

}  // namespace

uint16_t DosCreateFile(std::string_view name, uint16_t& handle) {
  pc::Registers regs;
  regs.CX = 0;  // no attributes: an ordinary file
  uint16_t error = CallWithName(DosCreate, 0, name, regs);
  if (error == DosSuccess) handle = regs.AX;
  return error;
}

uint16_t DosOpenForReading(std::string_view name, uint16_t& handle) {
  pc::Registers regs;
  uint16_t error = CallWithName(DosOpen, OpenForReading, name, regs);
  if (error == DosSuccess) handle = regs.AX;
  return error;
}

uint16_t DosOpenForReadingAndWriting(std::string_view name, uint16_t& handle) {
  pc::Registers regs;
  uint16_t error = CallWithName(DosOpen, OpenForReadingAndWriting, name, regs);
  if (error == DosSuccess) handle = regs.AX;
  return error;
}

uint16_t DosReadFile(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(DosRead, 0);
  regs.BX = handle;
  regs.CX = count;
  pc::FarPointer address = pc::DataAddress(buffer);
  regs.DS = address.Segment;
  regs.DX = address.Offset;
  uint16_t error = Call(regs);
  done = error == DosSuccess ? regs.AX : 0;
  return error;
}

uint16_t DosWriteText(uint16_t handle, std::string_view text) {
  if (text.empty()) return DosSuccess;  // a write of 0 bytes would cut the file
  pc::Registers regs;
  regs.AX = pc::Registers::Word(DosWrite, 0);
  regs.BX = handle;
  regs.CX = static_cast<uint16_t>(text.size());
  pc::FarPointer address = pc::DataAddress(text.data());
  regs.DS = address.Segment;
  regs.DX = address.Offset;
  uint16_t error = Call(regs);
  if (error == DosSuccess && regs.AX != text.size()) error = InsufficientDiskSpace;
  return error;
}

uint16_t DosSeekFile(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(DosSeek, origin);
  regs.BX = handle;
  const auto bits = static_cast<uint32_t>(offset);
  regs.CX = static_cast<uint16_t>(bits >> 16);
  regs.DX = static_cast<uint16_t>(bits);
  uint16_t error = Call(regs);
  if (error == DosSuccess) position = (static_cast<uint32_t>(regs.DX) << 16) | regs.AX;
  return error;
}

uint16_t DosCutFile(uint16_t handle) {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(DosWrite, 0);
  regs.BX = handle;
  regs.CX = 0;
  return Call(regs);
}

uint16_t DosCloseFile(uint16_t handle) {
  pc::Registers regs;
  regs.AX = pc::Registers::Word(DosClose, 0);
  regs.BX = handle;
  return Call(regs);
}

uint16_t DosDeleteFile(std::string_view name) {
  pc::Registers regs;
  return CallWithName(DosDelete, 0, name, regs);
}

uint16_t DosRenameFile(std::string_view oldName, std::string_view newName) {
  pc::Registers regs;
  pc::FarPointer newAddress;
  if (!PutName(newName, 1, newAddress)) return DosPathNotFound;
  regs.ES = newAddress.Segment;
  regs.DI = newAddress.Offset;
  return CallWithName(DosRename, 0, oldName, regs);
}

int DosFileReader::Peek() {
  if (Position == Length) {
    if (Ended) return -1;
    uint16_t done = 0;
    if (DosReadFile(Handle, Buffer.data(), BufferSize, done) != DosSuccess || done == 0) {
      Ended = true;
      return -1;
    }
    Length = done;
    Position = 0;
  }
  return Buffer[Position];
}
