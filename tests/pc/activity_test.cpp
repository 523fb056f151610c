// Which keyboard polls are idle: only those after which the program did nothing a PC could see.
#include <gtest/gtest.h>

#include <string>

#include "pc/bgi/driver_image.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::Call;
using pc_test::PrintTo;

constexpr uint16_t MpuData = 0x330, MpuStatus = 0x331;
constexpr uint8_t MpuUartMode = 0x3F;
constexpr uint8_t PicMask = 0x21;
constexpr uint8_t MpuLineOpen = 0xFB;  // line 2 unmasked

// Writes 'i' for each idle keyboard poll and 'b' for each busy one, and what the host was told
// of clock reads at its idle polls.
class PollLog : public pc::MachineHost {
 public:
  void IdlePoll() override {
    Polls += 'i';
    ClockReads += pc::CurrentMachine().Seen.ClockReadSinceIdlePoll() ? 'c' : '-';
  }
  void BusyPoll() override { Polls += 'b'; }
  std::string Polls, ClockReads;
};

void Peek() { Call(0x16, 0x0100); }

void EnterUartMode() {
  pc::PortOut(MpuStatus, MpuUartMode);
  pc::PortIn(MpuData);  // the acknowledge
}

void StartGraphics() {
  pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
  int16_t driver = 9, mode = 2;
  pc::InitGraph(driver, mode, "");
}

struct ActivityCase {
  const char* Name;
  void (*Setup)(pc::Machine&);
  void (*Action)(pc::Machine&);
  bool Seen;  // a PC could see it: the next poll is busy
};

class ProgramActivity : public testing::TestWithParam<ActivityCase> {};

TEST_P(ProgramActivity, GivenSettledProgramWhenItActsThenNextPollBusyOnlyForWhatAPcCouldSee) {
  pc_test::TempFolder drive;
  PollLog log;
  pc::Machine machine({.DriveFolder = drive.Path, .Host = &log, .MpuPresent = true});
  pc::MachineScope scope(machine);
  if (GetParam().Setup) GetParam().Setup(machine);
  Peek();
  Peek();
  log.Polls.clear();

  GetParam().Action(machine);
  Peek();
  Peek();

  EXPECT_EQ(log.Polls, GetParam().Seen ? "bi" : "ii");
}

INSTANTIATE_TEST_SUITE_P(
    Machine, ProgramActivity,
    testing::Values(
        ActivityCase{"PortWritten", nullptr, [](pc::Machine&) { pc::PortOut(0x80, 1); }, true},
        ActivityCase{"StatusRead", nullptr, [](pc::Machine&) { pc::PortIn(MpuStatus); }, false},
        ActivityCase{"DataByteTaken", [](pc::Machine&) { EnterUartMode(); },
                     [](pc::Machine& machine) {
                       machine.Mpu->Receive(0x90);
                       pc::PortIn(MpuData);
                     },
                     true},
        ActivityCase{"EmptyFifoRead", [](pc::Machine&) { EnterUartMode(); },
                     [](pc::Machine&) { pc::PortIn(MpuData); }, false},
        ActivityCase{"InterruptTaken",
                     [](pc::Machine&) {
                       EnterUartMode();
                       pc::PortOut(PicMask, MpuLineOpen);
                     },
                     [](pc::Machine& machine) { machine.Mpu->Receive(0xF8); }, true},
        ActivityCase{"FlagCleared", nullptr,
                     [](pc::Machine&) {
                       pc::DisableInterrupts();
                       pc::EnableInterrupts();
                     },
                     true},
        ActivityCase{"FlagSetAgain", nullptr, [](pc::Machine&) { pc::RestoreInterruptFlag(pc::SaveInterruptFlag()); },
                     false},
        ActivityCase{"MouseMoved", nullptr,
                     [](pc::Machine& machine) {
                       machine.OwnMouse.Move(3);
                       Call(0x33, 11);
                     },
                     true},
        ActivityCase{"MouseStill", nullptr, [](pc::Machine&) { Call(0x33, 11); }, false},
        ActivityCase{"ButtonPressed", nullptr,
                     [](pc::Machine& machine) {
                       machine.OwnMouse.SetButtons(pc::LeftButton);
                       Call(0x33, 3);
                     },
                     true},
        ActivityCase{"ButtonsAsBefore",
                     [](pc::Machine& machine) {
                       machine.OwnMouse.SetButtons(pc::LeftButton);
                       Call(0x33, 3);
                     },
                     [](pc::Machine&) { Call(0x33, 3); }, false},
        ActivityCase{"TextWritten", nullptr, [](pc::Machine&) { pc::TextMemory(pc::ColorTextSegment)[0] = 'X'; },
                     true},
        ActivityCase{"TextRewrittenAsItWas", nullptr,
                     [](pc::Machine&) {
                       uint8_t* cells = pc::TextMemory(pc::ColorTextSegment);
                       cells[0] = cells[0];
                     },
                     false},
        ActivityCase{"CursorMoved", nullptr, [](pc::Machine&) { Call(0x10, 0x0200, {.DX = 0x0105}); }, true},
        ActivityCase{"CursorAskedFor", nullptr, [](pc::Machine&) { Call(0x10, 0x0300); }, false},
        ActivityCase{"LineDrawn", [](pc::Machine&) { StartGraphics(); }, [](pc::Machine&) { pc::Line(0, 0, 9, 9); },
                     true},
        ActivityCase{"ColourChosen", [](pc::Machine&) { StartGraphics(); }, [](pc::Machine&) { pc::SetColor(3); },
                     false},
        ActivityCase{"FileLookedFor", nullptr,
                     [](pc::Machine&) {
                       static const char name[] = "MISSING.TXT";
                       pc::Registers regs;
                       pc_test::PointDsDx(regs, name);
                       Call(0x21, 0x3D00, regs);
                     },
                     true},
        ActivityCase{"KeyTaken", nullptr,
                     [](pc::Machine& machine) {
                       machine.Keyboard.Push({'a', 30});
                       Call(0x16, 0x0000);
                     },
                     true},
        ActivityCase{"ClockRead", nullptr, [](pc::Machine&) { Call(0x21, 0x2C00); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ProgramActivity, GivenClockReadWhenNextIdlePollThenHostToldOnceOnly) {
  PollLog log;
  pc::Machine machine({.Host = &log});
  pc::MachineScope scope(machine);
  Peek();
  Call(0x1A, 0x0200);
  Peek();
  Peek();

  EXPECT_EQ(log.Polls, "iii");
  EXPECT_EQ(log.ClockReads, "-c-");
}

TEST(ProgramActivity, GivenProgramThatNeverSettlesWhenPollingThenEveryLimitthPollCountsAsIdle) {
  PollLog log;
  pc::Machine machine({.Host = &log});
  pc::MachineScope scope(machine);
  for (int poll = 0; poll < 2 * (pc::Activity::BusyPollLimit + 1); ++poll) {
    pc::PortOut(0x80, 1);
    Peek();
  }

  std::string once = std::string(pc::Activity::BusyPollLimit, 'b') + "i";
  EXPECT_EQ(log.Polls, once + once);
}

}  // namespace
