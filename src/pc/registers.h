#pragma once
#include <cstdint>

namespace pc {

// Processor flags that services report through.
constexpr uint16_t CarryFlag = 0x0001;
constexpr uint16_t ZeroFlag = 0x0040;
constexpr uint16_t InterruptEnableFlag = 0x0200;

// The register record of a software interrupt, as a real-mode program fills it.
struct Registers {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;

  static constexpr uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
  static constexpr uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
  static constexpr uint16_t Word(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
  }

  uint8_t AL() const { return Low(AX); }
  uint8_t AH() const { return High(AX); }
  uint8_t BL() const { return Low(BX); }
  uint8_t BH() const { return High(BX); }
  uint8_t CL() const { return Low(CX); }
  uint8_t CH() const { return High(CX); }
  uint8_t DL() const { return Low(DX); }
  uint8_t DH() const { return High(DX); }
  void SetAL(uint8_t v) { AX = Word(AH(), v); }
  void SetAH(uint8_t v) { AX = Word(v, AL()); }
  void SetBL(uint8_t v) { BX = Word(BH(), v); }
  void SetBH(uint8_t v) { BX = Word(v, BL()); }
  void SetCL(uint8_t v) { CX = Word(CH(), v); }
  void SetCH(uint8_t v) { CX = Word(v, CL()); }
  void SetDL(uint8_t v) { DX = Word(DH(), v); }
  void SetDH(uint8_t v) { DX = Word(v, DL()); }

  bool Carry() const { return (Flags & CarryFlag) != 0; }
  bool Zero() const { return (Flags & ZeroFlag) != 0; }
  void SetFlag(uint16_t flag, bool on) { Flags = on ? (Flags | flag) : (Flags & ~flag); }
};

}  // namespace pc
