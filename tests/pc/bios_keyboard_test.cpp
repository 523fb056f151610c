#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using pc_test::Call;

constexpr uint8_t Keyboard = 0x16;
constexpr pc::Keystroke F1{0, 59};
constexpr pc::Keystroke LetterA{'a', 0x1E};

struct ServiceCase {
  const char* Name;
  uint16_t Peek, Read;
};

class BiosKeyboardService : public testing::TestWithParam<ServiceCase> {};

TEST_P(BiosKeyboardService, GivenKeyWaitingWhenPeekedThenReportedAndStillWaiting) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.Keyboard.Push(F1);

  pc::Registers first = Call(Keyboard, GetParam().Peek);
  pc::Registers second = Call(Keyboard, GetParam().Peek);

  EXPECT_FALSE(first.Zero());
  EXPECT_EQ(first.AX, 0x3B00);
  EXPECT_FALSE(second.Zero());
  EXPECT_EQ(second.AX, 0x3B00);
}

TEST_P(BiosKeyboardService, GivenNoKeyWhenPeekedThenZeroFlagSet) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  EXPECT_TRUE(Call(Keyboard, GetParam().Peek, {.Flags = 0}).Zero());
}

TEST_P(BiosKeyboardService, GivenKeysWaitingWhenReadThenTakenInTypedOrder) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.Keyboard.Push(LetterA);
  machine.Keyboard.Push(F1);

  EXPECT_EQ(Call(Keyboard, GetParam().Read).AX, 0x1E61);
  EXPECT_EQ(Call(Keyboard, GetParam().Read).AX, 0x3B00);
  EXPECT_TRUE(Call(Keyboard, GetParam().Peek).Zero());
}

INSTANTIATE_TEST_SUITE_P(
    Functions, BiosKeyboardService,
    testing::Values(ServiceCase{.Name = "Standard", .Peek = 0x0100, .Read = 0x0000},
                    ServiceCase{.Name = "Extended", .Peek = 0x1100, .Read = 0x1000}),
    [](const testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.Name); });

TEST(BiosKeyboard, GivenFullBufferWhenMoreKeysPressedThenOnlyFifteenKept) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  int accepted = 0;
  for (int i = 0; i < 17; ++i)
    accepted += machine.Keyboard.Push({static_cast<uint8_t>('a' + i), 0}) ? 1 : 0;

  EXPECT_EQ(accepted, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Call(Keyboard, 0x0000).AL(), 'a' + i);
  EXPECT_TRUE(Call(Keyboard, 0x0100).Zero());
}

TEST(BiosKeyboard, GivenBufferWrappedRoundWhenFilledAgainThenFifteenStillFit) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  for (int i = 0; i < 10; ++i) machine.Keyboard.Push(LetterA);
  for (int i = 0; i < 10; ++i) Call(Keyboard, 0x0000);

  int accepted = 0;
  for (int i = 0; i < 16; ++i) accepted += machine.Keyboard.Push({static_cast<uint8_t>('a' + i), 0}) ? 1 : 0;

  EXPECT_EQ(accepted, 15);
  EXPECT_EQ(Call(Keyboard, 0x0000).AL(), 'a');
}

TEST(BiosKeyboard, GivenKeysTypedAheadWhenDosFlushesThenNoneWaiting) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.Keyboard.Push(LetterA);
  machine.Keyboard.Push(F1);

  Call(0x21, 0x0C00);

  EXPECT_TRUE(Call(Keyboard, 0x0100).Zero());
  machine.Keyboard.Push(F1);
  EXPECT_EQ(Call(Keyboard, 0x0000).AX, 0x3B00);
}

// A host that types a key only once the program has waited through three idle polls.
struct SlowTypist : pc::MachineHost {
  void IdlePoll() override {
    if (++Polls == 3) Target->Keyboard.Push(F1);
  }
  pc::Machine* Target = nullptr;
  int Polls = 0;
};

TEST(BiosKeyboard, GivenEmptyBufferWhenReadThenWaitsThroughIdlePollsForTheKey) {
  SlowTypist typist;
  pc::Machine machine({.Host = &typist});
  typist.Target = &machine;
  pc::MachineScope scope(machine);

  EXPECT_EQ(Call(Keyboard, 0x0000).AX, 0x3B00);
  EXPECT_EQ(typist.Polls, 3);
}

TEST(BiosKeyboard, GivenNoHostAndNothingTypedWhenReadThenInputExhausted) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  EXPECT_THROW(Call(Keyboard, 0x0000), pc::InputExhausted);
}

}  // namespace
