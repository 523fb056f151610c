#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using pc_test::Call;

// An 8259 stand-in: requests wait in the order raised and are handed over one at a time.
class FakeController : public pc::InterruptController {
 public:
  explicit FakeController(pc::Cpu& cpu) : Processor(cpu) {}
  void Raise(uint8_t vector) {
    Pending.push_back(vector);
    Processor.Attention();
  }
  bool Acknowledge(uint8_t& vector) override {
    if (Pending.empty()) return false;
    vector = Pending.front();
    Pending.pop_front();
    return true;
  }

 private:
  pc::Cpu& Processor;
  std::deque<uint8_t> Pending;
};

// What the handlers saw; handlers are plain routines, as vectors hold.
struct HandlerLog {
  std::string Order;
  std::string FlagInside;  // '1' or '0' per handler run: the interrupt flag on entry
  FakeController* Controller = nullptr;
  int RaiseAgain = 0;
  pc::FarPointer Chained;
};
HandlerLog Log;

void Record(char name) {
  Log.Order += name;
  Log.FlagInside += pc::SaveInterruptFlag() ? '1' : '0';
}
void HandlerA() { Record('A'); }
void HandlerB() { Record('B'); }
void HandlerRaisingAgain() {
  Record('R');
  if (Log.RaiseAgain-- > 0) Log.Controller->Raise(0x0C);
}
// Raises another request and calls into the PC before it returns.
void HandlerDoingPortIo() {
  Record('a');
  Log.Controller->Raise(0x0B);
  pc::PortIn(0x21);
  Log.Order += 'z';
}
void HandlerChaining() {
  Record('C');
  pc::CallFar(Log.Chained);
}

constexpr uint8_t VectorA = 0x0A, VectorB = 0x0B, VectorRaising = 0x0C, VectorDoingIo = 0x0D;

class InterruptDelivery : public testing::Test {
 protected:
  InterruptDelivery() : Scope(Pc), Controller(Pc.Processor) {
    Log = {};
    Log.Controller = &Controller;
    Pc.Processor.ConnectController(&Controller);
    pc::SetVector(VectorA, pc::CodeAddress(&HandlerA));
    pc::SetVector(VectorB, pc::CodeAddress(&HandlerB));
    pc::SetVector(VectorRaising, pc::CodeAddress(&HandlerRaisingAgain));
    pc::SetVector(VectorDoingIo, pc::CodeAddress(&HandlerDoingPortIo));
  }

  pc::Machine Pc;
  pc::MachineScope Scope;
  FakeController Controller;
};

struct PointCase {
  const char* Name;
  void (*Point)();
};

class InterruptDeliveryPoint : public InterruptDelivery,
                               public testing::WithParamInterface<PointCase> {};

TEST_P(InterruptDeliveryPoint, GivenRequestWithFlagSetWhenProgramCallsIntoPcThenDeliveredOnce) {
  Controller.Raise(VectorA);
  EXPECT_EQ(Log.Order, "");  // between two calls into the PC the program runs on

  GetParam().Point();

  EXPECT_EQ(Log.Order, "A");
  GetParam().Point();
  EXPECT_EQ(Log.Order, "A");
}

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptDeliveryPoint,
    testing::Values(
        PointCase{.Name = "PortIn", .Point = [] { pc::PortIn(0x60); }},
        PointCase{.Name = "PortOut", .Point = [] { pc::PortOut(0x80, 0); }},
        PointCase{.Name = "KeyboardPeek", .Point = [] { Call(0x16, 0x0100); }},
        PointCase{.Name = "Pause", .Point = [] { Call(0x15, 0x8600, {.CX = 0, .DX = 1000}); }},
        PointCase{.Name = "GetVector", .Point = [] { pc::GetVector(0x1C); }},
        PointCase{.Name = "EnableWhileEnabled", .Point = [] { pc::EnableInterrupts(); }}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.Name); });

class InterruptEnablePoint : public InterruptDelivery,
                             public testing::WithParamInterface<PointCase> {};

TEST_P(InterruptEnablePoint, GivenRequestWhileDisabledWhenFlagSetAgainThenDeliveredAtOnce) {
  pc::DisableInterrupts();
  Controller.Raise(VectorA);
  pc::PortIn(0x60);
  pc::PortOut(0x80, 0);
  Call(0x16, 0x0100);
  pc::RestoreInterruptFlag(false);
  EXPECT_EQ(Log.Order, "");
  EXPECT_FALSE(pc::SaveInterruptFlag());

  GetParam().Point();

  EXPECT_EQ(Log.Order, "A");
  EXPECT_TRUE(pc::SaveInterruptFlag());
}

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptEnablePoint,
    testing::Values(PointCase{.Name = "EnableInterrupts", .Point = [] { pc::EnableInterrupts(); }},
                    PointCase{.Name = "RestoreInterruptFlag", .Point = [] { pc::RestoreInterruptFlag(true); }}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.Name); });

TEST_F(InterruptDelivery, GivenSavedFlagWhenSectionRunsDisabledThenRequestWaitsForRestore) {
  bool saved = pc::SaveInterruptFlag();
  pc::DisableInterrupts();
  Controller.Raise(VectorA);
  pc::PortIn(0x60);
  EXPECT_EQ(Log.Order, "");

  pc::RestoreInterruptFlag(saved);

  EXPECT_EQ(Log.Order, "A");
}

TEST_F(InterruptDelivery, GivenHandlerRunningThenFlagClearedInsideAndSetAgainAfter) {
  Controller.Raise(VectorA);

  pc::PortIn(0x60);

  EXPECT_EQ(Log.FlagInside, "0");
  EXPECT_TRUE(pc::SaveInterruptFlag());
}

TEST_F(InterruptDelivery, GivenSeveralRequestsPendingWhenOnePointPassedThenAllDeliveredInOrder) {
  Controller.Raise(VectorA);
  Controller.Raise(VectorB);
  Controller.Raise(VectorA);

  pc::PortIn(0x60);

  EXPECT_EQ(Log.Order, "ABA");
  EXPECT_EQ(Pc.Processor.DeliveredCount(), 3);
}

TEST_F(InterruptDelivery, GivenHandlerRaisingNewRequestsWhenItReturnsThenThoseDeliveredToo) {
  Log.RaiseAgain = 2;
  Controller.Raise(VectorRaising);

  pc::PortIn(0x60);

  EXPECT_EQ(Log.Order, "RRR");
}

TEST_F(InterruptDelivery, GivenHandlerCallingIntoPcWhenRequestArrivesMeanwhileThenDeliveredAfterReturn) {
  Controller.Raise(VectorDoingIo);

  pc::PortIn(0x60);

  EXPECT_EQ(Log.Order, "azB");
  EXPECT_EQ(Log.FlagInside, "00");
}

TEST_F(InterruptDelivery, GivenInterruptsDisabledWhenManyCallsMadeThenNothingDelivered) {
  pc::DisableInterrupts();
  Controller.Raise(VectorA);
  Controller.Raise(VectorB);

  for (int i = 0; i < 100; ++i) {
    pc::PortIn(0x60);
    Call(0x21, 0x2C00);
  }

  EXPECT_EQ(Log.Order, "");
  EXPECT_EQ(Pc.Processor.DeliveredCount(), 0);
}

TEST(CpuVectors, GivenHandlerSetThroughDosWhenReadBackThenSameAddress) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  pc::FarPointer handler = pc::CodeAddress(&HandlerA);
  ASSERT_EQ(pc::CodeAddress(&HandlerA), handler);
  ASSERT_NE(pc::CodeAddress(&HandlerB), handler);

  for (uint8_t vector : {0x00, 0x0A, 0x1C, 0xFF}) {
    Call(0x21, pc::Registers::Word(0x25, vector), {.DX = handler.Offset, .DS = handler.Segment});
    pc::Registers regs = Call(0x21, pc::Registers::Word(0x35, vector));
    EXPECT_EQ((pc::FarPointer{regs.ES, regs.BX}), handler) << int(vector);
  }
  EXPECT_NE(pc::GetVector(0x60), handler);
}

TEST(CpuVectors, GivenFreshMachineWhenUnclaimedVectorCalledThenReturnsAtOnce) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  pc::FarPointer unclaimed = pc::GetVector(0x60);
  pc::CallFar(unclaimed);

  EXPECT_NE(unclaimed, pc::FarPointer{});
}

TEST(CpuVectors, GivenHandlerChainedToPreviousWhenCalledFarThenBothRunNewestFirst) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  Log = {};
  pc::SetVector(0x1C, pc::CodeAddress(&HandlerA));
  Log.Chained = pc::GetVector(0x1C);
  pc::SetVector(0x1C, pc::CodeAddress(&HandlerChaining));

  pc::CallFar(pc::GetVector(0x1C));

  EXPECT_EQ(Log.Order, "CA");
}

}  // namespace
