#pragma once
#include <cstdint>
#include <vector>

#include "pc/activity.h"

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

// Byte I/O dispatched to the device that claims the port.
class PortBus {
 public:
  static constexpr uint8_t UnclaimedValue = 0xFF;  // an open bus reads all ones

  explicit PortBus(Activity& seen) : Seen(seen) {}

  void Claim(uint16_t first, uint16_t last, PortDevice& device);
  void Release(PortDevice& device);
  uint8_t In(uint16_t port) {
    PortDevice* device = Find(port);
    return device ? device->In(port) : UnclaimedValue;
  }
  void Out(uint16_t port, uint8_t value) {
    Seen.Note();
    if (PortDevice* device = Find(port)) device->Out(port, value);
  }

 private:
  struct Range {
    uint16_t First, Last;
    PortDevice* Device;
  };
  PortDevice* Find(uint16_t port) const {
    for (const Range& range : Ranges)
      if (port >= range.First && port <= range.Last) return range.Device;
    return nullptr;
  }
  Activity& Seen;
  std::vector<Range> Ranges;
};

}  // namespace pc
