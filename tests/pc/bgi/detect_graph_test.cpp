#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using bgi_test::GraphicsPc;
using pc::Adapter;
using pc_test::PrintTo;

struct AdapterCase {
  const char* Name;
  Adapter Display;
  int16_t Driver, Mode;    // what detection recommends
  std::set<int16_t> Runs;  // the drivers 1 to 10 that start on it
};

auto CaseName(const testing::TestParamInfo<AdapterCase>& info) { return std::string(info.param.Name); }

const AdapterCase Adapters[] = {
    {"Vga", Adapter::Vga, pc::VgaDriver, 2, {1, 2, 3, 4, 9}},
    {"Mcga", Adapter::Mcga, pc::McgaDriver, 5, {1, 2}},
    {"Ega", Adapter::Ega, pc::EgaDriver, 1, {1, 3, 4}},
    {"Ega64", Adapter::Ega64, pc::Ega64Driver, 1, {1, 4}},
    {"EgaMono", Adapter::EgaMono, pc::EgaMonoDriver, 3, {5}},
    {"Ibm8514", Adapter::Ibm8514, pc::Ibm8514Driver, 1, {6, 9}},
    {"Herc", Adapter::Herc, pc::HercMonoDriver, 0, {7}},
    {"Att400", Adapter::Att400, pc::Att400Driver, 5, {1, 8}},
    {"Cga", Adapter::Cga, pc::CgaDriver, 4, {1}},
    {"Pc3270", Adapter::Pc3270, pc::Pc3270Driver, 0, {10}},
    {"None", Adapter::None, pc::GrNotDetected, 0, {1, 2, 3, 4, 9}},
};

class AdapterDetection : public testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterDetection, GivenAdapterWhenDetectGraphThenItsDriverAndHighestResolutionMode) {
  const AdapterCase& c = GetParam();
  GraphicsPc testPc(c.Display);
  int16_t driver = 99, mode = 99;

  pc::DetectGraph(driver, mode);

  EXPECT_EQ(driver, c.Driver);
  EXPECT_EQ(mode, c.Mode);
  EXPECT_EQ(pc::GraphResult(), c.Driver == pc::GrNotDetected ? pc::GrNotDetected : pc::GrOk);
}

TEST_P(AdapterDetection, GivenAdapterWhenInitGraphDetectsThenTheRecommendedScreenStarts) {
  const AdapterCase& c = GetParam();
  GraphicsPc testPc(c.Display);
  int16_t driver = pc::DetectDriver, mode = 0;

  pc::InitGraph(driver, mode, "");

  EXPECT_EQ(driver, c.Driver);
  if (c.Driver == pc::GrNotDetected) {
    EXPECT_EQ(pc::GraphResult(), pc::GrNotDetected);
    EXPECT_FALSE(testPc.Graphics().IsOpen());
    return;
  }
  EXPECT_EQ(pc::GraphResult(), pc::GrOk);
  EXPECT_EQ(mode, c.Mode);
  EXPECT_TRUE(testPc.Graphics().OnShow());
}

TEST_P(AdapterDetection, GivenAdapterWhenEachDriverStartedThenOnlyThoseItRunsStart) {
  const AdapterCase& c = GetParam();
  for (int16_t driver = pc::CgaDriver; driver <= pc::Pc3270Driver; ++driver) {
    GraphicsPc testPc(c.Display);
    int16_t lo = 0, hi = 0;
    pc::GetModeRange(driver, lo, hi);

    int16_t result = testPc.Start(driver, lo);

    EXPECT_EQ(result, c.Runs.count(driver) ? pc::GrOk : pc::GrNotDetected) << "driver " << driver;
    EXPECT_EQ(testPc.Graphics().IsOpen(), result == pc::GrOk) << "driver " << driver;
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterDetection, testing::ValuesIn(Adapters), CaseName);

int16_t SuperVgaPresent() { return 2; }
int16_t SuperVgaAbsent() { return pc::GrError; }

TEST(UserDriverDetection, GivenInstalledDriverThatFindsItsHardwareWhenInitGraphDetectsThenItWins) {
  GraphicsPc testPc(Adapter::Vga);
  int16_t absent = pc::InstallUserDriver("SVGA16", &SuperVgaAbsent);
  int16_t present = pc::InstallUserDriver("SVGA256", &SuperVgaPresent);
  ASSERT_EQ(pc::RegisterBGIdriver(pc::DriverImage("SVGA256").data()), present);
  ASSERT_EQ(pc::RegisterBGIdriver(pc::DriverImage("SVGA16").data()), absent);
  int16_t driver = pc::DetectDriver, mode = 0;

  pc::InitGraph(driver, mode, "");

  EXPECT_EQ(pc::GraphResult(), pc::GrOk);
  EXPECT_EQ(driver, present);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(pc::GetMaxColor(), 255);
}

TEST(UserDriverDetection, GivenInstalledDriverWhenDetectGraphThenOnlyTheAdapterIsDetected) {
  GraphicsPc testPc(Adapter::Ega);
  pc::InstallUserDriver("SVGA256", &SuperVgaPresent);
  int16_t driver = 0, mode = 0;

  pc::DetectGraph(driver, mode);

  EXPECT_EQ(driver, pc::EgaDriver);
  EXPECT_EQ(mode, 1);
}

}  // namespace
