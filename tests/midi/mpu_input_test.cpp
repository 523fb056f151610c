#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "midi/mpu_port_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using midi_test::BasePort;
using midi_test::Bytes;
using midi_test::Interface;
using midi_test::MpuMachine;
using midi_test::StartMask;
using pc_test::PrintTo;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

uint8_t LineBit(uint8_t irq) { return static_cast<uint8_t>(1u << irq); }
bool InterfaceHoldsNoByte() { return pc::PortIn(midi_test::StatusPort) & 0x80; }

std::vector<int> TakeAll() {
  std::vector<int> taken;
  for (int16_t value; (value = MpuTakeByte()) != -1;) taken.push_back(value);
  return taken;
}

// A handler that was on the vector before MpuOpen: it records the in-service register it
// finds, and ends its interrupt only when told to.
struct PreviousLog {
  bool SendsEoi = true;
  Bytes InServiceSeen{};
};
PreviousLog Previous;
void PreviousHandler() {
  Previous.InServiceSeen.push_back(MpuMachine::InService());
  if (Previous.SendsEoi) pc::PortOut(midi_test::PicCommand, 0x20);
}

class MpuStartUp : public testing::TestWithParam<uint8_t> {};

TEST_P(MpuStartUp, GivenInterfaceOnLineWhenFoundAndOpenedThenHandlerInstalledLineOpenAndBytesQueued) {
  uint8_t irq = GetParam();
  MpuMachine machine(Interface::Normal, irq);
  uint8_t vector = static_cast<uint8_t>(8 + irq);
  pc::FarPointer before = pc::GetVector(vector);
  ASSERT_EQ(MpuFindIrq(BasePort), irq);
  machine.Spy.Clear();

  EXPECT_EQ(MpuOpen(BasePort, irq), 1);

  EXPECT_EQ(MpuPort.IsOpen, 1);
  EXPECT_EQ(MpuPort.VectorNumber, vector);
  EXPECT_EQ(MpuPort.EnableMask, static_cast<uint8_t>(~LineBit(irq)));
  EXPECT_EQ(MpuPort.PreviousHandler, before);
  EXPECT_EQ(pc::GetVector(vector), pc::CodeAddress(&MpuInterruptHandler));
  EXPECT_EQ(MpuMachine::Mask(), StartMask & ~LineBit(irq));
  EXPECT_EQ(MpuPort.InputHandler, &DiscardReceivedByte);
  EXPECT_EQ(MidiInputQueue.Count, 0);
  EXPECT_EQ(machine.Spy.Writes, (Writes{{0x331, 0xFF}, {0x331, 0xAC}}));

  MpuQueueInput();
  machine.Arrive({0x90, 0x3C, 0x40});
  EXPECT_EQ(TakeAll(), (std::vector<int>{0x90, 0x3C, 0x40}));
  EXPECT_EQ(MpuMachine::InService(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, MpuStartUp, testing::Values(2, 3, 5, 7),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                           return "Line" + std::to_string(info.param);
                         });

struct FindCase {
  const char* Name;
  Interface Kind;
  uint8_t Irq;
  int OtherLine;  // a line the test raises once before the search; -1 for none
  uint8_t MaskBefore;
  uint16_t Result;
  int Attempts;
};

class MpuSearch : public testing::TestWithParam<FindCase> {};

TEST_P(MpuSearch, GivenRequestsDuringTheSearchThenLineOnlyWhenExactlyOneAndMaskGivenBack) {
  const FindCase& c = GetParam();
  MpuMachine machine(c.Kind, c.Irq);
  pc::PortOut(midi_test::PicMask, c.MaskBefore);
  if (c.OtherLine >= 0) machine.Pc.Pic.RaiseIrq(static_cast<uint8_t>(c.OtherLine));

  uint16_t result = MpuFindIrq(BasePort);

  EXPECT_EQ(result, c.Result);
  EXPECT_EQ(machine.Spy.Writes, Writes(c.Attempts, {0x331, 0xFF}));
  EXPECT_EQ(machine.Spy.DataReads, c.Attempts + 1);
  EXPECT_EQ(MpuMachine::Mask(), c.MaskBefore);
  EXPECT_TRUE(pc::SaveInterruptFlag());
  EXPECT_EQ(MpuMachine::InService(), 0);
  EXPECT_TRUE(InterfaceHoldsNoByte());
  EXPECT_EQ(MpuPort.DataPort, 0);  // the search sets no port field
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MpuSearch,
    testing::Values(
        FindCase{.Name = "Line2", .Kind = Interface::Normal, .Irq = 2, .OtherLine = -1, .MaskBefore = StartMask, .Result = 2, .Attempts = 1},
        FindCase{.Name = "Line3", .Kind = Interface::Normal, .Irq = 3, .OtherLine = -1, .MaskBefore = StartMask, .Result = 3, .Attempts = 1},
        FindCase{.Name = "Line5", .Kind = Interface::Normal, .Irq = 5, .OtherLine = -1, .MaskBefore = StartMask, .Result = 5, .Attempts = 1},
        FindCase{.Name = "Line7", .Kind = Interface::Normal, .Irq = 7, .OtherLine = -1, .MaskBefore = StartMask, .Result = 7, .Attempts = 1},
        // A masked line keeps its request through every attempt.
        FindCase{.Name = "Lines2And7Together", .Kind = Interface::Normal, .Irq = 2, .OtherLine = 7, .MaskBefore = StartMask, .Result = 0, .Attempts = 5},
        FindCase{.Name = "Lines7And3Together", .Kind = Interface::Normal, .Irq = 7, .OtherLine = 3, .MaskBefore = StartMask, .Result = 0, .Attempts = 5},
        // An open line's request is served after the first attempt; the second finds the interface.
        FindCase{.Name = "OtherLineOnlyAtFirst", .Kind = Interface::Normal, .Irq = 2, .OtherLine = 3, .MaskBefore = 0x00, .Result = 2, .Attempts = 2},
        FindCase{.Name = "OtherLineOutsideTheSearch", .Kind = Interface::Normal, .Irq = 5, .OtherLine = 4, .MaskBefore = 0xFF, .Result = 5, .Attempts = 1},
        FindCase{.Name = "NoInterface", .Kind = Interface::None, .Irq = 2, .OtherLine = -1, .MaskBefore = StartMask, .Result = 0, .Attempts = 5},
        FindCase{.Name = "LineNotConnected", .Kind = Interface::NoIrq, .Irq = 2, .OtherLine = -1, .MaskBefore = StartMask, .Result = 0, .Attempts = 5}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.Name); });

class MpuOpenFailure : public testing::TestWithParam<Interface> {};

TEST_P(MpuOpenFailure, GivenNoVersionByteThroughTheInterruptThenClosedWithVectorBackAndLineMasked) {
  MpuMachine machine(GetParam());
  pc::FarPointer before = pc::GetVector(10);
  ASSERT_EQ(MpuMachine::Mask() & LineBit(2), 0);

  EXPECT_EQ(MpuOpen(BasePort, 2), 0);

  EXPECT_EQ(MpuPort.IsOpen, 0);
  EXPECT_EQ(pc::GetVector(10), before);
  EXPECT_EQ(MpuMachine::Mask(), StartMask | LineBit(2));
  EXPECT_EQ(MpuPort.InputHandler, &DiscardReceivedByte);
  ASSERT_FALSE(machine.Spy.Writes.empty());
  EXPECT_EQ(machine.Spy.Writes.back(), (std::pair<uint16_t, uint8_t>{0x331, 0xFF}));
}

INSTANTIATE_TEST_SUITE_P(Interfaces, MpuOpenFailure, testing::Values(Interface::NoVersion, Interface::NoIrq),
                         [](const testing::TestParamInfo<Interface>& info) {
                           return std::string(info.param == Interface::NoVersion ? "NoVersion" : "NoIrq");
                         });

class MpuOpened : public testing::Test {
 protected:
  MpuOpened() {
    Previous = {};
    pc::SetVector(10, pc::CodeAddress(&PreviousHandler));
    Before = pc::GetVector(10);
    EXPECT_EQ(MpuOpen(BasePort, 2), 1);
    Machine.Spy.Clear();
    Previous = {};  // the reset during MpuOpen may have reached it
  }

  MpuMachine Machine;
  pc::FarPointer Before;
};

TEST_F(MpuOpened, GivenOpenWhenClosedThenLineMaskedResetSentVectorBackAndInputLeftAsItWas) {
  MpuQueueInput();
  QueueReceivedByte(0x90);

  MpuClose();

  EXPECT_EQ(MpuPort.IsOpen, 0);
  EXPECT_EQ(pc::GetVector(10), Before);
  EXPECT_EQ(MpuMachine::Mask(), StartMask | LineBit(2));
  EXPECT_EQ(Machine.Spy.Writes, (Writes{{0x331, 0xFF}}));
  EXPECT_EQ(MpuPort.InputHandler, &QueueReceivedByte);
  EXPECT_EQ(MidiInputQueue.Count, 1);
}

TEST_F(MpuOpened, GivenClosedWhenClosedAgainThenNoPortNoVectorNoMaskTouched) {
  MpuClose();
  Machine.Spy.Clear();
  pc::PortOut(midi_test::PicMask, 0x5A);

  MpuClose();

  EXPECT_EQ(Machine.Spy.Accesses(), 0);
  EXPECT_EQ(pc::GetVector(10), Before);
  EXPECT_EQ(MpuMachine::Mask(), 0x5A);
  EXPECT_EQ(MpuPort.IsOpen, 0);
}

TEST_F(MpuOpened, GivenOpenWhenOpenedAgainThenOneAndDiscardSelectedWithNothingSent) {
  MpuQueueInput();

  EXPECT_EQ(MpuOpen(BasePort, 2), 1);

  EXPECT_EQ(MpuPort.InputHandler, &DiscardReceivedByte);
  EXPECT_EQ(Machine.Spy.Accesses(), 0);
  EXPECT_EQ(pc::GetVector(10), pc::CodeAddress(&MpuInterruptHandler));
  EXPECT_EQ(MpuPort.PreviousHandler, Before);
}

TEST_F(MpuOpened, GivenInterruptWithNoByteWaitingThenPreviousHandlerTakesItAndThisOneSendsNoEoi) {
  MpuQueueInput();
  Previous = {.SendsEoi = false};

  Machine.Pc.Pic.RaiseIrq(2);
  Machine.Pc.Pic.LowerIrq(2);
  pc::PortIn(midi_test::QuietPort);

  EXPECT_EQ(Previous.InServiceSeen, Bytes{LineBit(2)});
  EXPECT_EQ(MpuMachine::InService(), LineBit(2));
  EXPECT_EQ(MidiInputQueue.Count, 0);
}

struct SelectionCase {
  const char* Name;
  void (*Select)();
  std::vector<int> Taken;
};

class MpuInputSelection : public MpuOpened, public testing::WithParamInterface<SelectionCase> {};

TEST_P(MpuInputSelection, GivenSelectionWhenBytesArriveThenReadFromTheInterfaceAndQueuedOrLost) {
  GetParam().Select();

  Machine.Arrive({0x90, 0x3C});

  EXPECT_EQ(TakeAll(), GetParam().Taken);
  EXPECT_TRUE(InterfaceHoldsNoByte());
  EXPECT_EQ(MpuMachine::InService(), 0);
  EXPECT_TRUE(Previous.InServiceSeen.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Selections, MpuInputSelection,
    testing::Values(SelectionCase{.Name = "Discard", .Select = &MpuDiscardInput, .Taken = {}},
                    SelectionCase{.Name = "Queue", .Select = &MpuQueueInput, .Taken = {0x90, 0x3C}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.Name); });

TEST_F(MpuOpened, GivenByteArrivingAndTakenInAlternationThenQueueWrapsAndOrderHolds) {
  MpuQueueInput();
  int start = MidiInputQueue.ReadPos;  // past the version byte that MpuOpen took

  for (int i = 0; i < 1500; ++i) {
    auto value = static_cast<uint8_t>(i * 37 + 5);  // every byte value, 0xFF and 0xFE among them
    Machine.Arrive({value});
    ASSERT_EQ(MpuTakeByte(), value) << "byte " << i;
  }

  EXPECT_EQ(MidiInputQueue.ReadPos, (start + 1500) % 1024);
  EXPECT_EQ(MidiInputQueue.WritePos, (start + 1500) % 1024);
  EXPECT_EQ(MidiInputQueue.Count, 0);
}

TEST_F(MpuOpened, GivenByteFfReceivedThenTakenAs255AndThenTheEmptyQueueGivesMinusOne) {
  MpuQueueInput();
  Machine.Arrive({0xFF});

  EXPECT_EQ(MpuTakeByte(), 255);
  EXPECT_EQ(MpuTakeByte(), -1);
}

TEST(MpuQueue, GivenEmptyQueueWhenTakenThenMinusOneAndNothingChangesNotEvenTheFlag) {
  MpuMachine machine;
  for (uint8_t value : {1, 2, 3}) QueueReceivedByte(value);
  TakeAll();
  pc::DisableInterrupts();

  EXPECT_EQ(MpuTakeByte(), -1);

  EXPECT_FALSE(pc::SaveInterruptFlag());
  EXPECT_EQ(MidiInputQueue.ReadPos, 3);
  EXPECT_EQ(MidiInputQueue.WritePos, 3);
  EXPECT_EQ(MidiInputQueue.Count, 0);
}

TEST(MpuQueue, GivenFullQueueWhenAnotherByteArrivesThenTheNewByteIsDroppedAndOrderKept) {
  MpuMachine machine;
  pc::DisableInterrupts();  // as in the queue's callers
  for (int i = 0; i <= MidiQueueSize; ++i) QueueReceivedByte(static_cast<uint8_t>(i % 251));
  pc::EnableInterrupts();

  ASSERT_EQ(MidiInputQueue.Count, MidiQueueSize);
  std::vector<int> taken = TakeAll();

  ASSERT_EQ(taken.size(), static_cast<size_t>(MidiQueueSize));
  for (int i = 0; i < MidiQueueSize; ++i) ASSERT_EQ(taken[i], i % 251) << i;
}

TEST(MpuQueue, GivenBytesQueuedWhenFlushedThenEmptyAtPositionZero) {
  MpuMachine machine;
  for (uint8_t value : {1, 2, 3}) QueueReceivedByte(value);
  MpuTakeByte();

  MpuFlushInput();

  EXPECT_EQ(MidiInputQueue.ReadPos, 0);
  EXPECT_EQ(MidiInputQueue.WritePos, 0);
  EXPECT_EQ(MidiInputQueue.Count, 0);
  EXPECT_EQ(MpuTakeByte(), -1);
}

}  // namespace
