#pragma once
// The drivers the graphics library knows: their modes, the adapters that run them and what
// detection recommends on each adapter.
#include <cstdint>
#include <span>
#include <string_view>

#include "pc/bios_video.h"

namespace pc {

// A mode's screen has no BIOS mode number: the driver programs the adapter itself.
constexpr uint8_t NoBiosMode = 0xFF;

struct GraphicsMode {
  int16_t Number;
  int16_t Width, Height;
  int16_t Colours;
  uint8_t BiosMode;
  const char* Name;
};

struct DriverInfo {
  std::string_view ImageName;          // the driver image that serves it
  std::span<const GraphicsMode> Modes;  // numbered upwards without gaps
  const GraphicsMode* Find(int16_t mode) const;
};

// Drivers 1 to 10; null for any other number.
const DriverInfo* BuiltInDriver(int16_t driver);
// The super-VGA drivers a program may install by name; null for other names.
const DriverInfo* UserDriverInfo(std::string_view imageName);
// Driver names compare as DOS file names do, whatever the case.
bool SameDriverName(std::string_view a, std::string_view b);
// The lowest built-in driver that an image name serves, or 0 when it serves none.
int16_t BuiltInDriverOfImage(std::string_view imageName);

struct Detection {
  int16_t Driver, Mode;
};
// The adapter's own driver and its highest-resolution mode; driver GrNotDetected for none.
Detection DetectAdapter(Adapter adapter);
// Whether the adapter can show a built-in driver's screens.
bool AdapterRuns(Adapter adapter, int16_t driver);

}  // namespace pc
