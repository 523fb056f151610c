#include "dialogs/window_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/text_console.h"
#include "pc/pc.h"
#include "practice/program_state.h"

namespace {

using Screen = std::vector<uint8_t>;

class WindowStackTest : public testing::Test {
 protected:
  explicit WindowStackTest(pc::MachineConfig config = {}) : Machine(std::move(config)), Scope(Machine) {
    ResetProgramState();
    WindowStackStart();
    // Every cell different from its neighbours, attributes included.
    uint8_t* cells = Memory();
    for (int i = 0; i < 2000; ++i) {
      cells[i * 2] = static_cast<uint8_t>('A' + i % 26);
      cells[i * 2 + 1] = static_cast<uint8_t>(i % 251);
    }
  }

  uint8_t* Memory() { return Machine.Video.Memory(Machine.Video.TextSegment()); }
  Screen Snapshot() { return Screen(Memory(), Memory() + 4000); }
  // What a dialog does over the screen: clears its box and writes into it; and something that
  // happens to cells outside the box too.
  void DrawOver(char mark) {
    SetTextAttribute(0x1F);
    ClearWindow();
    WriteText(std::string(30, mark));
    Memory()[0] = static_cast<uint8_t>(mark);
    Memory()[3999] = 0x70;
  }

  pc::Machine Machine;
  pc::MachineScope Scope;
};

TEST_F(WindowStackTest, GivenWindowWhenPushedThenNewWindowActiveScreenUntouchedAndBlockSaved) {
  SetWindow(2, 3, 50, 20);
  Screen before = Snapshot();

  PushWindow(10, 5, 30, 15);

  EXPECT_EQ(GetWindow(), (WindowCorners{0x0409, 0x0E1D}));
  EXPECT_EQ(Machine.Video.CursorColumn(), 9);
  EXPECT_EQ(Machine.Video.CursorRow(), 4);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(WindowStack.Depth, 1);
  const SavedScreen& block = *WindowStack.Slots[0];
  EXPECT_EQ(block.TopLeft, 0x0201);
  EXPECT_EQ(block.BottomRight, 0x1331);
  EXPECT_EQ(std::memcmp(block.Cells, before.data(), 4000), 0);
}

TEST_F(WindowStackTest, GivenPushedAndDrawnOverWhenPoppedThenEveryCellAndEarlierWindowBack) {
  SetWindow(2, 3, 50, 20);
  MoveCursor(7, 8);
  Screen before = Snapshot();
  PushWindow(10, 5, 30, 15);
  DrawOver('#');

  PopWindow();

  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0201, 0x1331}));
  EXPECT_EQ(Machine.Video.CursorColumn(), 1);
  EXPECT_EQ(Machine.Video.CursorRow(), 2);
  EXPECT_EQ(WindowStack.Depth, 0);
  EXPECT_EQ(WindowStack.Slots[0], nullptr);
}

TEST_F(WindowStackTest, GivenTwoNestedPushesWhenPoppedThenEachPopGivesBackTheStateBeforeItsPush) {
  Screen outer = Snapshot();
  PushWindow(10, 5, 60, 20);
  DrawOver('1');
  Screen between = Snapshot();
  PushWindow(20, 8, 40, 12);
  DrawOver('2');

  PopWindow();
  EXPECT_EQ(Snapshot(), between);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0409, 0x133B}));

  PopWindow();
  EXPECT_EQ(Snapshot(), outer);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0000, 0x184F}));
  EXPECT_EQ(WindowStack.Depth, 0);
}

TEST_F(WindowStackTest, GivenRectangleSetWindowRejectsWhenPushedThenEarlierWindowStaysAndPopRestores) {
  SetWindow(5, 5, 70, 20);
  Screen before = Snapshot();

  PushWindow(30, 5, 10, 15);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0404, 0x1345}));
  EXPECT_EQ(WindowStack.Depth, 1);
  DrawOver('x');

  PopWindow();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0404, 0x1345}));
}

TEST_F(WindowStackTest, GivenTenLevelsOpenWhenEleventhPushedThenIgnored) {
  for (uint8_t level = 1; level <= 10; ++level) PushWindow(level, level, 80, 25);
  Screen before = Snapshot();

  PushWindow(20, 20, 30, 22);

  EXPECT_EQ(WindowStack.Depth, 10);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0909, 0x184F}));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowStackTest, GivenNothingSavedWhenPoppedThenScreenAndWindowStay) {
  SetWindow(5, 5, 70, 20);
  Screen before = Snapshot();

  PopWindow();

  EXPECT_EQ(WindowStack.Depth, 0);
  EXPECT_EQ(GetWindow(), (WindowCorners{0x0404, 0x1345}));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowStackTest, GivenLevelsLeftOpenWhenStateResetThenStackEmptyAndBlocksFreed) {
  PushWindow(10, 5, 30, 15);
  PushWindow(12, 6, 28, 14);

  ResetProgramState();

  EXPECT_EQ(WindowStack.Depth, 0);
  EXPECT_EQ(WindowStack.Slots[0], nullptr);
  EXPECT_EQ(WindowStack.Slots[1], nullptr);
}

pc::MachineConfig HerculesConfig() {
  pc::MachineConfig config;
  config.Display = pc::Adapter::Herc;
  return config;
}

class MonochromeWindowStack : public WindowStackTest {
 protected:
  MonochromeWindowStack() : WindowStackTest(HerculesConfig()) {}
};

TEST_F(MonochromeWindowStack, GivenMode7AtStartWhenPushedAndPoppedThenMonochromeScreenRestored) {
  EXPECT_EQ(WindowStack.ScreenAddress, (pc::FarPointer{0xB000, 0}));
  Screen before = Snapshot();

  PushWindow(10, 5, 30, 15);
  DrawOver('#');
  PopWindow();

  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
