#include "graphics/driver_registration.h"

#include <string_view>

#include "console/text_console.h"
#include "pc/pc.h"

namespace {

constexpr std::string_view StandardImages[] = {"ATT", "CGA", "EGAVGA", "HERC", "IBM8514", "PC3270"};
constexpr std::string_view Svga256Name = "SVGA256";
constexpr std::string_view Svga16Name = "SVGA16";

constexpr int FatalExitCode = 1;

}  // namespace

int16_t Svga256Detect() { return 0; }
int16_t Svga16Detect() { return 0; }

int16_t RegisterDriverImage(const uint8_t* image) {
  int16_t result = pc::RegisterBGIdriver(image);
  if (result >= 0) return result;
  WriteText("Error registering the graphics driver: " + pc::GraphErrorMsg(pc::GraphResult()) + "\r\n");
  WriteText("This error should never happen; perhaps this copy of the program is corrupted.\r\n");
  WriteText("Program halted.\r\n");
  pc::Halt(FatalExitCode);
}

void RegisterGraphicsDrivers() {
  for (std::string_view name : StandardImages) RegisterDriverImage(pc::DriverImage(name).data());
  pc::InstallUserDriver(Svga256Name, Svga256Detect);
  pc::InstallUserDriver(Svga16Name, Svga16Detect);
  RegisterDriverImage(pc::DriverImage(Svga256Name).data());
  RegisterDriverImage(pc::DriverImage(Svga16Name).data());
}
