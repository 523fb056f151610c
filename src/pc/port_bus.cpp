#include "pc/port_bus.h"

#include <algorithm>

namespace pc {

void PortBus::Claim(uint16_t first, uint16_t last, PortDevice& device) {
  Ranges.push_back({first, last, &device});
}

void PortBus::Release(PortDevice& device) {
  std::erase_if(Ranges, [&](const Range& range) { return range.Device == &device; });
}

}  // namespace pc
