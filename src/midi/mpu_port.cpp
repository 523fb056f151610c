#include "midi/mpu_port.h"

#include <bit>

#include "pc/pc.h"

namespace {

constexpr uint8_t MpuAcknowledge = 0xFE;
constexpr uint8_t MpuStatusCannotTake = 0x40;  // bit 6: the interface cannot take a byte now
constexpr uint8_t MpuStatusNoByte = 0x80;      // bit 7: no byte is waiting for the host

constexpr uint16_t PicCommandPort = 0x20;
constexpr uint16_t PicMaskPort = 0x21;
constexpr uint8_t PicReadRequests = 0x0A;  // OCW3: following reads of 0x20 give the request register
constexpr uint8_t PicEndOfInterrupt = 0x20;  // non-specific EOI
constexpr uint8_t PicFirstVector = 8;

constexpr uint8_t CandidateLinesOpen = 0x53;  // ANDed into the mask: opens lines 2, 3, 5 and 7
constexpr uint8_t CandidateRequests = 0xAC;   // the request bits of lines 2, 3, 5 and 7
constexpr int FindAttempts = 5;
constexpr uint16_t SettleLoops = 65535;
constexpr int VersionTries = 10000;
constexpr uint16_t NoIrqFound = 0;
constexpr uint16_t NoPort = 0;

bool PortsSet() { return MpuPort.StatusPort != NoPort; }

// Reads the status until the interface can take a byte; false when it stayed busy.
bool WaitUntilReady() {
  for (uint32_t read = 0; read < MpuMaxStatusReads; ++read)
    if (!(pc::PortIn(MpuPort.StatusPort) & MpuStatusCannotTake)) return true;
  return false;
}

// An empty loop that makes no call into the PC: time for a real interface to answer.
void Settle() {
  volatile uint16_t loops = 0;
  while (loops != SettleLoops) loops = static_cast<uint16_t>(loops + 1);
}

}  // namespace

void DiscardReceivedByte(uint8_t) {}

void QueueReceivedByte(uint8_t value) {
  // A full queue drops the new byte: the bytes kept stay in arrival order and the handler never
  // has to wait or move the reader's position.
  if (MidiInputQueue.Count >= MidiQueueSize) return;
  MidiInputQueue.Storage[MidiInputQueue.WritePos] = value;
  MidiInputQueue.WritePos = static_cast<uint16_t>((MidiInputQueue.WritePos + 1) % MidiQueueSize);
  ++MidiInputQueue.Count;
}

void ResetMpuPort() {
  MpuPort = {};
  MidiInputQueue = {};
}

// Before MpuOpen has set the ports there is no interface to talk to: the send operations then
// report 0 and touch no port and not the interrupt flag.
uint16_t MpuSendData(uint8_t value) {
  if (!PortsSet() || !WaitUntilReady()) return 0;
  pc::PortOut(MpuPort.DataPort, value);
  return 1;
}

uint16_t MpuSendCommand(uint8_t command) {
  if (!PortsSet()) return 0;
  bool interruptsWere = pc::SaveInterruptFlag();
  uint16_t result = 0;
  if (WaitUntilReady()) {
    // Interrupts stay off until the acknowledge, so that this poll and not the interrupt
    // handler reads it and every byte before it.
    pc::DisableInterrupts();
    pc::PortOut(MpuPort.CommandPort, command);
    for (uint32_t poll = 0; poll < MpuMaxStatusReads; ++poll) {
      if (pc::PortIn(MpuPort.StatusPort) & MpuStatusNoByte) continue;
      uint8_t value = pc::PortIn(MpuPort.DataPort);
      if (value == MpuAcknowledge) {
        result = 1;
        break;
      }
      MpuPort.InputHandler(value);
    }
  }
  pc::RestoreInterruptFlag(interruptsWere);
  return result;
}

uint16_t MpuReset() {
  if (!PortsSet()) return 0;
  uint16_t result = MpuSendCommand(MpuCommandReset);
  pc::PortIn(MpuPort.DataPort);
  return result;
}

uint16_t MpuFindIrq(uint16_t basePort) {
  uint16_t found = NoIrqFound;
  for (int attempt = 0; attempt < FindAttempts && found == NoIrqFound; ++attempt) {
    pc::DisableInterrupts();
    uint8_t savedMask = pc::PortIn(PicMaskPort);
    pc::PortOut(PicMaskPort, savedMask & CandidateLinesOpen);
    pc::PortIn(basePort);
    pc::PortOut(static_cast<uint16_t>(basePort + 1), MpuCommandReset);
    Settle();
    pc::PortOut(PicCommandPort, PicReadRequests);
    uint8_t requests = 0;
    for (uint32_t read = 0; read < MpuMaxStatusReads && requests == 0; ++read)
      requests = pc::PortIn(PicCommandPort) & CandidateRequests;
    if (requests != 0) {
      pc::PortOut(PicCommandPort, PicEndOfInterrupt);
      if (std::popcount(requests) == 1) found = static_cast<uint16_t>(std::countr_zero(requests));
    }
    pc::PortOut(PicMaskPort, savedMask);
    pc::EnableInterrupts();
  }
  pc::PortIn(basePort);
  return found;
}

uint16_t MpuOpen(uint16_t basePort, uint16_t irq) {
  if (MpuPort.IsOpen) {
    MpuDiscardInput();
    return 1;
  }
  MpuPort.DataPort = basePort;
  MpuPort.StatusPort = static_cast<uint16_t>(basePort + 1);
  MpuPort.CommandPort = static_cast<uint16_t>(basePort + 1);
  MpuPort.VectorNumber = static_cast<uint8_t>(irq + PicFirstVector);
  MpuPort.EnableMask = static_cast<uint8_t>(~(1u << irq));
  MidiInputQueue.ReadPos = 0;
  MidiInputQueue.WritePos = 0;
  MidiInputQueue.Count = 0;
  MpuReset();
  MpuPort.PreviousHandler = pc::GetVector(MpuPort.VectorNumber);
  pc::SetVector(MpuPort.VectorNumber, pc::CodeAddress(&MpuInterruptHandler));
  pc::PortOut(PicMaskPort, pc::PortIn(PicMaskPort) & MpuPort.EnableMask);
  MpuPort.IsOpen = 1;
  MpuQueueInput();
  // Only a byte that comes in through the interrupt shows the line works; the answers of the
  // reset and of the version request are not looked at.
  MpuSendCommand(MpuCommandVersion);
  bool answered = false;
  for (int tryCount = 0; tryCount < VersionTries && !answered; ++tryCount) answered = MpuTakeByte() >= 0;
  if (!answered) MpuClose();
  MpuDiscardInput();
  return MpuPort.IsOpen;
}

void MpuClose() {
  if (MpuPort.IsOpen) {
    pc::PortOut(PicMaskPort, pc::PortIn(PicMaskPort) | static_cast<uint8_t>(~MpuPort.EnableMask));
    MpuSendCommand(MpuCommandReset);
    pc::SetVector(MpuPort.VectorNumber, MpuPort.PreviousHandler);
  }
  MpuPort.IsOpen = 0;
}

// Runs with interrupts disabled throughout, and keeps no register of the code it interrupted.
void MpuInterruptHandler() {
  if (pc::PortIn(MpuPort.StatusPort) & MpuStatusNoByte) {
    // Not this interface's request: the earlier handler takes the interrupt and sends its EOI.
    pc::CallFar(MpuPort.PreviousHandler);
    return;
  }
  MpuPort.InputHandler(pc::PortIn(MpuPort.DataPort));
  pc::PortOut(PicCommandPort, PicEndOfInterrupt);
}

int16_t MpuTakeByte() {
  // Only an interrupt fills the queue, and one arrives only at a call into the PC: pass one
  // (PUSHF, POPF) so that a caller spinning on an empty queue sees bytes come in.
  pc::RestoreInterruptFlag(pc::SaveInterruptFlag());
  if (MidiInputQueue.Count == 0) return -1;
  pc::DisableInterrupts();
  --MidiInputQueue.Count;
  uint8_t value = MidiInputQueue.Storage[MidiInputQueue.ReadPos];
  MidiInputQueue.ReadPos = static_cast<uint16_t>((MidiInputQueue.ReadPos + 1) % MidiQueueSize);
  pc::EnableInterrupts();
  return value;
}

void MpuFlushInput() {
  pc::DisableInterrupts();
  MidiInputQueue.ReadPos = 0;
  MidiInputQueue.WritePos = 0;
  MidiInputQueue.Count = 0;
  pc::EnableInterrupts();
}

void MpuDiscardInput() {
  pc::DisableInterrupts();
  MpuPort.InputHandler = &DiscardReceivedByte;
  pc::EnableInterrupts();
}

void MpuQueueInput() {
  pc::DisableInterrupts();
  MpuPort.InputHandler = &QueueReceivedByte;
  pc::EnableInterrupts();
}
