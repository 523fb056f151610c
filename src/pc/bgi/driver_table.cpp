#include "pc/bgi/driver_table.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "pc/bgi/bgi_types.h"

namespace pc {

namespace {

constexpr GraphicsMode CgaModes[] = {
    {0, 320, 200, 4, 0x04, "320 x 200 CGA C0"}, {1, 320, 200, 4, 0x04, "320 x 200 CGA C1"},
    {2, 320, 200, 4, 0x04, "320 x 200 CGA C2"}, {3, 320, 200, 4, 0x04, "320 x 200 CGA C3"},
    {4, 640, 200, 2, 0x06, "640 x 200 CGA"},
};
constexpr GraphicsMode McgaModes[] = {
    {0, 320, 200, 4, 0x04, "320 x 200 MCGA C0"}, {1, 320, 200, 4, 0x04, "320 x 200 MCGA C1"},
    {2, 320, 200, 4, 0x04, "320 x 200 MCGA C2"}, {3, 320, 200, 4, 0x04, "320 x 200 MCGA C3"},
    {4, 640, 200, 2, 0x06, "640 x 200 MCGA"},    {5, 640, 480, 2, 0x11, "640 x 480 MCGA"},
};
constexpr GraphicsMode EgaModes[] = {
    {0, 640, 200, 16, 0x0E, "640 x 200 EGA"}, {1, 640, 350, 16, 0x10, "640 x 350 EGA"},
};
constexpr GraphicsMode Ega64Modes[] = {
    {0, 640, 200, 16, 0x0E, "640 x 200 EGA64"}, {1, 640, 350, 4, 0x10, "640 x 350 EGA64"},
};
constexpr GraphicsMode EgaMonoModes[] = {{3, 640, 350, 2, 0x0F, "640 x 350 EGA mono"}};
constexpr GraphicsMode Ibm8514Modes[] = {
    {0, 640, 480, 256, NoBiosMode, "640 x 480 IBM8514"}, {1, 1024, 768, 256, NoBiosMode, "1024 x 768 IBM8514"},
};
constexpr GraphicsMode HercModes[] = {{0, 720, 348, 2, NoBiosMode, "720 x 348 Hercules"}};
// 0x40 is the AT&T 6300 BIOS's own 640 x 400 mode.
constexpr GraphicsMode Att400Modes[] = {
    {0, 320, 200, 4, 0x04, "320 x 200 AT&T C0"}, {1, 320, 200, 4, 0x04, "320 x 200 AT&T C1"},
    {2, 320, 200, 4, 0x04, "320 x 200 AT&T C2"}, {3, 320, 200, 4, 0x04, "320 x 200 AT&T C3"},
    {4, 640, 200, 2, 0x06, "640 x 200 AT&T"},    {5, 640, 400, 2, 0x40, "640 x 400 AT&T"},
};
constexpr GraphicsMode VgaModes[] = {
    {0, 640, 200, 16, 0x0E, "640 x 200 VGA"}, {1, 640, 350, 16, 0x10, "640 x 350 VGA"},
    {2, 640, 480, 16, 0x12, "640 x 480 VGA"},
};
constexpr GraphicsMode Pc3270Modes[] = {{0, 720, 350, 2, NoBiosMode, "720 x 350 PC3270"}};
constexpr GraphicsMode Svga256Modes[] = {
    {0, 320, 200, 256, 0x13, "320 x 200 SVGA 256"},         {1, 640, 400, 256, NoBiosMode, "640 x 400 SVGA 256"},
    {2, 640, 480, 256, NoBiosMode, "640 x 480 SVGA 256"},   {3, 800, 600, 256, NoBiosMode, "800 x 600 SVGA 256"},
    {4, 1024, 768, 256, NoBiosMode, "1024 x 768 SVGA 256"},
};
constexpr GraphicsMode Svga16Modes[] = {
    {0, 800, 600, 16, NoBiosMode, "800 x 600 SVGA 16"}, {1, 1024, 768, 16, NoBiosMode, "1024 x 768 SVGA 16"},
};

// Indexed by driver number; entry 0 stands for no driver.
constexpr std::array<DriverInfo, 11> BuiltIn = {{
    {{}, {}},
    {"CGA", CgaModes},
    {"CGA", McgaModes},
    {"EGAVGA", EgaModes},
    {"EGAVGA", Ega64Modes},
    {"EGAVGA", EgaMonoModes},
    {"IBM8514", Ibm8514Modes},
    {"HERC", HercModes},
    {"ATT", Att400Modes},
    {"EGAVGA", VgaModes},
    {"PC3270", Pc3270Modes},
}};

constexpr DriverInfo UserDrivers[] = {{"SVGA256", Svga256Modes}, {"SVGA16", Svga16Modes}};

constexpr uint16_t Bit(int16_t driver) { return static_cast<uint16_t>(1u << driver); }

// Which drivers each adapter runs, besides its own: a VGA shows the CGA, MCGA and EGA colour
// modes but not EGA mono; an EGA the CGA modes and, having 64K and more, the EGA64 ones; an
// EGA64 only CGA and EGA64; an MCGA and an AT&T 400 the CGA modes; an 8514 comes with a VGA
// and runs only the VGA driver besides its own; CGA, Hercules, EGA mono and PC3270 only their
// own; an unknown adapter (none) whatever a VGA runs. Indexed by Adapter.
constexpr uint16_t VgaRuns = Bit(CgaDriver) | Bit(McgaDriver) | Bit(EgaDriver) | Bit(Ega64Driver) | Bit(VgaDriver);
constexpr std::array<uint16_t, 11> Runs = {
    VgaRuns,                                                       // Vga
    Bit(CgaDriver) | Bit(McgaDriver),                              // Mcga
    Bit(CgaDriver) | Bit(EgaDriver) | Bit(Ega64Driver),            // Ega
    Bit(CgaDriver) | Bit(Ega64Driver),                             // Ega64
    Bit(EgaMonoDriver),                                            // EgaMono
    Bit(Ibm8514Driver) | Bit(VgaDriver),                           // Ibm8514
    Bit(HercMonoDriver),                                           // Herc
    Bit(CgaDriver) | Bit(Att400Driver),                            // Att400
    Bit(CgaDriver),                                                // Cga
    Bit(Pc3270Driver),                                             // Pc3270
    VgaRuns,                                                       // None
};

constexpr std::array<Detection, 11> Detected = {{
    {VgaDriver, 2},      {McgaDriver, 5},     {EgaDriver, 1},     {Ega64Driver, 1},
    {EgaMonoDriver, 3},  {Ibm8514Driver, 1},  {HercMonoDriver, 0}, {Att400Driver, 5},
    {CgaDriver, 4},      {Pc3270Driver, 0},   {GrNotDetected, 0},
}};

}  // namespace

bool SameDriverName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

const GraphicsMode* DriverInfo::Find(int16_t mode) const {
  for (const GraphicsMode& entry : Modes)
    if (entry.Number == mode) return &entry;
  return nullptr;
}

const DriverInfo* BuiltInDriver(int16_t driver) {
  return driver >= CgaDriver && driver <= Pc3270Driver ? &BuiltIn[static_cast<size_t>(driver)] : nullptr;
}

const DriverInfo* UserDriverInfo(std::string_view imageName) {
  for (const DriverInfo& info : UserDrivers)
    if (SameDriverName(info.ImageName, imageName)) return &info;
  return nullptr;
}

int16_t BuiltInDriverOfImage(std::string_view imageName) {
  for (int16_t driver = CgaDriver; driver <= Pc3270Driver; ++driver)
    if (SameDriverName(BuiltIn[static_cast<size_t>(driver)].ImageName, imageName)) return driver;
  return 0;
}

Detection DetectAdapter(Adapter adapter) { return Detected[static_cast<size_t>(adapter)]; }

bool AdapterRuns(Adapter adapter, int16_t driver) {
  return driver >= CgaDriver && driver <= Pc3270Driver && (Runs[static_cast<size_t>(adapter)] & Bit(driver)) != 0;
}

}  // namespace pc
