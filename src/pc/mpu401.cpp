#include "pc/mpu401.h"

#include <algorithm>

#include <utility>

namespace pc {

namespace {
constexpr uint8_t AddressLineA0 = 0x01;
constexpr uint8_t UndrivenStatusBits = 0x3F;  // bits 0 to 5 are not driven and read as ones
}  // namespace

Mpu401::Mpu401(IrqLine irq, InstrumentPort& instrument, Mpu401Options options)
    : Irq(irq), Instrument(instrument), Options(std::move(options)) {}

uint8_t Mpu401::In(uint16_t port) {
  if (port & AddressLineA0) {
    // The interface takes every byte at once, so bit 6 never reads as busy.
    return ByteWaiting.load(std::memory_order_acquire) ? UndrivenStatusBits
                                                       : (UndrivenStatusBits | MpuNoByteWaiting);
  }
  return ReadData();
}

void Mpu401::Out(uint16_t port, uint8_t value) {
  bool command = port & AddressLineA0;
  if (Options.WriteObserver) Options.WriteObserver(command ? MpuRegister::Command : MpuRegister::Data, value);
  if (command) WriteCommand(value);
  else WriteData(value);
}

void Mpu401::Receive(uint8_t byte) {
  std::lock_guard guard(Lock);
  PushForHost(byte);
}

std::size_t Mpu401::Room() {
  std::lock_guard guard(Lock);
  return FifoCapacity - std::min(Fifo.size(), FifoCapacity);
}

uint8_t Mpu401::ReadData() {
  std::lock_guard guard(Lock);
  if (Fifo.empty()) return DataLatch;
  DataLatch = Fifo.front();
  Fifo.pop_front();
  if (Options.Seen) Options.Seen->Note();
  ByteWaiting.store(!Fifo.empty(), std::memory_order_release);
  if (!Fifo.empty()) PulseIrq();  // the next byte has become readable
  return DataLatch;
}

void Mpu401::WriteCommand(uint8_t command) {
  std::lock_guard guard(Lock);
  if (command == MpuResetCommand) {
    // Reset empties the interface's buffer and leaves UART mode, in either mode acknowledged.
    Fifo.clear();
    ByteWaiting.store(false, std::memory_order_release);
    CurrentMode = MpuMode::Intelligent;
    PushForHost(MpuAcknowledge);
    return;
  }
  // The UART-mode command is acknowledged in UART mode too, as many compatible interfaces do;
  // every other command is ignored there.
  if (command == MpuUartCommand) {
    CurrentMode = MpuMode::Uart;
    PushForHost(MpuAcknowledge);
    return;
  }
  if (CurrentMode == MpuMode::Uart) return;
  if (command == MpuVersionCommand) {
    if (!Options.AnswersVersion) return;
    PushForHost(MpuAcknowledge);
    PushForHost(VersionByte);
    return;
  }
  PushForHost(MpuAcknowledge);  // the intelligent mode acknowledges every command
}

void Mpu401::WriteData(uint8_t byte) {
  // In the intelligent mode data bytes belong to commands this interface does not model.
  if (CurrentMode == MpuMode::Uart) Instrument.Send(byte);
}

void Mpu401::PushForHost(uint8_t byte) {
  if (Fifo.size() >= FifoCapacity) return;
  bool wasEmpty = Fifo.empty();
  Fifo.push_back(byte);
  ByteWaiting.store(true, std::memory_order_release);
  if (wasEmpty) PulseIrq();
}

void Mpu401::PulseIrq() {
  // Every request is an edge: the controller latches the rise, and the line is free for the next.
  Irq.Raise();
  Irq.Lower();
}

}  // namespace pc
