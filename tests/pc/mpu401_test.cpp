#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t DataPort = 0x330, StatusPort = 0x331;
constexpr uint8_t CannotTake = 0x40, NoByte = 0x80;
constexpr uint16_t PicCommand = 0x20, PicMask = 0x21;
constexpr uint16_t QuietPort = 0x80;

Bytes ReadAll() {
  Bytes bytes;
  while (!(pc::PortIn(StatusPort) & NoByte)) bytes.push_back(pc::PortIn(DataPort));
  return bytes;
}

uint8_t Irr() {
  pc::PortOut(PicCommand, 0x0A);
  return pc::PortIn(PicCommand);
}

class Mpu : public testing::Test {
 protected:
  explicit Mpu(pc::MachineConfig config = {.MpuPresent = true}) : Pc(std::move(config)), Scope(Pc) {}

  void Receive(const Bytes& bytes) {
    for (uint8_t byte : bytes) Pc.Mpu->Receive(byte);
  }

  pc::Machine Pc;
  pc::MachineScope Scope;
};

TEST_F(Mpu, GivenBytesArrivingAndReadThenStatusBit7FollowsTheFifoAndBit6StaysClear) {
  EXPECT_EQ(pc::PortIn(StatusPort) & (CannotTake | NoByte), NoByte);

  Receive({0x90, 0x3C});
  EXPECT_EQ(pc::PortIn(StatusPort) & (CannotTake | NoByte), 0);
  EXPECT_EQ(pc::PortIn(DataPort), 0x90);
  EXPECT_EQ(pc::PortIn(StatusPort) & (CannotTake | NoByte), 0);
  EXPECT_EQ(pc::PortIn(DataPort), 0x3C);

  EXPECT_EQ(pc::PortIn(StatusPort) & (CannotTake | NoByte), NoByte);
}

struct CommandCase {
  const char* Name;
  bool AnswersVersion;
  bool StartInUart;
  uint8_t Command;
  Bytes Answer;
  bool DataPassesAfter;  // whether the interface is in UART mode afterwards
};

class MpuCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(MpuCommands, GivenModeWhenCommandWrittenThenAnswerInFifoAndModeAfter) {
  const CommandCase& c = GetParam();
  pc::Machine machine({.MpuPresent = true, .MpuAnswersVersion = c.AnswersVersion});
  pc::MachineScope scope(machine);
  if (c.StartInUart) {
    pc::PortOut(StatusPort, 0x3F);
    ASSERT_EQ(ReadAll(), Bytes{0xFE});
  }

  pc::PortOut(StatusPort, c.Command);

  EXPECT_EQ(ReadAll(), c.Answer);
  pc::PortOut(DataPort, 0x42);
  EXPECT_EQ(machine.OwnInstrument.Take(), c.DataPassesAfter ? Bytes{0x42} : Bytes{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MpuCommands,
    testing::Values(
        CommandCase{.Name = "ResetInIntelligentMode", .AnswersVersion = true, .StartInUart = false, .Command = 0xFF,
                    .Answer = {0xFE}, .DataPassesAfter = false},
        CommandCase{.Name = "ResetInUartModeLeavesIt", .AnswersVersion = true, .StartInUart = true, .Command = 0xFF,
                    .Answer = {0xFE}, .DataPassesAfter = false},
        CommandCase{.Name = "UartMode", .AnswersVersion = true, .StartInUart = false, .Command = 0x3F,
                    .Answer = {0xFE}, .DataPassesAfter = true},
        CommandCase{.Name = "VersionRequest", .AnswersVersion = true, .StartInUart = false, .Command = 0xAC,
                    .Answer = {0xFE, 0x15}, .DataPassesAfter = false},
        CommandCase{.Name = "OtherIntelligentCommand", .AnswersVersion = true, .StartInUart = false, .Command = 0x94,
                    .Answer = {0xFE}, .DataPassesAfter = false},
        CommandCase{.Name = "UartAgainInUartModeAcknowledged", .AnswersVersion = true, .StartInUart = true, .Command = 0x3F,
                    .Answer = {0xFE}, .DataPassesAfter = true},
        CommandCase{.Name = "VersionInUartModeIgnored", .AnswersVersion = true, .StartInUart = true, .Command = 0xAC,
                    .Answer = {}, .DataPassesAfter = true},
        CommandCase{.Name = "VersionNeverAnswered", .AnswersVersion = false, .StartInUart = false, .Command = 0xAC,
                    .Answer = {}, .DataPassesAfter = false},
        CommandCase{.Name = "ResetStillAnsweredWithoutVersion", .AnswersVersion = false, .StartInUart = true, .Command = 0xFF,
                    .Answer = {0xFE}, .DataPassesAfter = false}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.Name); });

TEST_F(Mpu, GivenBytesWaitingWhenResetThenOnlyTheAcknowledgeIsLeft) {
  Receive({0x90, 0x3C, 0x40});

  pc::PortOut(StatusPort, 0xFF);

  EXPECT_EQ(ReadAll(), Bytes{0xFE});
}

TEST_F(Mpu, GivenUartModeThenDataPassesBothWaysInOrder) {
  pc::PortOut(StatusPort, 0x3F);
  ReadAll();

  for (uint8_t byte : {0x90, 0x3C, 0x40}) pc::PortOut(DataPort, byte);
  Receive({0x80, 0x3C, 0x00});

  EXPECT_EQ(Pc.OwnInstrument.Take(), (Bytes{0x90, 0x3C, 0x40}));
  EXPECT_EQ(ReadAll(), (Bytes{0x80, 0x3C, 0x00}));
}

TEST_F(Mpu, GivenIntelligentModeWhenDataWrittenThenDroppedWhileIncomingStillReadable) {
  for (uint8_t byte : {0x90, 0x3C, 0x40}) pc::PortOut(DataPort, byte);
  Receive({0xF8});

  EXPECT_EQ(Pc.OwnInstrument.Take(), Bytes{});
  EXPECT_EQ(ReadAll(), Bytes{0xF8});
}

TEST_F(Mpu, GivenFifoFullWhenMoreBytesArriveThenTheyAreDropped) {
  for (size_t i = 0; i <= pc::Mpu401::FifoCapacity; ++i) Pc.Mpu->Receive(static_cast<uint8_t>(i));

  Bytes read = ReadAll();

  ASSERT_EQ(read.size(), pc::Mpu401::FifoCapacity);
  EXPECT_EQ(read.back(), static_cast<uint8_t>(pc::Mpu401::FifoCapacity - 1));
}

// Line 2 handlers for the request tests: one only counts, one takes a byte per interrupt.
struct RequestLog {
  int Interrupts = 0;
  Bytes Taken;
};
RequestLog Requests;
void CountInterrupt() {
  ++Requests.Interrupts;
  pc::PortOut(PicCommand, 0x20);
}
void TakeOneByte() {
  ++Requests.Interrupts;
  Requests.Taken.push_back(pc::PortIn(DataPort));
  pc::PortOut(PicCommand, 0x20);
}

class MpuRequests : public Mpu {
 protected:
  MpuRequests() { Requests = {}; }
};

TEST_F(MpuRequests, GivenBytesArrivingTogetherThenOneRequestAndAnotherAfterEachReadLeavingBytes) {
  pc::SetVector(10, pc::CodeAddress(&CountInterrupt));

  Receive({0x90, 0x3C, 0x40});
  pc::PortIn(QuietPort);
  EXPECT_EQ(Requests.Interrupts, 1);

  pc::PortIn(DataPort);
  pc::PortIn(QuietPort);
  EXPECT_EQ(Requests.Interrupts, 2);
  pc::PortIn(DataPort);
  pc::PortIn(QuietPort);
  EXPECT_EQ(Requests.Interrupts, 3);
  pc::PortIn(DataPort);  // the last byte: nothing more becomes readable
  pc::PortIn(QuietPort);
  EXPECT_EQ(Requests.Interrupts, 3);

  Receive({0xF8});
  pc::PortIn(QuietPort);
  EXPECT_EQ(Requests.Interrupts, 4);
}

TEST_F(MpuRequests, GivenHandlerTakingOneBytePerInterruptThenEveryByteReachesItInOrder) {
  pc::SetVector(10, pc::CodeAddress(&TakeOneByte));

  pc::PortOut(StatusPort, 0xAC);  // acknowledge and version byte
  Receive({0x90, 0x3C, 0x40});
  pc::PortIn(QuietPort);

  EXPECT_EQ(Requests.Taken, (Bytes{0xFE, 0x15, 0x90, 0x3C, 0x40}));
  EXPECT_EQ(Requests.Interrupts, 5);
}

struct LineCase {
  const char* Name;
  uint8_t Irq;
  bool Connected;
  uint8_t Requests;
};

class MpuLines : public testing::TestWithParam<LineCase> {};

TEST_P(MpuLines, GivenLineChoiceWhenByteArrivesThenThatLineAloneRequests) {
  pc::Machine machine({.MpuPresent = true, .MpuIrq = GetParam().Irq, .MpuIrqConnected = GetParam().Connected});
  pc::MachineScope scope(machine);
  pc::DisableInterrupts();

  machine.Mpu->Receive(0x90);

  EXPECT_EQ(Irr(), GetParam().Requests);
  EXPECT_EQ(pc::PortIn(StatusPort) & NoByte, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MpuLines,
                         testing::Values(LineCase{.Name = "Line2", .Irq = 2, .Connected = true, .Requests = 0x04},
                                         LineCase{.Name = "Line3", .Irq = 3, .Connected = true, .Requests = 0x08},
                                         LineCase{.Name = "Line5", .Irq = 5, .Connected = true, .Requests = 0x20},
                                         LineCase{.Name = "Line7", .Irq = 7, .Connected = true, .Requests = 0x80},
                                         LineCase{.Name = "NotConnected", .Irq = 2, .Connected = false, .Requests = 0x00}),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

TEST(MpuWiring, GivenObserverAndInstrumentThenEveryWrittenByteSeenAndDataReachesThatInstrument) {
  std::string log;
  pc::RecordingInstrument instrument;
  pc::Machine machine({.MpuPresent = true,
                       .Instrument = &instrument,
                       .MpuWrites = [&](pc::MpuRegister target, uint8_t byte) {
                         log += (target == pc::MpuRegister::Command ? "command " : "data ") + std::to_string(byte) + ";";
                       }});
  pc::MachineScope scope(machine);

  pc::PortOut(DataPort, 0x90);  // dropped in the intelligent mode, but written all the same
  pc::PortOut(StatusPort, 0x3F);
  pc::PortOut(DataPort, 0x91);
  pc::PortIn(StatusPort);
  pc::PortIn(DataPort);

  EXPECT_EQ(log, "data 144;command 63;data 145;");
  EXPECT_EQ(instrument.Bytes, Bytes{0x91});
  EXPECT_EQ(machine.OwnInstrument.Bytes, Bytes{});
}

TEST(MpuWiring, GivenNoInterfaceThenItsPortsReadAllOnesAndWritesReachNobody) {
  int writes = 0;
  pc::Machine machine({.MpuPresent = false, .MpuWrites = [&](pc::MpuRegister, uint8_t) { ++writes; }});
  pc::MachineScope scope(machine);

  pc::PortOut(StatusPort, 0xFF);
  pc::PortOut(DataPort, 0x90);

  EXPECT_EQ(pc::PortIn(StatusPort), 0xFF);
  EXPECT_EQ(pc::PortIn(DataPort), 0xFF);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(machine.Mpu, nullptr);
}

TEST_F(Mpu, GivenHostThreadDeliveringWhileProgramReadsThenNoByteLostOrReordered) {
  constexpr int Count = 4000;  // within the FIFO, so that a slow reader never loses a byte
  Bytes sent(Count);
  for (int i = 0; i < Count; ++i) sent[i] = static_cast<uint8_t>(i * 7);

  std::thread host([&] {
    for (uint8_t byte : sent) Pc.Mpu->Receive(byte);
  });
  Bytes read;
  while (read.size() < sent.size())
    if (!(pc::PortIn(StatusPort) & NoByte)) read.push_back(pc::PortIn(DataPort));
  host.join();

  EXPECT_EQ(read, sent);
  EXPECT_EQ(pc::PortIn(StatusPort) & NoByte, NoByte);
}

}  // namespace
