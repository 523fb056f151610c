#pragma once
// The MPU-401 MIDI interface: its byte protocol (data, commands and their acknowledge, reset),
// the search for its interrupt line, its interrupt handler and the receive queue.
#include <cstdint>

#include "pc/far_pointer.h"

constexpr uint16_t MpuMaxStatusReads = 65535;  // every wait on the interface gives up after these
constexpr int MidiQueueSize = 1024;

constexpr uint8_t MpuCommandReset = 0xFF;
constexpr uint8_t MpuCommandUartMode = 0x3F;  // MIDI bytes then pass the data port unchanged
constexpr uint8_t MpuCommandVersion = 0xAC;   // answered by the acknowledge and one more byte

// The routine that receives every byte the interface delivers; called with interrupts disabled.
using MpuInputHandler = void (*)(uint8_t value);

void DiscardReceivedByte(uint8_t value);
void QueueReceivedByte(uint8_t value);

struct MpuPortRecord {
  uint16_t DataPort = 0;  // the port fields hold 0 until MpuOpen sets them: no interface
  uint16_t StatusPort = 0;
  uint16_t CommandPort = 0;
  MpuInputHandler InputHandler = &DiscardReceivedByte;
  uint8_t EnableMask = 0;  // NOT (1 shl irq): ANDed into the 8259 mask, it unmasks the line
  uint8_t VectorNumber = 0;
  pc::FarPointer PreviousHandler{};
  uint8_t IsOpen = 0;
};

struct MidiQueueRecord {
  uint16_t ReadPos = 0;
  uint16_t WritePos = 0;
  uint16_t Count = 0;
  uint8_t Storage[MidiQueueSize] = {};
};

inline MpuPortRecord MpuPort;
inline MidiQueueRecord MidiInputQueue;

// Closed interface, no ports, DiscardReceivedByte selected, empty queue at position 0.
void ResetMpuPort();

uint16_t MpuSendData(uint8_t value);
uint16_t MpuSendCommand(uint8_t command);
uint16_t MpuReset();

uint16_t MpuFindIrq(uint16_t basePort);
uint16_t MpuOpen(uint16_t basePort, uint16_t irq);
void MpuClose();
// Entered through the line's interrupt vector only.
void MpuInterruptHandler();

int16_t MpuTakeByte();
void MpuFlushInput();
void MpuDiscardInput();
void MpuQueueInput();
