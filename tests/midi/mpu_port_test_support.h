#pragma once
// A machine whose MIDI interface sits behind a port spy, so that a test can count the status
// and data reads and see every write the program makes at 0x330 and 0x331.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "midi/mpu_port.h"
#include "pc/pc.h"

namespace midi_test {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t BasePort = 0x330, StatusPort = 0x331;
constexpr uint16_t PicCommand = 0x20, PicMask = 0x21;
constexpr uint8_t StartMask = 0xB8;  // as the machine's BIOS leaves the 8259's mask
constexpr uint16_t QuietPort = 0x80;  // nobody claims it: a call into the PC and nothing else

enum class Interface { Normal, None, NoIrq, NoVersion };

class PortSpy : public pc::PortDevice {
 public:
  uint8_t In(uint16_t port) override {
    ++(port == StatusPort ? StatusReads : DataReads);
    return Target ? Target->In(port) : pc::PortBus::UnclaimedValue;
  }
  void Out(uint16_t port, uint8_t value) override {
    Writes.emplace_back(port, value);
    if (Target) Target->Out(port, value);
  }
  void Clear() {
    StatusReads = DataReads = 0;
    Writes.clear();
  }
  int Accesses() const { return StatusReads + DataReads + static_cast<int>(Writes.size()); }

  pc::PortDevice* Target = nullptr;
  int StatusReads = 0, DataReads = 0;
  std::vector<std::pair<uint16_t, uint8_t>> Writes;
};

// The bytes an input handler was given, and the interrupt flag at each call ('1' set, '0' clear).
struct HandedLog {
  Bytes Values;
  std::string FlagInside;
};
inline HandedLog Handed;
inline void RecordHandedByte(uint8_t value) {
  Handed.Values.push_back(value);
  Handed.FlagInside += pc::SaveInterruptFlag() ? '1' : '0';
}

class MpuMachine {
 public:
  explicit MpuMachine(Interface kind = Interface::Normal, uint8_t irq = 2) : Scope(Pc) {
    if (kind != Interface::None) {
      pc::IrqLine line = kind == Interface::NoIrq ? pc::IrqLine() : pc::IrqLine(Pc.Pic, irq);
      Device = std::make_unique<pc::Mpu401>(line, Instrument,
                                            pc::Mpu401Options{.AnswersVersion = kind != Interface::NoVersion});
      Spy.Target = Device.get();
    }
    Pc.Ports.Claim(BasePort, StatusPort, Spy);
    ResetMpuPort();
    Handed = {};
  }

  // Bytes from the keyboard into the interface.
  void Arrive(const Bytes& bytes) {
    for (uint8_t byte : bytes) Device->Receive(byte);
  }
  // The ports as MpuOpen sets them, without opening the interface.
  static void UsePorts() {
    MpuPort.DataPort = BasePort;
    MpuPort.StatusPort = StatusPort;
    MpuPort.CommandPort = StatusPort;
  }
  static uint8_t InService() {
    pc::PortOut(PicCommand, 0x0B);
    return pc::PortIn(PicCommand);
  }
  static uint8_t Mask() { return pc::PortIn(PicMask); }

  pc::Machine Pc;  // no interface of its own: the spy's stands at 0x330
  pc::MachineScope Scope;
  pc::RecordingInstrument Instrument;
  std::unique_ptr<pc::Mpu401> Device;
  PortSpy Spy;
};

}  // namespace midi_test
