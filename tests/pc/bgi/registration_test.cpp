#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pc/bgi/bgi_test_support.h"
#include "pc/bgi/driver_image.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::GraphicsPc;
using pc::Adapter;
using pc_test::PrintTo;

// Each driver on the adapter that is its own.
constexpr Adapter OwnAdapter[] = {Adapter::None, Adapter::Cga,     Adapter::Mcga, Adapter::Ega,
                                  Adapter::Ega64, Adapter::EgaMono, Adapter::Ibm8514, Adapter::Herc,
                                  Adapter::Att400, Adapter::Vga,    Adapter::Pc3270};

std::vector<uint8_t> Copy(std::string_view name) {
  auto image = pc::DriverImage(name);
  return {image.begin(), image.end()};
}

struct ImageCase {
  const char* Name;
  int16_t Number;
  std::set<int16_t> Serves;
};

class CarriedImages : public testing::TestWithParam<ImageCase> {};

TEST_P(CarriedImages, GivenCarriedImageWhenRegisteredThenItsNumberAndExactlyItsDriversStart) {
  const ImageCase& c = GetParam();
  for (int16_t driver = pc::CgaDriver; driver <= pc::Pc3270Driver; ++driver) {
    GraphicsPc testPc(OwnAdapter[driver], false);
    std::span<const uint8_t> image = pc::DriverImage(c.Name);
    ASSERT_GE(image.size(), 2u);
    EXPECT_EQ(image[0], 'p');
    EXPECT_EQ(image[1], 'k');

    EXPECT_EQ(pc::RegisterBGIdriver(image.data()), c.Number);
    EXPECT_EQ(pc::GraphResult(), pc::GrOk);

    int16_t lo = 0, hi = 0;
    pc::GetModeRange(driver, lo, hi);
    EXPECT_EQ(testPc.Start(driver, hi), c.Serves.count(driver) ? pc::GrOk : pc::GrFileNotFound) << "driver " << driver;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, CarriedImages,
                         testing::Values(ImageCase{"ATT", 8, {8}}, ImageCase{"CGA", 1, {1, 2}},
                                         ImageCase{"EGAVGA", 3, {3, 4, 5, 9}}, ImageCase{"HERC", 7, {7}},
                                         ImageCase{"IBM8514", 6, {6}}, ImageCase{"PC3270", 10, {10}}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct DamageCase {
  const char* Name;
  size_t Offset;  // counted from the end when FromEnd
  bool FromEnd = false;
};

class DamagedImages : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedImages, GivenOneByteChangedWhenRegisteredThenInvalidDriverAndItNeverStarts) {
  const DamageCase& c = GetParam();
  GraphicsPc testPc(Adapter::Vga, false);
  std::vector<uint8_t> image = Copy("EGAVGA");
  image[c.FromEnd ? image.size() - 1 - c.Offset : c.Offset] ^= 0x10;

  EXPECT_EQ(pc::RegisterBGIdriver(image.data()), pc::GrInvalidDriver);
  EXPECT_EQ(pc::GraphResult(), pc::GrInvalidDriver);
  EXPECT_EQ(testPc.Start(pc::VgaDriver, 2), pc::GrFileNotFound);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedImages,
                         testing::Values(DamageCase{"Mark", 1}, DamageCase{"Signature", 3},
                                         DamageCase{"Version", 6}, DamageCase{"Name", 8},
                                         DamageCase{"LengthLow", 15}, DamageCase{"LengthHigh", 16},
                                         DamageCase{"LengthComplement", 17}, DamageCase{"Note", 30},
                                         DamageCase{"LastNoteByte", 2, true}, DamageCase{"Checksum", 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DriverImages, GivenNullImageWhenRegisteredThenInvalidDriver) {
  GraphicsPc testPc(Adapter::Vga, false);

  EXPECT_EQ(pc::RegisterBGIdriver(nullptr), pc::GrInvalidDriver);
}

TEST(DriverImages, GivenWellFormedImageOfAnotherVersionWhenRegisteredThenInvalidVersion) {
  GraphicsPc testPc(Adapter::Vga, false);
  std::vector<uint8_t> current = pc::BuildDriverImage("EGAVGA", "rebuilt", pc::DriverFormatVersion);
  std::vector<uint8_t> newer = pc::BuildDriverImage("EGAVGA", "rebuilt", pc::DriverFormatVersion + 1);

  EXPECT_EQ(pc::RegisterBGIdriver(newer.data()), pc::GrInvalidVersion);
  EXPECT_EQ(pc::GraphResult(), pc::GrInvalidVersion);
  EXPECT_EQ(pc::RegisterBGIdriver(current.data()), pc::EgaDriver);
}

TEST(DriverImages, GivenImageOfUnknownNameWhenRegisteredThenInvalidDriver) {
  GraphicsPc testPc(Adapter::Vga, false);
  std::vector<uint8_t> image = pc::BuildDriverImage("TSENG", "a driver nobody installed");

  EXPECT_EQ(pc::RegisterBGIdriver(image.data()), pc::GrInvalidDriver);
}

int16_t FoundModeZero() { return 0; }

TEST(DriverImages, GivenSuperVgaImageWhenRegisteredBeforeAndAfterInstallThenOnlyAfterIsAccepted) {
  GraphicsPc testPc(Adapter::Vga);
  const uint8_t* image = pc::DriverImage("SVGA256").data();
  ASSERT_EQ(pc::RegisterBGIdriver(image), pc::GrInvalidDriver);
  ASSERT_EQ(pc::GraphResult(), pc::GrInvalidDriver);

  int16_t number = pc::InstallUserDriver("SVGA256", &FoundModeZero);

  EXPECT_EQ(number, pc::FirstUserDriver);
  EXPECT_EQ(pc::RegisterBGIdriver(image), number);
  EXPECT_EQ(pc::InstallUserDriver("SVGA16", &FoundModeZero), pc::FirstUserDriver + 1);
  EXPECT_EQ(pc::RegisterBGIdriver(pc::DriverImage("SVGA16").data()), pc::FirstUserDriver + 1);
  ASSERT_EQ(testPc.Start(number, 4), pc::GrOk);
  EXPECT_EQ(pc::GetMaxX(), 1023);
  EXPECT_EQ(pc::GetMaxColor(), 255);
}

TEST(DriverImages, GivenInstalledButUnregisteredDriverWhenStartedThenItsFileIsNotFound) {
  GraphicsPc testPc(Adapter::Vga);
  int16_t number = pc::InstallUserDriver("svga16", &FoundModeZero);

  EXPECT_EQ(testPc.Start(number, 0), pc::GrFileNotFound);
  EXPECT_NE(pc::GraphErrorMsg(pc::GrFileNotFound).find("SVGA16.BGI"), std::string::npos);
}

TEST(DriverImages, GivenSuperVgaDriverWhenStartedOnCgaThenNotDetected) {
  GraphicsPc testPc(Adapter::Cga);
  int16_t number = pc::InstallUserDriver("SVGA256", &FoundModeZero);
  ASSERT_EQ(pc::RegisterBGIdriver(pc::DriverImage("SVGA256").data()), number);

  EXPECT_EQ(testPc.Start(number, 0), pc::GrNotDetected);
}

TEST(InstallUserDriver, GivenKnownNamesWhenInstalledAgainThenTheirOwnNumbers) {
  GraphicsPc testPc;
  int16_t first = pc::InstallUserDriver("SVGA256", &FoundModeZero);

  EXPECT_EQ(pc::InstallUserDriver("svga256", nullptr), first);
  EXPECT_EQ(pc::InstallUserDriver("EGAVGA", nullptr), pc::EgaDriver);
  EXPECT_EQ(pc::InstallUserDriver("Herc", nullptr), pc::HercMonoDriver);
}

TEST(InstallUserDriver, GivenFullTableWhenOneMoreInstalledThenGrError) {
  GraphicsPc testPc;
  for (int i = 0; i < pc::GraphicsLibrary::UserDriverLimit; ++i)
    ASSERT_EQ(pc::InstallUserDriver("USER" + std::to_string(i), nullptr), pc::FirstUserDriver + i);

  EXPECT_EQ(pc::InstallUserDriver("ONEMORE", nullptr), pc::GrError);
  EXPECT_EQ(pc::GraphResult(), pc::GrError);
  EXPECT_EQ(pc::InstallUserDriver("USER3", nullptr), pc::FirstUserDriver + 3);
}

// A message shows on one 80-column text row behind words of the caller's, so it stays short.
TEST(GraphErrorMsg, GivenEveryCodeWhenAskedThenOneShortLineOfItsOwn) {
  GraphicsPc testPc(Adapter::Vga, false);
  // The missing file's name at its longest, eight characters.
  ASSERT_EQ(testPc.Start(pc::InstallUserDriver("LONGNAME", nullptr), 0), pc::GrFileNotFound);
  const int16_t codes[] = {pc::GrOk,          pc::GrNoInitGraph,  pc::GrNotDetected, pc::GrFileNotFound,
                           pc::GrInvalidDriver, pc::GrNoLoadMem,  pc::GrNoScanMem,   pc::GrNoFloodMem,
                           pc::GrFontNotFound, pc::GrNoFontMem,   pc::GrInvalidMode, pc::GrError,
                           pc::GrIoError,      pc::GrInvalidFont, pc::GrInvalidFontNum, pc::GrInvalidVersion,
                           -15,                -30};
  std::set<std::string> seen;
  for (int16_t code : codes) {
    std::string message = pc::GraphErrorMsg(code);
    EXPECT_FALSE(message.empty()) << code;
    EXPECT_LE(message.size(), 40u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << code;
    EXPECT_TRUE(seen.insert(message).second) << code << ": " << message;
  }
}

}  // namespace
