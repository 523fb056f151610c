#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "midi/mpu_port_test_support.h"
#include "pc/pc_test_support.h"

namespace {

using midi_test::Bytes;
using midi_test::Interface;
using midi_test::MpuMachine;
using pc_test::PrintTo;

using Write = std::pair<uint16_t, uint8_t>;
using Writes = std::vector<Write>;

struct NoInterfaceCase {
  const char* Name;
  std::function<uint16_t()> Operation;
  int StatusReads, DataReads;
};

class MpuWithoutInterface : public testing::TestWithParam<NoInterfaceCase> {};

TEST_P(MpuWithoutInterface, GivenStatusReadingAllOnesThenGivesUpAfterTheBoundWritingNothing) {
  MpuMachine machine(Interface::None);
  MpuMachine::UsePorts();

  uint16_t result = GetParam().Operation();

  EXPECT_EQ(result, 0);
  EXPECT_EQ(machine.Spy.StatusReads, GetParam().StatusReads);
  EXPECT_EQ(machine.Spy.DataReads, GetParam().DataReads);
  EXPECT_EQ(machine.Spy.Writes, Writes{});
}

INSTANTIATE_TEST_SUITE_P(
    Operations, MpuWithoutInterface,
    testing::Values(
        NoInterfaceCase{.Name = "SendData", .Operation = [] { return MpuSendData(0x90); }, .StatusReads = 65535, .DataReads = 0},
        NoInterfaceCase{.Name = "SendCommand", .Operation = [] { return MpuSendCommand(0x3F); }, .StatusReads = 65535, .DataReads = 0},
        NoInterfaceCase{.Name = "Reset", .Operation = [] { return MpuReset(); }, .StatusReads = 65535, .DataReads = 1}),
    [](const testing::TestParamInfo<NoInterfaceCase>& info) { return std::string(info.param.Name); });

TEST(MpuProtocol, GivenPortsNeverSetThenSendOperationsReportZeroAndTouchNoPortNorTheFlag) {
  MpuMachine machine;
  for (bool flag : {true, false}) {
    pc::RestoreInterruptFlag(flag);

    EXPECT_EQ(MpuSendData(0x90), 0);
    EXPECT_EQ(MpuSendCommand(0x3F), 0);
    EXPECT_EQ(MpuReset(), 0);

    EXPECT_EQ(pc::SaveInterruptFlag(), flag);
  }
  EXPECT_EQ(machine.Spy.Accesses(), 0);
}

TEST(MpuProtocol, GivenUartModeWhenDataSentThenOneStatusReadAndTheByteReachesTheInstrument) {
  MpuMachine machine;
  MpuMachine::UsePorts();
  ASSERT_EQ(MpuSendCommand(MpuCommandUartMode), 1);
  machine.Spy.Clear();

  EXPECT_EQ(MpuSendData(0x90), 1);

  EXPECT_EQ(machine.Spy.StatusReads, 1);
  EXPECT_EQ(machine.Spy.Writes, (Writes{{0x330, 0x90}}));
  EXPECT_EQ(machine.Instrument.Take(), Bytes{0x90});
}

TEST(MpuProtocol, GivenCommandNeverAcknowledgedThenFullPollsResultZeroAndBytesMeanwhileHandedOn) {
  MpuMachine machine(Interface::NoVersion);
  MpuMachine::UsePorts();
  MpuPort.InputHandler = &midi_test::RecordHandedByte;
  machine.Arrive({0x90, 0x3C});

  EXPECT_EQ(MpuSendCommand(MpuCommandVersion), 0);

  EXPECT_EQ(machine.Spy.Writes, (Writes{{0x331, 0xAC}}));
  EXPECT_EQ(machine.Spy.StatusReads, 1 + 65535);  // the ready check, then every poll
  EXPECT_EQ(midi_test::Handed.Values, (Bytes{0x90, 0x3C}));
}

TEST(MpuProtocol, GivenBytesBeforeTheAcknowledgeThenHandlerGetsThemInOrderWithInterruptsOffButNeverTheAck) {
  MpuMachine machine;
  MpuMachine::UsePorts();
  MpuPort.InputHandler = &midi_test::RecordHandedByte;
  machine.Arrive({0x90, 0x3C, 0x40});

  EXPECT_EQ(MpuSendCommand(MpuCommandUartMode), 1);

  EXPECT_EQ(midi_test::Handed.Values, (Bytes{0x90, 0x3C, 0x40}));
  EXPECT_EQ(midi_test::Handed.FlagInside, "000");
  EXPECT_NE(pc::PortIn(midi_test::StatusPort) & 0x80, 0);  // nothing left behind
}

TEST(MpuProtocol, GivenKeyboardSendingFeDuringTheWaitThenItEndsTheWaitAsTheAcknowledge) {
  MpuMachine machine(Interface::NoVersion);
  MpuMachine::UsePorts();
  MpuPort.InputHandler = &midi_test::RecordHandedByte;
  machine.Arrive({0x90, 0xFE, 0x3C});

  EXPECT_EQ(MpuSendCommand(MpuCommandVersion), 1);

  EXPECT_EQ(midi_test::Handed.Values, Bytes{0x90});
  EXPECT_EQ(pc::PortIn(midi_test::BasePort), 0x3C);
}

struct SelectionCase {
  const char* Name;
  void (*Select)();
  std::vector<int> Taken;
};

class MpuAcknowledgeWait : public testing::TestWithParam<SelectionCase> {};

TEST_P(MpuAcknowledgeWait, GivenInputSelectionWhenBytesPrecedeTheAcknowledgeThenQueuedOrLost) {
  MpuMachine machine;
  MpuMachine::UsePorts();
  GetParam().Select();
  machine.Arrive({0x90, 0x3C});

  MpuSendCommand(MpuCommandUartMode);

  std::vector<int> taken;
  for (int16_t value; (value = MpuTakeByte()) != -1;) taken.push_back(value);
  EXPECT_EQ(taken, GetParam().Taken);
  EXPECT_NE(pc::PortIn(midi_test::StatusPort) & 0x80, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, MpuAcknowledgeWait,
    testing::Values(SelectionCase{.Name = "Discard", .Select = &MpuDiscardInput, .Taken = {}},
                    SelectionCase{.Name = "Queue", .Select = &MpuQueueInput, .Taken = {0x90, 0x3C}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.Name); });

struct FlagCase {
  const char* Name;
  Interface Kind;
  bool PortsSet;
  uint8_t Command;
  uint16_t Result;
};

class MpuCommandFlag : public testing::TestWithParam<FlagCase> {};

TEST_P(MpuCommandFlag, GivenEitherFlagStateWhenCommandSentThenSameStateAfterOnThisPath) {
  const FlagCase& c = GetParam();
  for (bool flag : {true, false}) {
    MpuMachine machine(c.Kind);
    if (c.PortsSet) MpuMachine::UsePorts();
    pc::RestoreInterruptFlag(flag);

    EXPECT_EQ(MpuSendCommand(c.Command), c.Result) << "flag " << flag;

    EXPECT_EQ(pc::SaveInterruptFlag(), flag);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MpuCommandFlag,
    testing::Values(
        FlagCase{.Name = "PortsNotSet", .Kind = Interface::Normal, .PortsSet = false, .Command = 0x3F, .Result = 0},
        FlagCase{.Name = "NeverReady", .Kind = Interface::None, .PortsSet = true, .Command = 0x3F, .Result = 0},
        FlagCase{.Name = "Acknowledged", .Kind = Interface::Normal, .PortsSet = true, .Command = 0x3F, .Result = 1},
        FlagCase{.Name = "NeverAcknowledged", .Kind = Interface::NoVersion, .PortsSet = true, .Command = 0xAC, .Result = 0}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.Name); });

TEST(MpuProtocol, GivenInterfaceWhenResetThenAcknowledgedAndTheDataPortReadOnceMore) {
  MpuMachine machine;
  MpuMachine::UsePorts();

  EXPECT_EQ(MpuReset(), 1);

  EXPECT_EQ(machine.Spy.Writes, (Writes{{0x331, 0xFF}}));
  EXPECT_EQ(machine.Spy.DataReads, 2);  // the acknowledge, then the extra read
}

}  // namespace
