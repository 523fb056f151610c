// Clavimar's side of tests/host/jack_midi_test.sh: a machine whose MPU-401 goes through
// MidiConnection to a JACK server, running a stand-in for the practice program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/midi/midi_jack_test_support.h"
#include "host/midi/midi_ports.h"
#include "host/midi/midi_stream.h"
#include "midi/mpu_port.h"
#include "pc/pc.h"

namespace {

using namespace midi_jack_test;

constexpr uint16_t BasePort = 0x330;
constexpr uint8_t KeyboardInterrupt = 0x16, KbPeek = 0x01;
constexpr uint8_t NoteOn = 0x90;
constexpr int ExitNoInterface = 10;
constexpr int ExitTimedOut = 11;
constexpr std::chrono::seconds LongestRun{60};

host::MidiConnection* Connection = nullptr;
bool CutFinishedUnplugged = false;
Bytes Taken;  // every byte the program took from the interface

// The ports the server lists whose names start with `prefix`, as jack_lsp gives them.
std::vector<std::string> JackPortsOf(const std::string& prefix) {
  std::vector<std::string> ports;
  FILE* listing = popen("jack_lsp 2>/dev/null", "r");
  if (!listing) return ports;
  char line[512];
  while (std::fgets(line, sizeof line, listing)) {
    std::string port(line);
    if (!port.empty() && port.back() == '\n') port.pop_back();
    if (port.starts_with(prefix)) ports.push_back(port);
  }
  pclose(listing);
  return ports;
}

// Sleeps a millisecond at most at each idle poll, less when a message wakes it: the test also
// waits for the port lists to change, which nothing announces.
class ShortSleeper {
 public:
  void Sleep() {
    std::unique_lock lock(Mutex);
    Signal.wait_for(lock, std::chrono::milliseconds(1), [this] { return Woken; });
    Woken = false;
  }
  void Wake() {
    {
      std::lock_guard lock(Mutex);
      Woken = true;
    }
    Signal.notify_one();
  }

 private:
  std::mutex Mutex;
  std::condition_variable Signal;
  bool Woken = false;
};

class JackHost : public pc::MachineHost {
 public:
  void IdlePoll() override {
    Connection->Poll();
    Pacer.Sleep();
    if (std::chrono::steady_clock::now() > Deadline) pc::Halt(ExitTimedOut);
  }

  ShortSleeper Pacer;
  std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::now() + LongestRun;
};

// A poll of the keyboard that finds nothing, as the program's waits make them.
void IdlePoll() {
  pc::Registers regs;
  regs.SetAH(KbPeek);
  pc::Intr(KeyboardInterrupt, regs);
}

void Send(const Bytes& bytes) {
  for (uint8_t byte : bytes) MpuSendData(byte);
}

// The key of the next note-on on channel 1, waiting for it.
uint8_t NextNote(host::MidiStream& input) {
  while (true) {
    int16_t value = MpuTakeByte();
    if (value < 0) {
      IdlePoll();
      continue;
    }
    Taken.push_back(static_cast<uint8_t>(value));
    std::span<const uint8_t> message = input.Put(static_cast<uint8_t>(value));
    if (message.size() == 3 && message[0] == NoteOn && message[2] != 0) return message[1];
  }
}

// Opens the interface as the program does, sends the start-up bytes and answers notes.
void PracticeStandIn() {
  ResetMpuPort();
  uint16_t irq = MpuFindIrq(BasePort);
  if (irq == 0 || !MpuOpen(BasePort, irq) || !MpuSendCommand(MpuCommandUartMode)) pc::Halt(ExitNoInterface);
  MpuQueueInput();
  Send(StartUpStream);
  host::MidiStream input;
  for (uint8_t note = NextNote(input); note != EndNote; note = NextNote(input)) {
    if (note == AnswerNote) Send(AnswerStream);
    if (note == CutNote) {
      Send(CutFirstHalf);
      while (!Connection->OutputDevice().empty()) IdlePoll();
      Send(CutSecondHalf);
      CutFinishedUnplugged = true;
    }
  }
  MpuClose();
}

TEST(MidiConnectionJack, GivenAKeyboardOnJackThenItGetsTheStartUpAndEveryAnswerAcrossAnUnpluggingAndASecondKeyboard) {
  if (!std::getenv(JackTestVariable)) GTEST_SKIP() << "needs a JACK server; tests/host/jack_midi_test.sh runs it";
  host::HostOptions options;
  options.MidiApi = "jack";
  std::string message;
  std::unique_ptr<host::MidiConnection> connection = host::MidiConnection::Open(options, message);
  ASSERT_NE(connection, nullptr) << message;
  EXPECT_EQ(connection->InputDevice(), std::string(KeysOutClient) + ":" + KeysPort) << message;
  EXPECT_EQ(connection->OutputDevice(), std::string(KeysInClient) + ":" + KeysPort) << message;
  // The input linked to the keyboard is the one port of the one input client.
  EXPECT_EQ(JackPortsOf("Clavimar In"), std::vector<std::string>{"Clavimar In:Clavimar"});
  Connection = connection.get();

  JackHost host;
  pc::Machine machine({.Host = &host, .MpuPresent = true, .Instrument = &connection->Output()});
  connection->Attach(*machine.Mpu, [&host] { host.Pacer.Wake(); });
  int code = machine.Run(&PracticeStandIn);
  connection->Detach();
  Connection = nullptr;

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(CutFinishedUnplugged);
  Bytes firstTaken;
  for (const Messages* part : {&AnsweredTaken, &CutPlay})
    for (const Bytes& played : *part) firstTaken.insert(firstTaken.end(), played.begin(), played.end());
  ASSERT_GE(Taken.size(), firstTaken.size());
  EXPECT_EQ(Bytes(Taken.begin(), Taken.begin() + static_cast<std::ptrdiff_t>(firstTaken.size())), firstTaken);
  EXPECT_EQ(connection->InputDevice(), std::string(SecondKeysOutClient) + ":" + KeysPort);
  EXPECT_EQ(connection->OutputDevice(), std::string(SecondKeysInClient) + ":" + KeysPort);
  // The lines for the user: the first keyboard back, then the second one.
  std::vector<std::string> notices = connection->TakeNotices();
  EXPECT_NE(std::find(notices.begin(), notices.end(),
                      "MIDI input from " + std::string(SecondKeysOutClient) + ":" + KeysPort + " now"),
            notices.end())
      << testing::PrintToString(notices);
}

}  // namespace
