#include "practice/answer_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/mpu_port.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/answer_test_support.h"
#include "practice/midi_start.h"
#include "practice/program_state.h"
#include "settings/program_settings.h"

namespace {

using answer_test::Hex;
using pc_test::PrintTo;

// A PC whose interface was opened as at start-up, the instrument's log emptied, and every
// write to the interface recorded as "command XX" or "data XX".
struct EventMachine {
  EventMachine()
      : Machine({.MpuPresent = true,
                 .MpuWrites = [this](pc::MpuRegister target, uint8_t byte) {
                   Writes.push_back((target == pc::MpuRegister::Command ? "command " : "data ") + Hex(byte));
                 }}),
        Scope(Machine) {
    ResetProgramState();
    OpenMidiInterface();
    Heard();
    Writes.clear();
  }

  // What the instrument received since the last look.
  std::string Heard() { return Hex(Machine.OwnInstrument.Take()); }

  std::vector<std::string> Writes;
  pc::Machine Machine;
  pc::MachineScope Scope;
};

// --- The answer events ------------------------------------------------------------------------

struct EventCase {
  const char* Name = "";
  AnswerEvent Right{}, Wrong{};
  std::string RightBytes, WrongBytes;
};

class AnswerEvents : public testing::TestWithParam<EventCase> {
 protected:
  EventMachine testPc;
};

TEST_P(AnswerEvents, GivenEventSettingsWhenRightAnswerEventPlaysThenItsBytesInOrder) {
  ProgramSettings.RightAnswerEvent = GetParam().Right;
  ProgramSettings.WrongAnswerEvent = GetParam().Wrong;

  PlayRightAnswerEvent();

  EXPECT_EQ(testPc.Heard(), GetParam().RightBytes);
}

TEST_P(AnswerEvents, GivenEventSettingsWhenWrongAnswerEventPlaysThenItsBytesInOrder) {
  ProgramSettings.RightAnswerEvent = GetParam().Right;
  ProgramSettings.WrongAnswerEvent = GetParam().Wrong;

  PlayWrongAnswerEvent();

  EXPECT_EQ(testPc.Heard(), GetParam().WrongBytes);
}

constexpr AnswerEvent DefaultRight = DefaultProgramSettings.RightAnswerEvent;
constexpr AnswerEvent DefaultWrong = DefaultProgramSettings.WrongAnswerEvent;

INSTANTIATE_TEST_SUITE_P(
    Settings, AnswerEvents,
    testing::Values(
        EventCase{.Name = "Defaults",
                  .Right = DefaultRight,
                  .Wrong = DefaultWrong,
                  .RightBytes = "C9 63 B9 07 64 99 36 64 99 36 00 C9 01 B9 07 64",
                  .WrongBytes = "C9 63 B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64"},
        // Each event its own channel, patch, note and velocity; the volume is always 100.
        EventCase{.Name = "EachEventItsOwnValues",
                  .Right = {.Channel = 3, .Patch = 5, .Note = 60, .Velocity = 70},
                  .Wrong = {.Channel = 4, .Patch = 6, .Note = 61, .Velocity = 80},
                  .RightBytes = "C2 05 B2 07 64 92 3C 46 92 3C 00 C2 01 B2 07 64",
                  .WrongBytes = "C3 06 B3 07 64 93 3D 50 93 3D 00 C3 01 B3 07 64"},
        EventCase{.Name = "Channel16",
                  .Right = {.Channel = 16, .Patch = 99, .Note = 54, .Velocity = 100},
                  .Wrong = {.Channel = 16, .Patch = 0, .Note = 127, .Velocity = 127},
                  .RightBytes = "CF 63 BF 07 64 9F 36 64 9F 36 00 CF 01 BF 07 64",
                  .WrongBytes = "CF 00 BF 07 64 9F 7F 7F 9F 7F 00 CF 01 BF 07 64"},
        // The note-on goes out with velocity 0, the same message as the note-off after it.
        EventCase{.Name = "Velocity0",
                  .Right = {.Channel = 10, .Patch = 99, .Note = 54, .Velocity = 0},
                  .Wrong = {.Channel = 1, .Patch = 99, .Note = 55, .Velocity = 0},
                  .RightBytes = "C9 63 B9 07 64 99 36 00 99 36 00 C9 01 B9 07 64",
                  .WrongBytes = "C0 63 B0 07 64 90 37 00 90 37 00 C0 01 B0 07 64"},
        // The velocity is sent unchanged, even one that no MIDI data byte can carry.
        EventCase{.Name = "VelocityNotChecked",
                  .Right = {.Channel = 10, .Patch = 99, .Note = 54, .Velocity = 200},
                  .Wrong = DefaultWrong,
                  .RightBytes = "C9 63 B9 07 64 99 36 C8 99 36 00 C9 01 B9 07 64",
                  .WrongBytes = "C9 63 B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64"},
        // Only the event's own program change is left out; the one to program 1 still goes.
        EventCase{.Name = "Patch128LeavesOutItsProgramChange",
                  .Right = {.Channel = 10, .Patch = 128, .Note = 54, .Velocity = 100},
                  .Wrong = {.Channel = 10, .Patch = 255, .Note = 55, .Velocity = 100},
                  .RightBytes = "B9 07 64 99 36 64 99 36 00 C9 01 B9 07 64",
                  .WrongBytes = "B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64"},
        EventCase{.Name = "Note128LeavesOutBothNotes",
                  .Right = {.Channel = 10, .Patch = 99, .Note = 128, .Velocity = 100},
                  .Wrong = {.Channel = 10, .Patch = 99, .Note = 255, .Velocity = 100},
                  .RightBytes = "C9 63 B9 07 64 C9 01 B9 07 64",
                  .WrongBytes = "C9 63 B9 07 64 C9 01 B9 07 64"},
        // No program or volume off channels 1 to 16, but the notes with the status wrapped.
        EventCase{.Name = "Channels0And17SendOnlyTheNotes",
                  .Right = {.Channel = 0, .Patch = 99, .Note = 54, .Velocity = 100},
                  .Wrong = {.Channel = 17, .Patch = 99, .Note = 55, .Velocity = 100},
                  .RightBytes = "8F 36 64 8F 36 00",
                  .WrongBytes = "A0 37 64 A0 37 00"},
        EventCase{.Name = "Channel255WrapsTheStatus",
                  .Right = {.Channel = 255, .Patch = 99, .Note = 54, .Velocity = 100},
                  .Wrong = DefaultWrong,
                  .RightBytes = "8E 36 64 8E 36 00",
                  .WrongBytes = "C9 63 B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Program and volume -----------------------------------------------------------------------

struct ProgramVolumeCase {
  const char* Name = "";
  uint16_t Channel = 0;
  uint8_t Program = 0, Volume = 0;
  std::string Bytes;
};

class ProgramAndVolume : public testing::TestWithParam<ProgramVolumeCase> {
 protected:
  EventMachine testPc;
};

TEST_P(ProgramAndVolume, GivenChannelProgramAndVolumeWhenSentThenTheMessagesInRange) {
  const ProgramVolumeCase& c = GetParam();

  SendProgramAndVolume(c.Channel, c.Program, c.Volume);

  EXPECT_EQ(testPc.Heard(), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ProgramAndVolume,
    testing::Values(ProgramVolumeCase{"StartUpOnChannel1", 1, 0, 127, "C0 00 B0 07 7F"},
                    ProgramVolumeCase{"Channel16", 16, 127, 0, "CF 7F BF 07 00"},
                    ProgramVolumeCase{"Program128OnlyTheVolume", 1, 128, 127, "B0 07 7F"},
                    ProgramVolumeCase{"Volume128OnlyTheProgram", 2, 5, 128, "C1 05"},
                    ProgramVolumeCase{"BothOutOfRangeNothing", 2, 200, 255, ""},
                    ProgramVolumeCase{"Channel0Nothing", 0, 0, 127, ""},
                    ProgramVolumeCase{"Channel17Nothing", 17, 0, 127, ""},
                    // The channel is 16-bit: 257 does not wrap round to channel 1.
                    ProgramVolumeCase{"Channel257Nothing", 257, 0, 127, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- All notes off ----------------------------------------------------------------------------

TEST(AllNotesOff, GivenInterfaceResetWhenAllNotesOffThenUartModeFirstAndTwoDataBytesReachInstrument) {
  EventMachine testPc;
  // A reset leaves UART mode: without the command first, the data bytes would be dropped.
  MpuReset();
  testPc.Writes.clear();

  SendAllNotesOff();

  EXPECT_EQ(testPc.Writes, (std::vector<std::string>{"command 3F", "data 7B", "data 00"}));
  EXPECT_EQ(testPc.Heard(), "7B 00");
}

}  // namespace
