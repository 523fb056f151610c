#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using pc_test::Call;

constexpr int64_t At(int hours, int minutes, int seconds, int micros = 0) {
  return ((hours * 60LL + minutes) * 60 + seconds) * 1'000'000 + micros;
}

struct RtcCase {
  const char* Name;
  int64_t Time;
  uint16_t CX, DX;  // CH hours, CL minutes, DH seconds, all in BCD
};

class RealTimeClock : public testing::TestWithParam<RtcCase> {};

TEST_P(RealTimeClock, GivenTimeOfDayWhenReadThenHoursMinutesSecondsInBcd) {
  pc::VirtualClock clock(GetParam().Time);
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  pc::Registers regs = Call(0x1A, 0x0200, {.Flags = pc::CarryFlag});

  EXPECT_EQ(regs.CX, GetParam().CX);
  EXPECT_EQ(regs.DX, GetParam().DX);
  EXPECT_FALSE(regs.Carry());
}

INSTANTIATE_TEST_SUITE_P(
    Times, RealTimeClock,
    testing::Values(RtcCase{.Name = "Noon", .Time = At(12, 0, 0), .CX = 0x1200, .DX = 0x0000},
                    RtcCase{.Name = "Morning", .Time = At(9, 5, 7, 990'000), .CX = 0x0905, .DX = 0x0700},
                    RtcCase{.Name = "LastSecond", .Time = At(23, 59, 59, 999'999), .CX = 0x2359, .DX = 0x5900},
                    RtcCase{.Name = "NextDay", .Time = At(24 + 1, 2, 3), .CX = 0x0102, .DX = 0x0300}),
    [](const testing::TestParamInfo<RtcCase>& info) { return std::string(info.param.Name); });

struct TickCase {
  const char* Name;
  int64_t Time;
  uint32_t Ticks;
};

class TimerTicks : public testing::TestWithParam<TickCase> {};

TEST_P(TimerTicks, GivenTimeOfDayWhenTicksReadThenCountSinceMidnight) {
  pc::VirtualClock clock(GetParam().Time);
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  pc::Registers regs = Call(0x1A, 0x0000);

  EXPECT_EQ((static_cast<uint32_t>(regs.CX) << 16) | regs.DX, GetParam().Ticks);
}

// The timer counts 0x1800B0 ticks a day and is back at 0 at midnight.
INSTANTIATE_TEST_SUITE_P(
    Times, TimerTicks,
    testing::Values(TickCase{.Name = "Midnight", .Time = At(0, 0, 0), .Ticks = 0},
                    TickCase{.Name = "Noon", .Time = At(12, 0, 0), .Ticks = 0x1800B0 / 2},
                    TickCase{.Name = "LastMoment", .Time = At(23, 59, 59, 999'999), .Ticks = 0x1800AF}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.Name); });

pc::Registers DosTime() { return Call(0x21, 0x2C00); }

TEST(DosTime, GivenTimeOfDayWhenReadThenHoursMinutesSecondsHundredths) {
  pc::VirtualClock clock(At(13, 45, 30, 670'000));
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  pc::Registers regs = DosTime();

  EXPECT_EQ(regs.CH(), 13);
  EXPECT_EQ(regs.CL(), 45);
  EXPECT_EQ(regs.DH(), 30);
  EXPECT_EQ(regs.DL(), 67);
}

TEST(DosTime, GivenVirtualClockWhenReadRepeatedlyThenEachReadMovesOneMillisecond) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  pc::Registers first = DosTime();
  for (int i = 0; i < 9; ++i) DosTime();
  pc::Registers eleventh = DosTime();
  for (int i = 0; i < 989; ++i) DosTime();
  pc::Registers afterThousand = DosTime();

  EXPECT_EQ(first.CX, 0x0C00);
  EXPECT_EQ(first.DX, 0x0000);
  EXPECT_EQ(eleventh.DX, 0x0001);
  EXPECT_EQ(afterThousand.DX, 0x0100);
  EXPECT_EQ(machine.Clock.Now(), At(12, 0, 1, 1000));
}

TEST(DosTime, GivenOtherClockReadsWhenRepeatedThenVirtualTimeStands) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  for (int i = 0; i < 100; ++i) {
    Call(0x1A, 0x0200);
    Call(0x1A, 0x0000);
  }

  EXPECT_EQ(machine.Clock.Now(), At(12, 0, 0));
}

TEST(DosTime, GivenLastMillisecondOfDayWhenReadTwiceThenSecondReadIsMidnight) {
  pc::VirtualClock clock(At(23, 59, 59, 999'000));
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  pc::Registers before = DosTime();
  pc::Registers after = DosTime();

  EXPECT_EQ(before.CX, pc::Registers::Word(23, 59));
  EXPECT_EQ(before.DX, pc::Registers::Word(59, 99));
  EXPECT_EQ(after.CX, 0x0000);
  EXPECT_EQ(after.DX, 0x0000);
}

pc::Registers DosDate() { return Call(0x21, 0x2A00); }

struct DateCase {
  const char* Name;
  pc::CivilDate Date;  // the year 0 leaves the clock's own first day
  uint16_t Year;
  uint8_t Month, Day, DayOfWeek;  // 0 is Sunday
};

class DosDateRead : public testing::TestWithParam<DateCase> {};

TEST_P(DosDateRead, GivenDateWhenReadThenYearInCxMonthDhDayDlWeekdayAl) {
  pc::VirtualClock clock(At(10, 0, 0));
  if (GetParam().Date.Year != 0) clock.SetDate(GetParam().Date);
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  pc::Registers regs = DosDate();

  EXPECT_EQ(regs.CX, GetParam().Year);
  EXPECT_EQ(regs.DH(), GetParam().Month);
  EXPECT_EQ(regs.DL(), GetParam().Day);
  EXPECT_EQ(regs.AL(), GetParam().DayOfWeek);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DosDateRead,
    testing::Values(DateCase{"NoDateGiven", {0, 1, 1}, 2000, 1, 1, 6},
                    DateCase{"ChristmasEve2026", {2026, 12, 24}, 2026, 12, 24, 4},
                    DateCase{"LeapDay", {2024, 2, 29}, 2024, 2, 29, 4},
                    DateCase{"FirstDosDay", {1980, 1, 1}, 1980, 1, 1, 2},
                    DateCase{"LastDosDay", {2099, 12, 31}, 2099, 12, 31, 4}),
    [](const testing::TestParamInfo<DateCase>& info) { return std::string(info.param.Name); });

TEST(DosDate, GivenLastMillisecondOfYearWhenTimeReadThenDateIsNewYearsDayAndDateReadsMoveNothing) {
  pc::VirtualClock clock(At(23, 59, 59, 999'000));
  clock.SetDate({2026, 12, 31});
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  pc::Registers before = DosDate();
  DosDate();
  pc::Registers stillBefore = DosDate();
  DosTime();
  pc::Registers after = DosDate();

  EXPECT_EQ(before.CX, 2026);
  EXPECT_EQ(stillBefore.DX, pc::Registers::Word(12, 31));
  EXPECT_EQ(after.CX, 2027);
  EXPECT_EQ(after.DX, pc::Registers::Word(1, 1));
  EXPECT_EQ(after.AL(), 5);  // a Friday
}

TEST(DosDate, GivenTimeOfDaySetAfterMidnightWhenReadThenDateKept) {
  pc::VirtualClock clock(At(23, 0, 0));
  clock.SetDate({2026, 2, 28});
  clock.Advance(At(2, 0, 0));
  clock.SetTimeOfDay(At(8, 0, 0));
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  EXPECT_EQ(DosDate().DX, pc::Registers::Word(3, 1));
  EXPECT_EQ(DosTime().CX, pc::Registers::Word(8, 0));
}

TEST(DosDate, GivenRealClockWhenReadThenTheComputersLocalDate) {
  auto localDate = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return pc::Registers::Word(static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday));
  };
  pc::RealClock clock;
  pc::Machine machine({.Clock = &clock});
  pc::MachineScope scope(machine);

  uint16_t before = localDate();
  pc::Registers regs = DosDate();
  uint16_t after = localDate();

  // Midnight may pass between the reads.
  EXPECT_TRUE(regs.DX == before || regs.DX == after) << std::hex << regs.DX;
}

TEST(SystemWait, GivenPauseOfTwoSecondsWhenWaitedThenVirtualTimeMovesByIt) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  // CX:DX = 2 000 000 microseconds.
  pc::Registers regs = Call(0x15, 0x8600, {.CX = 0x001E, .DX = 0x8480, .Flags = pc::CarryFlag});

  EXPECT_FALSE(regs.Carry());
  EXPECT_EQ(machine.Clock.Now(), At(12, 0, 2));
  EXPECT_EQ(DosTime().DH(), 2);
}

}  // namespace
