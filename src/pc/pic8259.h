#pragma once
#include <cstdint>
#include <mutex>

#include "pc/cpu.h"
#include "pc/port_bus.h"

namespace pc {

// The first 8259 interrupt controller, as the BIOS leaves it programmed: vectors 8 to 15,
// fixed priority (line 0 highest), edge-triggered inputs, normal (not automatic) end of
// interrupt. The two registers are chosen by the A0 address line: even port for commands and
// the request or in-service register, odd port for the mask.
class Pic8259 : public PortDevice, public InterruptController {
 public:
  static constexpr uint16_t CommandPort = 0x20;
  static constexpr uint16_t MaskPort = 0x21;
  static constexpr uint8_t LineCount = 8;
  static constexpr uint8_t FirstVector = 0x08;
  static constexpr uint8_t NonSpecificEoi = 0x20;   // OCW2: end the highest-priority service
  static constexpr uint8_t ReadRequestRegister = 0x0A;    // OCW3
  static constexpr uint8_t ReadInServiceRegister = 0x0B;  // OCW3
  // As an AT BIOS leaves the mask: timer, keyboard, cascade and floppy (lines 0, 1, 2, 6) open.
  static constexpr uint8_t StartMask = 0xB8;

  explicit Pic8259(Cpu& cpu) : Processor(cpu) {}

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  bool Acknowledge(uint8_t& vector) override;

  // A device's output pin; safe from any thread. A rising edge latches a request.
  void RaiseIrq(uint8_t line) { SetRequestLine(line, true); }
  void LowerIrq(uint8_t line) { SetRequestLine(line, false); }

 private:
  enum class ReadRegister { Request, InService };

  void SetRequestLine(uint8_t line, bool high);

  Cpu& Processor;
  std::mutex Lock;  // a host thread raises lines while the program's thread reads the registers
  uint8_t Levels = 0;
  uint8_t Requests = 0;
  uint8_t InService = 0;
  uint8_t Mask = StartMask;
  ReadRegister Selected = ReadRegister::Request;
};

// One input of the controller as the device wired to it sees it; a default one is not
// connected, and its changes go nowhere.
class IrqLine {
 public:
  IrqLine() = default;
  IrqLine(Pic8259& controller, uint8_t line) : Controller(&controller), Line(line) {}

  void Raise() const {
    if (Controller) Controller->RaiseIrq(Line);
  }
  void Lower() const {
    if (Controller) Controller->LowerIrq(Line);
  }
  bool Connected() const { return Controller != nullptr; }

 private:
  Pic8259* Controller = nullptr;
  uint8_t Line = 0;
};

}  // namespace pc
