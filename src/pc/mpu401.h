#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "pc/pic8259.h"
#include "pc/port_bus.h"

namespace pc {

// Where the interface's MIDI output goes: a host's MIDI port, the script, a recording.
class InstrumentPort {
 public:
  virtual ~InstrumentPort() = default;
  virtual void Send(uint8_t byte) = 0;
};

// An instrument that keeps every byte it is sent; used on the program's thread only.
class RecordingInstrument : public InstrumentPort {
 public:
  void Send(uint8_t byte) override { Bytes.push_back(byte); }
  // The bytes sent since the last call.
  std::vector<uint8_t> Take() {
    std::vector<uint8_t> taken;
    taken.swap(Bytes);
    return taken;
  }

  std::vector<uint8_t> Bytes;
};

enum class MpuMode { Intelligent, Uart };
enum class MpuRegister { Data, Command };
// Told of every byte the program writes to the interface, whether the interface uses it or not.
using MpuWriteObserver = std::function<void(MpuRegister target, uint8_t byte)>;

constexpr uint8_t MpuAcknowledge = 0xFE;
constexpr uint8_t MpuResetCommand = 0xFF;
constexpr uint8_t MpuUartCommand = 0x3F;
constexpr uint8_t MpuVersionCommand = 0xAC;
constexpr uint8_t MpuCannotTakeByte = 0x40;  // status bit 6
constexpr uint8_t MpuNoByteWaiting = 0x80;   // status bit 7

struct Mpu401Options {
  bool AnswersVersion = true;  // false: the version request gets neither acknowledge nor byte
  MpuWriteObserver WriteObserver{};
  Activity* Seen = nullptr;    // told of each byte the program takes from the FIFO
};

// An MPU-401 compatible MIDI interface. A0 chooses the register: even port data, odd port
// status (read) and command (write). Bytes for the host wait in a FIFO; each time one becomes
// readable the interface pulses its interrupt line.
class Mpu401 : public PortDevice {
 public:
  static constexpr std::size_t FifoCapacity = 4096;
  static constexpr uint8_t VersionByte = 0x15;  // version 1.5

  Mpu401(IrqLine irq, InstrumentPort& instrument, Mpu401Options options = {});

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // A byte from the instrument's MIDI output; safe from any thread. A full FIFO drops it.
  void Receive(uint8_t byte);
  // How many more bytes the FIFO takes now; safe from any thread.
  std::size_t Room();

  MpuMode Mode() const { return CurrentMode; }

 private:
  uint8_t ReadData();
  void WriteCommand(uint8_t command);
  void WriteData(uint8_t byte);
  // Both call with Lock held.
  void PushForHost(uint8_t byte);
  void PulseIrq();

  IrqLine Irq;
  InstrumentPort& Instrument;
  Mpu401Options Options;
  MpuMode CurrentMode = MpuMode::Intelligent;  // an MPU-401 powers up in its intelligent mode

  std::mutex Lock;  // the FIFO is filled by a host thread and emptied by the program's
  std::deque<uint8_t> Fifo;
  std::atomic<bool> ByteWaiting{false};  // status polls read this without taking the lock
  uint8_t DataLatch = 0;                 // a read of an empty FIFO sees the last byte again
};

}  // namespace pc
