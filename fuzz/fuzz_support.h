#pragma once
// What every fuzz target shares: a failed check ends the run where libFuzzer sees it.
#include <cstdlib>

namespace fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzz
