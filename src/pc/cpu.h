#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "pc/activity.h"
#include "pc/far_pointer.h"

namespace pc {

// The source of hardware interrupt requests (the 8259): hands over the vector of the most
// urgent unmasked request and marks it in service, or answers false.
class InterruptController {
 public:
  virtual ~InterruptController() = default;
  virtual bool Acknowledge(uint8_t& vector) = 0;
};

// The processor as the program sees it: the interrupt-enable flag, the vector table, and the
// delivery of hardware interrupts at the points where the program calls into the PC.
class Cpu {
 public:
  static constexpr int VectorCount = 256;

  Cpu(AddressMap& memory, Activity& seen);

  bool InterruptsEnabled() const { return InterruptFlag; }
  void SetInterruptFlag(bool enabled) {
    if (InterruptFlag && !enabled) Seen.Note();
    InterruptFlag = enabled;
    if (enabled) Poll();
  }

  FarPointer Vector(uint8_t number) const { return Vectors[number]; }
  void SetVector(uint8_t number, FarPointer handler) { Vectors[number] = handler; }
  // Runs the routine a far address names, as a far call or a jump to a chained handler does.
  void CallFar(FarPointer address);

  void ConnectController(InterruptController* controller) { Controller = controller; }
  // A device raised a request, maybe from another thread: look at the controller at the next
  // point of delivery.
  void Attention() { AttentionFlag.store(true, std::memory_order_release); }
  // A point of delivery: every call into the PC passes here.
  void Poll() {
    if (InterruptFlag && AttentionFlag.load(std::memory_order_acquire)) Deliver();
  }
  int DeliveredCount() const { return Delivered; }

 private:
  void Deliver();

  AddressMap& Memory;
  Activity& Seen;
  bool InterruptFlag = true;
  std::array<FarPointer, VectorCount> Vectors{};
  InterruptController* Controller = nullptr;
  std::atomic<bool> AttentionFlag{false};
  int Delivered = 0;
};

}  // namespace pc
