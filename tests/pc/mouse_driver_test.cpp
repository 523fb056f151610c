#include <gtest/gtest.h>

#include <array>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::Call;

constexpr uint8_t MouseInterrupt = 0x33;

TEST(MouseDriver, GivenNoMouseWhenResetThenAxStaysZero) {
  pc::Machine machine({.MousePresent = false});
  pc::MachineScope scope(machine);
  machine.OwnMouse.SetButtons(pc::LeftButton);

  pc::Registers reset = Call(MouseInterrupt, 0x0000, {.BX = 0x1234});
  pc::Registers buttons = Call(MouseInterrupt, 0x0003, {.BX = 0x5678});

  EXPECT_EQ(reset.AX, 0x0000);
  EXPECT_EQ(reset.BX, 0x1234);
  EXPECT_EQ(buttons.BX, 0x5678);
}

TEST(MouseDriver, GivenMouseWhenResetThenInstalledWithThreeButtons) {
  pc::Machine machine;
  pc::MachineScope scope(machine);

  pc::Registers reset = Call(MouseInterrupt, 0x0000);

  EXPECT_EQ(reset.AX, 0xFFFF);
  EXPECT_EQ(reset.BX, 3);
}

TEST(MouseDriver, GivenButtonsHeldWhenStatusReadThenButtonBitsInBx) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.OwnMouse.SetButtons(pc::LeftButton | pc::MiddleButton);

  pc::Registers status = Call(MouseInterrupt, 0x0003);

  EXPECT_EQ(status.BX, pc::LeftButton | pc::MiddleButton);
  machine.OwnMouse.SetButtons(0);
  EXPECT_EQ(Call(MouseInterrupt, 0x0003).BX, 0);
}

TEST(MouseDriver, GivenMotionWhenCounterReadThenSumSinceLastReadSignedInDx) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.OwnMouse.Move(5);
  machine.OwnMouse.Move(-2);

  EXPECT_EQ(Call(MouseInterrupt, 0x000B).DX, 3);
  EXPECT_EQ(Call(MouseInterrupt, 0x000B).DX, 0);
  machine.OwnMouse.Move(-7);
  EXPECT_EQ(static_cast<int16_t>(Call(MouseInterrupt, 0x000B).DX), -7);
}

TEST(MouseDriver, GivenMotionBeforeResetWhenCounterReadThenZero) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  machine.OwnMouse.Move(12);

  Call(MouseInterrupt, 0x0000);

  EXPECT_EQ(Call(MouseInterrupt, 0x000B).DX, 0);
}

// A mouse the host drives: one reading of motion per poll.
class ScriptedMouse : public pc::MouseInput {
 public:
  int16_t TakeVerticalMotion() override { return Next++; }
  uint8_t Buttons() override { return pc::RightButton; }
  int16_t Next = 1;
};

TEST(MouseDriver, GivenHostMouseWhenPolledThenDriverReportsWhatHostGives) {
  ScriptedMouse mouse;
  pc::Machine machine({.Mouse = &mouse});
  pc::MachineScope scope(machine);

  EXPECT_EQ(Call(MouseInterrupt, 0x0003).BX, pc::RightButton);
  EXPECT_EQ(Call(MouseInterrupt, 0x000B).DX, 1);
  EXPECT_EQ(Call(MouseInterrupt, 0x000B).DX, 2);
}

TEST(MouseDriver, GivenPointerShapeAtEsDxWhenSetThenAll32MaskWordsAndHotSpotTaken) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  std::array<uint16_t, 32> masks{};
  for (int i = 0; i < 32; ++i) masks[i] = static_cast<uint16_t>(0x0101 * i + 0x8000);
  pc::FarPointer at = pc::DataAddress(masks.data());

  Call(MouseInterrupt, 0x0009, {.BX = 7, .CX = 3, .DX = at.Offset, .ES = at.Segment});

  EXPECT_EQ(machine.Mouse.PointerMasks(), masks);
  EXPECT_EQ(machine.Mouse.HotSpotColumn(), 7);
  EXPECT_EQ(machine.Mouse.HotSpotRow(), 3);
}

}  // namespace
