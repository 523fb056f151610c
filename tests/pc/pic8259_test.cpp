#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;

constexpr uint16_t CommandPort = 0x20, MaskPort = 0x21;
constexpr uint8_t ReadIrr = 0x0A, ReadIsr = 0x0B, Eoi = 0x20;
constexpr uint16_t QuietPort = 0x80;  // a port nobody claims: a call into the PC and nothing else
constexpr int NoVector = -1;

uint8_t ReadRegister(uint8_t ocw3) {
  pc::PortOut(CommandPort, ocw3);
  return pc::PortIn(CommandPort);
}
uint8_t Irr() { return ReadRegister(ReadIrr); }
uint8_t Isr() { return ReadRegister(ReadIsr); }

// A fresh machine with interrupts disabled: the test plays the processor and acknowledges.
class Pic : public testing::Test {
 protected:
  Pic() : Scope(Pc) {
    pc::DisableInterrupts();
    pc::PortOut(MaskPort, 0x00);
  }

  int Acknowledge() {
    uint8_t vector = 0;
    return Pc.Pic.Acknowledge(vector) ? vector : NoVector;
  }
  // Puts a line in service as the processor would: edge, acknowledge, line low again.
  void Serve(uint8_t line) {
    Pc.Pic.RaiseIrq(line);
    ASSERT_EQ(Acknowledge(), 8 + line);
    Pc.Pic.LowerIrq(line);
  }

  pc::Machine Pc;
  pc::MachineScope Scope;
};

TEST_F(Pic, GivenMaskWrittenWhenReadBackThenSameByteWhateverOcw3Chose) {
  for (uint8_t mask : {0x00, 0xFF, 0x53, 0xAC}) {
    pc::PortOut(MaskPort, mask);
    pc::PortOut(CommandPort, ReadIsr);
    EXPECT_EQ(pc::PortIn(MaskPort), mask);
  }
}

TEST_F(Pic, GivenRequestsOnMaskedAndOpenLinesWhenIrrReadAfterOcw3ThenBothShow) {
  pc::PortOut(MaskPort, 0xF0);
  Pc.Pic.RaiseIrq(1);
  Pc.Pic.RaiseIrq(6);

  EXPECT_EQ(Irr(), 0x42);
}

TEST_F(Pic, GivenOcw3ChoiceThenEveryReadOfPort20GivesThatRegisterUntilChangedAgain) {
  Serve(3);
  Pc.Pic.RaiseIrq(5);

  pc::PortOut(CommandPort, ReadIsr);
  EXPECT_EQ(pc::PortIn(CommandPort), 0x08);
  EXPECT_EQ(pc::PortIn(CommandPort), 0x08);
  pc::PortOut(CommandPort, ReadIrr);
  EXPECT_EQ(pc::PortIn(CommandPort), 0x20);
  EXPECT_EQ(pc::PortIn(CommandPort), 0x20);
}

struct PriorityCase {
  const char* Name;
  std::vector<uint8_t> InService;  // served in this order, each nesting over the one before
  std::vector<uint8_t> Requested;
  uint8_t Mask;
  int Vector;
};

class PicPriority : public Pic, public testing::WithParamInterface<PriorityCase> {};

TEST_P(PicPriority, GivenRequestsAndServicesWhenProcessorAcknowledgesThenMostUrgentAllowedLine) {
  const PriorityCase& c = GetParam();
  for (uint8_t line : c.InService) Serve(line);
  for (uint8_t line : c.Requested) Pc.Pic.RaiseIrq(line);
  pc::PortOut(MaskPort, c.Mask);
  uint8_t requestsBefore = Irr(), inServiceBefore = Isr();

  int vector = Acknowledge();

  EXPECT_EQ(vector, c.Vector);
  if (vector == NoVector) {
    EXPECT_EQ(Irr(), requestsBefore);
    EXPECT_EQ(Isr(), inServiceBefore);
  } else {
    uint8_t bit = static_cast<uint8_t>(1u << (vector - 8));
    EXPECT_EQ(Irr(), requestsBefore & ~bit);
    EXPECT_EQ(Isr(), inServiceBefore | bit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicPriority,
    testing::Values(
        PriorityCase{.Name = "LowestLineFirst", .InService = {}, .Requested = {5, 3, 7}, .Mask = 0x00, .Vector = 11},
        PriorityCase{.Name = "MaskedLineSkipped", .InService = {}, .Requested = {3, 6}, .Mask = 0x08, .Vector = 14},
        PriorityCase{.Name = "HigherNestsOverLower", .InService = {5}, .Requested = {2}, .Mask = 0x00, .Vector = 10},
        PriorityCase{.Name = "LowerWaitsForHigher", .InService = {3}, .Requested = {5}, .Mask = 0x00, .Vector = NoVector},
        PriorityCase{.Name = "SameLineWaitsForItsEnd", .InService = {3}, .Requested = {3}, .Mask = 0x00, .Vector = NoVector},
        PriorityCase{.Name = "MaskedServiceStillBlocks", .InService = {3}, .Requested = {5}, .Mask = 0x08, .Vector = NoVector},
        PriorityCase{.Name = "NestedServicesBlockBelowTheHighest", .InService = {6, 4}, .Requested = {5, 7}, .Mask = 0x00, .Vector = NoVector},
        PriorityCase{.Name = "NothingRequested", .InService = {}, .Requested = {}, .Mask = 0x00, .Vector = NoVector}),
    [](const testing::TestParamInfo<PriorityCase>& info) { return std::string(info.param.Name); });

TEST_F(Pic, GivenNestedServicesWhenNonSpecificEoisSentThenMostUrgentEndsFirst) {
  Serve(5);
  Serve(3);
  Pc.Pic.RaiseIrq(6);
  ASSERT_EQ(Isr(), 0x28);

  pc::PortOut(CommandPort, Eoi);
  EXPECT_EQ(Isr(), 0x20);
  EXPECT_EQ(Acknowledge(), NoVector);  // line 5 still blocks line 6

  pc::PortOut(CommandPort, Eoi);
  EXPECT_EQ(Isr(), 0x00);
  EXPECT_EQ(Acknowledge(), 14);

  pc::PortOut(CommandPort, Eoi);
  pc::PortOut(CommandPort, Eoi);  // nothing left in service: no effect
  EXPECT_EQ(Isr(), 0x00);
}

struct EdgeCase {
  const char* Name;
  const char* Pin;  // R raise, L lower, A the processor acknowledges (and the handler ends it)
  int Requests;
};

class PicEdges : public Pic, public testing::WithParamInterface<EdgeCase> {};

TEST_P(PicEdges, GivenPinChangesThenOneRequestPerRisingEdgeNotYetServed) {
  int served = 0;

  for (const char* step = GetParam().Pin; *step; ++step) {
    if (*step == 'R') Pc.Pic.RaiseIrq(4);
    if (*step == 'L') Pc.Pic.LowerIrq(4);
    if (*step == 'A' && Acknowledge() == 12) {
      ++served;
      pc::PortOut(CommandPort, Eoi);
    }
  }

  EXPECT_EQ(served, GetParam().Requests);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicEdges,
    testing::Values(EdgeCase{.Name = "HeldHighIsOneRequest", .Pin = "RRRAA", .Requests = 1},
                    EdgeCase{.Name = "LoweredBeforeServiceStillRequests", .Pin = "RLA", .Requests = 1},
                    EdgeCase{.Name = "TwoEdgesBeforeServiceMerge", .Pin = "RLRLAA", .Requests = 1},
                    EdgeCase{.Name = "StillHighAfterServiceNoNewRequest", .Pin = "RAA", .Requests = 1},
                    EdgeCase{.Name = "RaisedAgainWhileHighNoNewRequest", .Pin = "RARA", .Requests = 1},
                    EdgeCase{.Name = "EdgeAfterServiceRequestsAgain", .Pin = "RALRA", .Requests = 2},
                    EdgeCase{.Name = "LowAloneNoRequest", .Pin = "LLA", .Requests = 0}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.Name); });

// A handler for line 3 that leaves its service open, and one for line 5 that ends its own.
struct HandlerLog {
  std::string Order;
};
HandlerLog Log;
void LineThreeWithoutEoi() { Log.Order += '3'; }
void LineFiveWithEoi() {
  Log.Order += '5';
  pc::PortOut(CommandPort, Eoi);
}

class PicDelivery : public testing::Test {
 protected:
  PicDelivery() : Scope(Pc) {
    Log = {};
    pc::SetVector(11, pc::CodeAddress(&LineThreeWithoutEoi));
    pc::SetVector(13, pc::CodeAddress(&LineFiveWithEoi));
  }
  pc::Machine Pc;
  pc::MachineScope Scope;
};

TEST_F(PicDelivery, GivenMaskedRequestWhenMaskOpenedThenDeliveredAtTheNextCall) {
  pc::PortOut(MaskPort, 0xFF);
  Pc.Pic.RaiseIrq(5);
  pc::PortIn(QuietPort);
  ASSERT_EQ(Log.Order, "");

  pc::PortOut(MaskPort, 0x00);
  pc::PortIn(QuietPort);

  EXPECT_EQ(Log.Order, "5");
}

TEST_F(PicDelivery, GivenRequestBlockedByOpenServiceWhenProgramSendsEoiThenDeliveredAtTheNextCall) {
  pc::PortOut(MaskPort, 0x00);
  Pc.Pic.RaiseIrq(3);
  pc::PortIn(QuietPort);
  Pc.Pic.RaiseIrq(5);
  pc::PortIn(QuietPort);
  ASSERT_EQ(Log.Order, "3");

  pc::PortOut(CommandPort, Eoi);
  pc::PortIn(QuietPort);

  EXPECT_EQ(Log.Order, "35");
}

TEST_F(PicDelivery, GivenRequestRaisedOnAnotherThreadThenDeliveredOnceOnTheProgramsThread) {
  pc::PortOut(MaskPort, 0x00);

  std::thread host([&] {
    Pc.Pic.RaiseIrq(5);
    Pc.Pic.LowerIrq(5);
  });
  host.join();
  EXPECT_EQ(Log.Order, "");
  pc::PortIn(QuietPort);
  pc::PortIn(QuietPort);

  EXPECT_EQ(Log.Order, "5");
}

class DefaultHandlers : public testing::TestWithParam<uint8_t> {};

TEST_P(DefaultHandlers, GivenNoHandlerHookedWhenLineInterruptsThenItsServiceIsEnded) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  pc::PortOut(MaskPort, 0x00);

  machine.Pic.RaiseIrq(GetParam());
  pc::PortIn(QuietPort);

  EXPECT_EQ(machine.Processor.DeliveredCount(), 1);
  EXPECT_EQ(Isr(), 0x00);
  EXPECT_EQ(Irr(), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Lines, DefaultHandlers, testing::Range<uint8_t>(0, 8),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                           return "Line" + std::to_string(info.param);
                         });

}  // namespace
