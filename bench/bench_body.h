#pragma once
// What the benchmarks' small program bodies share: the pipe they stamp moments into, the
// keyboard poll a waiting program makes, and the clock both sides of the pipe read.
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "pc/pc.h"

namespace bench {

// Microseconds of CLOCK_MONOTONIC, the same in every process of the benchmark.
inline int64_t MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline int StampFd = -1;  // the body's end of the pipe to the benchmark

inline void Report(int64_t value) { [[maybe_unused]] ssize_t n = write(StampFd, &value, sizeof value); }

inline bool KeyWaiting() {
  pc::Registers regs;
  regs.SetAH(0x01);
  pc::Intr(0x16, regs);
  return !regs.Zero();
}

}  // namespace bench
