#include "pc/cpu.h"

namespace pc {

namespace {
// The BIOS's handler for vectors nobody claimed: an IRET.
void ReturnFromInterrupt() {}
}  // namespace

Cpu::Cpu(AddressMap& memory, Activity& seen) : Memory(memory), Seen(seen) {
  FarPointer iret = Memory.CodeAddress(&ReturnFromInterrupt);
  Vectors.fill(iret);
}

void Cpu::CallFar(FarPointer address) {
  if (CodeRoutine routine = Memory.RoutineAt(address)) routine();
}

void Cpu::Deliver() {
  // The flag is taken before the controller is asked. An acquiring exchange makes a request that
  // another thread raised before it visible to the controller; one raised after it leaves the
  // flag set for the next pass.
  while (InterruptFlag) {
    AttentionFlag.exchange(false, std::memory_order_acquire);
    uint8_t vector = 0;
    if (!Controller || !Controller->Acknowledge(vector)) return;
    AttentionFlag.store(true, std::memory_order_relaxed);
    ++Delivered;
    Seen.Note();
    InterruptFlag = false;  // the processor clears IF on entry; IRET sets it again
    CallFar(Vectors[vector]);
    InterruptFlag = true;
  }
}

}  // namespace pc
