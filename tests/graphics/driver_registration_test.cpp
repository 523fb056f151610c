#include "graphics/driver_registration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "host/script/script_host.h"
#include "pc/bgi/driver_image.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/program_state.h"

namespace {

using pc_test::PrintTo;

// The numbers a fresh library gives the two drivers installed by name.
constexpr int16_t Svga256Driver = pc::FirstUserDriver, Svga16Driver = pc::FirstUserDriver + 1;

struct RegisteredPc {
  explicit RegisteredPc(pc::Adapter adapter) : Machine({.Display = adapter}), Scope(Machine) {}

  // The GraphResult of InitGraph; driver and mode as the library leaves them.
  int16_t Start(int16_t& driver, int16_t& mode) {
    pc::InitGraph(driver, mode, "");
    return pc::GraphResult();
  }

  pc::Machine Machine;
  pc::MachineScope Scope;
};

struct AdapterCase {
  const char* Name = "";
  pc::Adapter Display = pc::Adapter::Vga;
};

class RegisteredDrivers : public testing::TestWithParam<AdapterCase> {};

// Drive C: holds no driver files, so a start succeeds only from a registered image.
TEST_P(RegisteredDrivers, GivenAllRegisteredWhenAdaptersOwnDriverStartsThenNoFileIsNeeded) {
  RegisteredPc testPc(GetParam().Display);
  RegisterGraphicsDrivers();
  int16_t driver = 0, mode = 0;
  pc::DetectGraph(driver, mode);

  EXPECT_EQ(testPc.Start(driver, mode), pc::GrOk);
  EXPECT_TRUE(testPc.Machine.Graphics.IsOpen());
}

// One adapter for each of the six standard images (CGA's serves MCGA too, EGAVGA four drivers).
INSTANTIATE_TEST_SUITE_P(
    DriverRegistration, RegisteredDrivers,
    testing::Values(AdapterCase{.Name = "Att400", .Display = pc::Adapter::Att400},
                    AdapterCase{.Name = "Cga", .Display = pc::Adapter::Cga},
                    AdapterCase{.Name = "Mcga", .Display = pc::Adapter::Mcga},
                    AdapterCase{.Name = "Ega64", .Display = pc::Adapter::Ega64},
                    AdapterCase{.Name = "EgaMono", .Display = pc::Adapter::EgaMono},
                    AdapterCase{.Name = "Vga", .Display = pc::Adapter::Vga},
                    AdapterCase{.Name = "Herc", .Display = pc::Adapter::Herc},
                    AdapterCase{.Name = "Ibm8514", .Display = pc::Adapter::Ibm8514},
                    AdapterCase{.Name = "Pc3270", .Display = pc::Adapter::Pc3270}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DriverRegistration, GivenAllRegisteredWhenSuperVgaDriversStartThenBothImagesAreThere) {
  RegisteredPc testPc(pc::Adapter::Vga);
  RegisterGraphicsDrivers();

  for (int16_t number : {Svga256Driver, Svga16Driver}) {
    int16_t driver = number, mode = 0;
    EXPECT_EQ(testPc.Start(driver, mode), pc::GrOk) << number;
    pc::CloseGraph();
  }
}

// Only a start with driver 0 asks the detection routines; the 256-colour driver was installed
// first, so its routine answers first.
TEST(DriverRegistration, GivenAllRegisteredWhenLibraryDetectsItselfThenSvga256InMode0) {
  RegisteredPc testPc(pc::Adapter::Vga);
  RegisterGraphicsDrivers();
  int16_t driver = pc::DetectDriver, mode = 3;

  ASSERT_EQ(testPc.Start(driver, mode), pc::GrOk);
  EXPECT_EQ(driver, Svga256Driver);
  EXPECT_EQ(mode, 0);
}

TEST(DriverRegistration, GivenSuperVgaDetectionRoutinesThenBothSayPresentInMode0) {
  EXPECT_EQ(Svga256Detect(), 0);
  EXPECT_EQ(Svga16Detect(), 0);
}

TEST(DriverRegistration, GivenGoodImageWhenRegisteredThenItsDriverNumberComesBack) {
  RegisteredPc testPc(pc::Adapter::Vga);

  EXPECT_EQ(RegisterDriverImage(pc::DriverImage("HERC").data()), pc::HercMonoDriver);
  EXPECT_EQ(RegisterDriverImage(pc::DriverImage("CGA").data()), pc::CgaDriver);
}

// ---- A refused image ends the program

bool ExitChainRan = false;
bool RegistrationReturned = false;
std::vector<uint8_t> ImageToRegister;

void NoteExit() { ExitChainRan = true; }

void RegisterRefusedImage() {
  ResetProgramState();
  pc::SetExitProc(&NoteExit);
  RegisterDriverImage(ImageToRegister.data());
  RegistrationReturned = true;
}

std::vector<uint8_t> DamagedCgaImage() {
  std::span<const uint8_t> carried = pc::DriverImage("CGA");
  std::vector<uint8_t> image(carried.begin(), carried.end());
  image[pc::DriverHeaderSize] ^= 0x20;  // a letter of the note: the checksum no longer fits
  return image;
}

struct RefusedCase {
  const char* Name = "";
  std::vector<uint8_t> Image = {};
  int16_t Code = 0;  // whose message the library gives
};

std::string LibraryMessage(int16_t code) {
  pc::Machine machine;
  return machine.Graphics.GraphErrorMsg(code);
}

class RefusedImage : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedImage, GivenRefusedImageThenThreeLinesExitCode1AndTheExitChainRuns) {
  const RefusedCase& c = GetParam();
  ImageToRegister = c.Image;
  ExitChainRan = RegistrationReturned = false;
  std::string script = "expect-row 1 \"Error registering the graphics driver: " + LibraryMessage(c.Code) +
                       "\"\n"
                       "expect-row 2 \"This error should never happen; perhaps this copy of the program is "
                       "corrupted.\"\n"
                       "expect-row 3 \"Program halted.\"\n"
                       "expect-row 4 \"\"\n";

  host::ScriptRun run = host::RunScript(script, &RegisterRefusedImage);

  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  EXPECT_TRUE(ExitChainRan);
  EXPECT_FALSE(RegistrationReturned);
}

INSTANTIATE_TEST_SUITE_P(
    DriverRegistration, RefusedImage,
    testing::Values(RefusedCase{.Name = "Damaged", .Image = DamagedCgaImage(), .Code = pc::GrInvalidDriver},
                    RefusedCase{.Name = "LaterVersion",
                                .Image = pc::BuildDriverImage("CGA", "a driver from a later library", 2),
                                .Code = pc::GrInvalidVersion},
                    RefusedCase{.Name = "UnknownName", .Image = pc::BuildDriverImage("VESA", "never installed"),
                                .Code = pc::GrInvalidDriver}),
    [](const auto& info) { return std::string(info.param.Name); });

void RegisterWithFullDriverTable() {
  ResetProgramState();
  for (int i = 0; i < pc::GraphicsLibrary::UserDriverLimit; ++i)
    pc::InstallUserDriver("USER" + std::to_string(i), nullptr);
  RegisterGraphicsDrivers();
  RegistrationReturned = true;
}

// With no room to install SVGA256 by name, its image has a name the library does not know.
TEST(DriverRegistration, GivenFullDriverTableWhenRegisteringThenProgramHaltsAtSuperVgaImage) {
  RegistrationReturned = false;
  host::ScriptRun run = host::RunScript("expect-row 1 \"Error registering the graphics driver: " +
                                            LibraryMessage(pc::GrInvalidDriver) +
                                            "\"\n"
                                            "expect-row 3 \"Program halted.\"\n",
                                        &RegisterWithFullDriverTable);

  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  EXPECT_FALSE(RegistrationReturned);
}

}  // namespace
