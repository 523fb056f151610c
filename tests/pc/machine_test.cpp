#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;

// The program's exit routines, each putting back the one it replaced, as the runtime expects.
struct ExitLog {
  std::string Order{};
  std::string CodesSeen{};
  pc::CodeRoutine PreviousFirst = nullptr, PreviousSecond = nullptr;
  int HaltCodeInSecond = -1;
};
ExitLog Log;

void FirstExit() {
  Log.Order += '1';
  Log.CodesSeen += std::to_string(pc::ExitCode());
  pc::SetExitProc(Log.PreviousFirst);
}

void SecondExit() {
  Log.Order += '2';
  Log.CodesSeen += std::to_string(pc::ExitCode());
  pc::SetExitProc(Log.PreviousSecond);
  if (Log.HaltCodeInSecond >= 0) {
    pc::Halt(Log.HaltCodeInSecond);
    Log.Order += '!';  // never reached: a Halt does not return
  }
}

void InstallBothExits() {
  Log.PreviousFirst = pc::ExitProc();
  pc::SetExitProc(&FirstExit);
  Log.PreviousSecond = pc::ExitProc();
  pc::SetExitProc(&SecondExit);
}

void BodyEndingNormally() {
  InstallBothExits();
  Log.Order += 'b';
}

void BodyHalting() {
  InstallBothExits();
  pc::Halt(3);
  Log.Order += '!';
}

struct ExitCase {
  const char* Name;
  void (*Body)();
  int HaltCodeInSecond;
  int ExitCode;
  std::string Order, CodesSeen;
};

class ExitChain : public testing::TestWithParam<ExitCase> {
 protected:
  void SetUp() override { Log = {.HaltCodeInSecond = GetParam().HaltCodeInSecond}; }
};

TEST_P(ExitChain, GivenTwoExitRoutinesWhenProgramEndsThenChainRunsNewestFirstAndRunGivesCode) {
  pc::Machine machine;

  int code = machine.Run(GetParam().Body);

  EXPECT_EQ(code, GetParam().ExitCode);
  EXPECT_EQ(Log.Order, GetParam().Order);
  EXPECT_EQ(Log.CodesSeen, GetParam().CodesSeen);
  EXPECT_EQ(machine.ExitProc, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExitChain,
    testing::Values(
        ExitCase{.Name = "NormalReturn", .Body = &BodyEndingNormally, .HaltCodeInSecond = -1,
                 .ExitCode = 0, .Order = "b21", .CodesSeen = "00"},
        ExitCase{.Name = "Halt", .Body = &BodyHalting, .HaltCodeInSecond = -1, .ExitCode = 3,
                 .Order = "21", .CodesSeen = "33"},
        // A Halt inside an exit routine ends that routine; the rest of the chain still runs.
        ExitCase{.Name = "HaltInsideExitRoutine", .Body = &BodyHalting, .HaltCodeInSecond = 7,
                 .ExitCode = 7, .Order = "21", .CodesSeen = "37"},
        ExitCase{.Name = "HaltInsideExitAfterNormalReturn", .Body = &BodyEndingNormally,
                 .HaltCodeInSecond = 9, .ExitCode = 9, .Order = "b21", .CodesSeen = "09"}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.Name); });

TEST(Machine, GivenMachineThatRanWhenRunAgainThenExitChainRunsAgain) {
  Log = {};
  pc::Machine machine;
  ASSERT_EQ(machine.Run(&BodyHalting), 3);

  Log = {};
  int code = machine.Run(&BodyEndingNormally);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(Log.Order, "b21");
}

TEST(Machine, GivenProgramWordsWhenParamsReadThenPathFirstThenWordsThenEmpty) {
  pc::Machine machine({.ProgramWords = {"vga", "/x"}});
  pc::MachineScope scope(machine);

  EXPECT_EQ(pc::ParamCount(), 2);
  EXPECT_EQ(pc::ParamStr(0), "C:\\CLAVIMAR.EXE");
  EXPECT_EQ(pc::ParamStr(1), "vga");
  EXPECT_EQ(pc::ParamStr(2), "/x");
  EXPECT_EQ(pc::ParamStr(3), "");
  EXPECT_EQ(pc::ParamStr(-1), "");
}

TEST(Machine, GivenScopesNestedWhenInnerEndsThenOuterMachineIsCurrentAgain) {
  pc::Machine outer, inner;
  pc::MachineScope outerScope(outer);
  {
    pc::MachineScope innerScope(inner);
    EXPECT_EQ(&pc::CurrentMachine(), &inner);
  }
  EXPECT_EQ(&pc::CurrentMachine(), &outer);
}

// A device answering on two ports and remembering what was written.
class LatchDevice : public pc::PortDevice {
 public:
  uint8_t In(uint16_t port) override { return static_cast<uint8_t>(Latch + (port & 1)); }
  void Out(uint16_t, uint8_t value) override { Latch = value; }
  uint8_t Latch = 0x40;
};

TEST(PortBus, GivenDeviceClaimingTwoPortsWhenReadAndWrittenThenOnlyThoseReachIt) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  LatchDevice device;
  machine.Ports.Claim(0x330, 0x331, device);

  pc::PortOut(0x332, 0x10);
  pc::PortOut(0x32F, 0x10);
  EXPECT_EQ(device.Latch, 0x40);
  pc::PortOut(0x331, 0x20);

  EXPECT_EQ(pc::PortIn(0x330), 0x20);
  EXPECT_EQ(pc::PortIn(0x331), 0x21);
  EXPECT_EQ(pc::PortIn(0x332), 0xFF);
  EXPECT_EQ(pc::PortIn(0x32F), 0xFF);
}

TEST(PortBus, GivenDeviceReleasedWhenItsPortsReadThenOpenBus) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  LatchDevice device;
  machine.Ports.Claim(0x330, 0x331, device);

  machine.Ports.Release(device);

  EXPECT_EQ(pc::PortIn(0x330), 0xFF);
}

}  // namespace
