/*
 * Drives a MIDI bridge from both ends against a PC whose MPU-401 sits at port 0x330. Bytes given
 * to Receive and Play come out through port reads, and bytes written to the port come out as whole
 * messages. What the interface can't hold at once waits for Feed, so the flood tests take turns
 * reading and feeding.
 */
#include "host/web/web_midi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t DataPort = 0x330, StatusPort = 0x331;
constexpr uint8_t NoByte = 0x80, UartMode = 0x3F;

// The interface at 0x330 in UART mode, its input read as the program reads it.
class WebMidiInterface : public testing::Test {
 protected:
  // Midi is declared ahead of Pc because Pc is built with a pointer to its instrument, and the
  // three vectors ahead of Midi because its callbacks fill them.
  WebMidiInterface() : Pc({.MpuPresent = true, .Instrument = &Midi.Instrument()}), Scope(Pc) {
    pc::PortOut(StatusPort, UartMode);
    // Drains whatever the interface answered to the mode command, so that each test starts with an
    // empty input.
    Read();
    Midi.Attach(Pc.Mpu.get());
  }
  Bytes Read() {
    Bytes bytes;
    while (!(pc::PortIn(StatusPort) & NoByte)) bytes.push_back(pc::PortIn(DataPort));
    return bytes;
  }

  std::vector<Bytes> Sent;
  std::vector<Bytes> Heard;
  std::vector<std::string> Told;
  host::WebMidi Midi{[this](std::span<const uint8_t> message) { Sent.emplace_back(message.begin(), message.end()); },
                     [this](std::span<const uint8_t> message) { Heard.emplace_back(message.begin(), message.end()); },
                     [this](const std::string& line) { Told.push_back(line); }};
  pc::Machine Pc;
  pc::MachineScope Scope;
};

TEST_F(WebMidiInterface, GivenMoreBytesAtOnceThanTheInterfaceHoldsThenEachArrivesInOrderAsTheProgramReads) {
  Bytes flood;
  // Steps of 7 pass through all 256 byte values before repeating, so a lost or swapped byte shows
  // in the comparison.
  for (int i = 0; i < 20000; ++i) flood.push_back(static_cast<uint8_t>(i * 7));
  for (uint8_t byte : flood) Midi.Receive(byte);
  const uint8_t noteOn[] = {0x90, 60, 100};
  Midi.Play(noteOn);

  Bytes read;
  // The 20003 bytes must get through in 100 rounds, and the fixed count lets a stuck transfer fail
  // instead of hanging.
  for (int poll = 0; poll < 100; ++poll) {
    Bytes some = Read();
    read.insert(read.end(), some.begin(), some.end());
    Midi.Feed();
  }
  Bytes expected = flood;
  expected.insert(expected.end(), std::begin(noteOn), std::end(noteOn));
  EXPECT_EQ(read, expected);
  EXPECT_TRUE(Midi.Sounding().Sounds(60));
  ASSERT_FALSE(Heard.empty());
  EXPECT_EQ(Heard.back(), (Bytes{0x90, 60, 100}));
}

TEST_F(WebMidiInterface, GivenAFloodBeyondTheBacklogThenWhatComesAfterIsLostAndTheRestStays) {
  // The last 100 bytes find both the interface and the backlog full.
  for (size_t i = 0; i < host::WebMidi::Backlog + pc::Mpu401::FifoCapacity + 100; ++i) Midi.Receive(0xF8);
  size_t read = 0;
  for (int poll = 0; poll < 100; ++poll) {
    read += Read().size();
    Midi.Feed();
  }
  EXPECT_EQ(read, host::WebMidi::Backlog + pc::Mpu401::FifoCapacity);
}

TEST_F(WebMidiInterface, GivenTheProgramsBytesWithRunningStatusThenTheOutputGetsWholeMessages) {
  // The pair 54, 0 comes without a status byte and takes 0x99 from the message before it.
  for (uint8_t byte : Bytes{0x99, 54, 100, 54, 0, 0xB0, 123, 0}) pc::PortOut(DataPort, byte);
  EXPECT_EQ(Sent, (std::vector<Bytes>{{0x99, 54, 100}, {0x99, 54, 0}, {0xB0, 123, 0}}));
}

// The page shows what it is told among the bar's messages.
TEST_F(WebMidiInterface, GivenNotesOnChannel2FromTheInputThenTheStudentIsToldOnceAsTheyReachTheInterface) {
  for (uint8_t byte : Bytes{0x90, 60, 100, 0x91, 60, 100, 60, 0, 0x91, 62, 100}) Midi.Receive(byte);
  // Two notes start on channel 2 (60 and 62) but one line is told, and that before the program has
  // read anything.
  EXPECT_EQ(Told, std::vector<std::string>{"notes on channel 2 are not answers: set the keyboard to channel 1"});
  EXPECT_EQ(Read(), (Bytes{0x90, 60, 100, 0x91, 60, 100, 60, 0, 0x91, 62, 100}));
}

}  // namespace
