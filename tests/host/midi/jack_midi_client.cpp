// The test keyboard of tests/host/jack_midi_test.sh: JACK ports of its own that Clavimar connects
// to by itself, notes played into Clavimar, every byte that comes back checked, an unplugging
// in the middle of a message, and a second keyboard once the first has gone.
#include <RtMidi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "host/midi/midi_jack_test_support.h"
#include "host/midi/midi_ports.h"

namespace {

using namespace midi_jack_test;
using namespace std::chrono_literals;

constexpr auto LongestStart = 20s;  // Clavimar's side starts as a second process
constexpr auto LongestAnswer = 2s;
constexpr auto Silence = 300ms;     // nothing more may come within this
constexpr auto PollingSeesIt = 1500ms;  // longer than Clavimar's interval between looks at the ports
constexpr auto LongestReconnect = 5s;
constexpr auto RetryAfter = 400ms;

class TestKeyboard {
 public:
  TestKeyboard(const char* outClient, const char* inClient) : OutClient(outClient), InClient(inClient) {}
  TestKeyboard(const TestKeyboard&) = delete;
  TestKeyboard& operator=(const TestKeyboard&) = delete;
  ~TestKeyboard() { Unplug(); }

  void Plug() {
    Out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, OutClient);
    Out->openVirtualPort(KeysPort);
    In = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, InClient);
    In->ignoreTypes(false, false, false);
    In->setCallback(&OnMessage, this);
    In->openVirtualPort(KeysPort);
  }
  void Unplug() {
    In.reset();
    host::CloseJackOutput(Out);
  }

  void Play(const Bytes& message) { Out->sendMessage(message.data(), message.size()); }
  void PlayNote(uint8_t key) {
    Play({0x90, key, NoteVelocity});
    Play({0x80, key, 0x00});
  }

  // Waits until `count` messages have come or the time is over; gives those that came.
  Messages Receive(std::size_t count, std::chrono::milliseconds longest) {
    std::unique_lock lock(Lock);
    Arrived.wait_for(lock, longest, [&] { return Received.size() >= count; });
    std::size_t taken = std::min(count, Received.size());
    Messages messages(Received.begin(), Received.begin() + static_cast<std::ptrdiff_t>(taken));
    Received.erase(Received.begin(), Received.begin() + static_cast<std::ptrdiff_t>(taken));
    return messages;
  }
  Messages ReceiveAll(std::chrono::milliseconds during) {
    std::this_thread::sleep_for(during);
    std::lock_guard lock(Lock);
    return std::exchange(Received, {});
  }

  // The ports JACK lists towards each side: Clavimar's outputs, then its inputs.
  std::vector<std::string> PortsSending() { return Names(*In); }
  std::vector<std::string> PortsReceiving() { return Names(*Out); }

 private:
  static void OnMessage(double, std::vector<unsigned char>* message, void* keyboard) {
    auto& self = *static_cast<TestKeyboard*>(keyboard);
    {
      std::lock_guard lock(self.Lock);
      self.Received.emplace_back(message->begin(), message->end());
    }
    self.Arrived.notify_all();
  }
  static std::vector<std::string> Names(RtMidi& port) {
    std::vector<std::string> names;
    for (unsigned int index = 0; index < port.getPortCount(); ++index) names.push_back(port.getPortName(index));
    return names;
  }

  const char* OutClient;
  const char* InClient;
  std::mutex Lock;
  std::condition_variable Arrived;
  Messages Received;
  std::unique_ptr<RtMidiOut> Out;
  std::unique_ptr<RtMidiIn> In;
};

// Plays the answered note until Clavimar answers it, and checks the whole answer.
void AnswerAfterConnecting(TestKeyboard& keyboard, const char* what) {
  // Notes played before Clavimar has connected are lost; the first one after is answered.
  Messages answer;
  for (auto start = std::chrono::steady_clock::now();
       answer.empty() && std::chrono::steady_clock::now() - start < LongestReconnect;) {
    keyboard.PlayNote(AnswerNote);
    answer = keyboard.Receive(1, RetryAfter);
  }
  ASSERT_FALSE(answer.empty()) << "Clavimar did not connect to " << what;
  Messages rest = keyboard.Receive(AnswerMessages.size() - 1, LongestAnswer);
  answer.insert(answer.end(), rest.begin(), rest.end());
  EXPECT_EQ(answer, AnswerMessages) << what;
  EXPECT_EQ(keyboard.ReceiveAll(Silence), Messages{}) << what;
}

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(JackMidiKeyboard, GivenClavimarOnJackThenEveryByteOfItsStartAndAnswersArrives) {
  if (!std::getenv(JackTestVariable)) GTEST_SKIP() << "needs a JACK server; tests/host/jack_midi_test.sh runs it";
  TestKeyboard keyboard(KeysOutClient, KeysInClient);
  keyboard.Plug();
  if (const char* ready = std::getenv(ReadyFileVariable)) std::ofstream{ready} << "ready\n";

  ASSERT_EQ(keyboard.Receive(StartUpMessages.size(), LongestStart), StartUpMessages);
  EXPECT_TRUE(Lists(keyboard.PortsSending(), "Clavimar Out:Clavimar"));
  EXPECT_TRUE(Lists(keyboard.PortsReceiving(), "Clavimar In:Clavimar"));

  for (const Bytes& message : AnsweredPlay) keyboard.Play(message);
  EXPECT_EQ(keyboard.Receive(AnswerMessages.size(), LongestAnswer), AnswerMessages);
  EXPECT_EQ(keyboard.ReceiveAll(Silence), Messages{});

  // Clavimar sends half a message and the keyboard goes, with a message of its own cut short.
  for (const Bytes& message : CutPlay) keyboard.Play(message);
  std::this_thread::sleep_for(Silence);
  keyboard.Play({0x90, AnswerNote});
  keyboard.Unplug();
  std::this_thread::sleep_for(PollingSeesIt);
  keyboard.Plug();

  AnswerAfterConnecting(keyboard, "the keyboard plugged in again");
  if (testing::Test::HasFatalFailure()) return;

  // The keyboard goes for good, and another one comes.
  keyboard.Unplug();
  std::this_thread::sleep_for(PollingSeesIt);
  TestKeyboard second(SecondKeysOutClient, SecondKeysInClient);
  second.Plug();
  AnswerAfterConnecting(second, "a second keyboard");
  if (testing::Test::HasFatalFailure()) return;

  second.PlayNote(EndNote);
  EXPECT_EQ(second.ReceiveAll(Silence), Messages{});
}

}  // namespace
