#include "pc/pic8259.h"

namespace pc {

namespace {
constexpr uint8_t AddressLineA0 = 0x01;
// Even-port writes: bit 4 marks ICW1, bit 3 marks OCW3; with both clear the byte is OCW2.
constexpr uint8_t Icw1Bit = 0x10, Ocw3Bit = 0x08;
constexpr uint8_t Ocw3ReadRegister = 0x02, Ocw3InServiceSelect = 0x01;

constexpr uint8_t Bit(uint8_t line) { return static_cast<uint8_t>(1u << line); }
}  // namespace

uint8_t Pic8259::In(uint16_t port) {
  std::lock_guard guard(Lock);
  if (port & AddressLineA0) return Mask;
  return Selected == ReadRegister::InService ? InService : Requests;
}

void Pic8259::Out(uint16_t port, uint8_t value) {
  {
    std::lock_guard guard(Lock);
    if (port & AddressLineA0) {
      Mask = value;
    } else if (value & Icw1Bit) {
      // Re-initialisation is not modelled: the BIOS has programmed the controller once.
      return;
    } else if (value & Ocw3Bit) {
      if (value & Ocw3ReadRegister)
        Selected = (value & Ocw3InServiceSelect) ? ReadRegister::InService : ReadRegister::Request;
      return;
    } else if (value == NonSpecificEoi) {
      InService &= static_cast<uint8_t>(InService - 1);  // clears the lowest set bit: the most urgent
    } else {
      return;  // specific EOI and priority rotation are not used on this PC
    }
  }
  // An opened mask bit or an ended service may let a waiting request through.
  Processor.Attention();
}

bool Pic8259::Acknowledge(uint8_t& vector) {
  std::lock_guard guard(Lock);
  for (uint8_t line = 0; line < LineCount; ++line) {
    uint8_t bit = Bit(line);
    if (InService & bit) return false;  // blocks its own line and every lower-priority one
    if (Requests & bit & ~Mask) {
      Requests &= static_cast<uint8_t>(~bit);
      InService |= bit;
      vector = static_cast<uint8_t>(FirstVector + line);
      return true;
    }
  }
  return false;
}

void Pic8259::SetRequestLine(uint8_t line, bool high) {
  if (line >= LineCount) return;
  uint8_t bit = Bit(line);
  bool risingEdge = false;
  {
    std::lock_guard guard(Lock);
    risingEdge = high && !(Levels & bit);
    if (high) Levels |= bit;
    else Levels &= static_cast<uint8_t>(~bit);
    if (risingEdge) Requests |= bit;
  }
  if (risingEdge) Processor.Attention();
}

}  // namespace pc
