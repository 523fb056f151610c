#pragma once
// What the program may do with the PC it runs on, named as a real-mode program would do it.
#include <cstdint>
#include <string>

#include "pc/bgi/bgi.h"  // the graphics library's operations
#include "pc/far_pointer.h"
#include "pc/machine.h"
#include "pc/registers.h"

namespace pc {

inline Machine* ActiveMachine = nullptr;

inline uint8_t PortIn(uint16_t port) {
  Machine& machine = *ActiveMachine;
  machine.Processor.Poll();
  return machine.Ports.In(port);
}

inline void PortOut(uint16_t port, uint8_t value) {
  Machine& machine = *ActiveMachine;
  machine.Processor.Poll();
  machine.Ports.Out(port, value);
}

inline void DisableInterrupts() { ActiveMachine->Processor.SetInterruptFlag(false); }
inline void EnableInterrupts() { ActiveMachine->Processor.SetInterruptFlag(true); }
// PUSHF: the interrupt-enable state, to give back to RestoreInterruptFlag.
inline bool SaveInterruptFlag() { return ActiveMachine->Processor.InterruptsEnabled(); }
inline void RestoreInterruptFlag(bool enabled) { ActiveMachine->Processor.SetInterruptFlag(enabled); }

inline void Intr(uint8_t number, Registers& regs) { ActiveMachine->Intr(number, regs); }

// Far addresses of the program's own routines and data, for registers and vectors.
inline FarPointer CodeAddress(CodeRoutine routine) { return ActiveMachine->Memory.CodeAddress(routine); }
inline FarPointer DataAddress(const void* data) { return ActiveMachine->Memory.DataAddress(data); }
// A far call to the routine at an address, as when chaining to a previous interrupt handler.
inline void CallFar(FarPointer address) { ActiveMachine->Processor.CallFar(address); }

// Interrupt vectors through DOS (int 21h functions 35h and 25h).
FarPointer GetVector(uint8_t number);
void SetVector(uint8_t number, FarPointer handler);

// Text screen memory at a segment (0xB800 colour, 0xB000 monochrome); null for any other.
inline uint8_t* TextMemory(uint16_t segment) { return ActiveMachine->Video.Memory(segment); }

// The exit chain: the routine to run first when the program ends. Each routine puts back the
// one it replaced, so the chain runs most recent first.
inline CodeRoutine ExitProc() { return ActiveMachine->ExitProc; }
inline void SetExitProc(CodeRoutine routine) { ActiveMachine->ExitProc = routine; }
inline int ExitCode() { return ActiveMachine->ExitCode; }
// Ends the program: runs the exit chain, then leaves with the code.
[[noreturn]] inline void Halt(int code) { ActiveMachine->Halt(code); }

// The command line: word 0 is the started program's full path.
int ParamCount();
std::string ParamStr(int index);

}  // namespace pc
