#include "input/mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "input/input_test_machine.h"
#include "input/keys.h"

namespace {

using input_test::TestMachine;

constexpr int64_t Second = 1'000'000;
constexpr int64_t Hundredth = 10'000;

int64_t TimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  return ((hours * 60LL + minutes) * 60 + seconds) * Second + hundredths * Hundredth;
}

TEST(Mouse, GivenNoDriverWhenAskedThenNeutralAnswersAndNoWait) {
  TestMachine testPc(false);
  int64_t start = testPc.Now();

  EXPECT_FALSE(MousePresent);
  EXPECT_TRUE(MouseButtonUp(LeftButtonMask | RightButtonMask | MiddleButtonMask));
  EXPECT_FALSE(AnyMouseButtonDown());
  EXPECT_EQ(MouseVerticalMotion(), MouseNotMoved);
  WaitMouseRelease(100);
  EXPECT_EQ(testPc.Now(), start);
}

TEST(Mouse, GivenDriverWhenResetThenPresent) {
  TestMachine testPc;
  ResetMouse();
  ASSERT_FALSE(MousePresent);

  MouseReset();

  EXPECT_TRUE(MousePresent);
}

TEST(Mouse, GivenMovementWhenMotionAskedThenUpDownOrNone) {
  TestMachine testPc;
  for (auto [motion, answer] : {std::pair<int16_t, uint8_t>{-3, MouseMovedUp}, {5, MouseMovedDown}, {0, MouseNotMoved}}) {
    testPc.Mouse.Motions = {motion};
    EXPECT_EQ(MouseVerticalMotion(), answer) << motion;
  }
}

TEST(Mouse, GivenRightButtonDownWhenButtonsAskedThenOnlyMasksWithRightAreDown) {
  TestMachine testPc;
  testPc.Mouse.Held = RightButtonMask;

  EXPECT_TRUE(MouseButtonUp(LeftButtonMask));
  EXPECT_TRUE(MouseButtonUp(MiddleButtonMask));
  EXPECT_FALSE(MouseButtonUp(RightButtonMask));
  EXPECT_FALSE(MouseButtonUp(LeftButtonMask | RightButtonMask));
  EXPECT_TRUE(AnyMouseButtonDown());
  testPc.Mouse.Held = 0;
  EXPECT_FALSE(AnyMouseButtonDown());
}

struct ReleaseCase {
  const char* Name;
  int64_t Start;
  uint8_t Held;
  int64_t MinimumWait, MaximumWait;
};

class ReleaseWait : public testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseWait, GivenButtonsWhenReleaseWaitedThenEndsOnReleaseOrAfterOneSecond) {
  const ReleaseCase& c = GetParam();
  TestMachine testPc;
  testPc.Machine.OwnClock.Set(c.Start);
  testPc.Mouse.Held = c.Held;

  WaitMouseRelease(100);

  int64_t waited = testPc.Now() - c.Start;
  EXPECT_GE(waited, c.MinimumWait);
  EXPECT_LT(waited, c.MaximumWait);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, ReleaseWait,
    testing::Values(
        ReleaseCase{.Name = "Released", .Start = TimeOfDay(12, 0, 0, 0), .Held = 0, .MinimumWait = 0, .MaximumWait = Hundredth},
        ReleaseCase{.Name = "Held", .Start = TimeOfDay(12, 0, 0, 0), .Held = LeftButtonMask, .MinimumWait = Second, .MaximumWait = Second + Hundredth},
        // Ends at 00:00:00.50: neither at once nor never.
        ReleaseCase{.Name = "HeldOverMidnight", .Start = TimeOfDay(23, 59, 59, 50), .Held = RightButtonMask, .MinimumWait = Second, .MaximumWait = Second + Hundredth}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.Name; });

TEST(Mouse, GivenButtonReleasedAfterAWhileWhenReleaseWaitedThenEndsThen) {
  TestMachine testPc;
  testPc.Mouse.ButtonReads.assign(200, LeftButtonMask);
  int64_t start = testPc.Now();

  WaitMouseRelease(100);

  EXPECT_TRUE(testPc.Mouse.ButtonReads.empty());
  EXPECT_LT(testPc.Now() - start, Second / 2);
}

struct WaitKeyCase {
  const char* Name;
  pc::Keystroke Key;
  uint8_t LastKey;
};

class WaitForKey : public testing::TestWithParam<WaitKeyCase> {};

TEST_P(WaitForKey, GivenKeyWhenWaitedThenLastKeyIsItsCharacterOrScanCode) {
  const WaitKeyCase& c = GetParam();
  TestMachine testPc;
  LastKey = 99;
  testPc.TypeAfterPolls(3, c.Key);

  WaitKeyOrButton();

  EXPECT_EQ(LastKey, c.LastKey);
  EXPECT_TRUE(testPc.Machine.Keyboard.Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, WaitForKey,
    testing::Values(WaitKeyCase{.Name = "Esc", .Key = {27, 1}, .LastKey = 27},
                    WaitKeyCase{.Name = "Enter", .Key = {13, 28}, .LastKey = 13},
                    WaitKeyCase{.Name = "LetterQ", .Key = {'q', 16}, .LastKey = 'q'},
                    WaitKeyCase{.Name = "F1LeavesScanCode", .Key = {0, 59}, .LastKey = 59},
                    WaitKeyCase{.Name = "AltKeypadCharacter", .Key = {200, 0}, .LastKey = 200}),
    [](const testing::TestParamInfo<WaitKeyCase>& info) { return info.param.Name; });

struct WaitButtonCase {
  const char* Name;
  uint8_t Buttons;
  uint8_t LastKey;
};

class WaitForButton : public testing::TestWithParam<WaitButtonCase> {};

TEST_P(WaitForButton, GivenButtonAndKeyWaitingWhenWaitedThenEscForRightOrMiddleAndKeyStays) {
  const WaitButtonCase& c = GetParam();
  TestMachine testPc;
  LastKey = 99;
  testPc.Mouse.Held = c.Buttons;
  testPc.Type({{'k', 37}});

  WaitKeyOrButton();

  EXPECT_EQ(LastKey, c.LastKey);
  EXPECT_EQ(testPc.Machine.Keyboard.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, WaitForButton,
    testing::Values(WaitButtonCase{.Name = "LeftKeepsLastKey", .Buttons = LeftButtonMask, .LastKey = 99},
                    WaitButtonCase{.Name = "Right", .Buttons = RightButtonMask, .LastKey = 27},
                    WaitButtonCase{.Name = "Middle", .Buttons = MiddleButtonMask, .LastKey = 27}),
    [](const testing::TestParamInfo<WaitButtonCase>& info) { return info.param.Name; });

TEST(Mouse, GivenPromptWhenAnyKeyPressedThenPromptShownAndLastKeySet) {
  TestMachine testPc;
  testPc.TypeAfterPolls(1, {13, 28});

  PressAnyKey();

  const std::string prompt = "Press any key or mouse button to continue. . . ";
  const uint8_t* cells = testPc.Machine.Video.Memory(0xB800);
  std::string shown;
  for (size_t i = 0; i < prompt.size(); ++i) shown += static_cast<char>(cells[i * 2]);
  EXPECT_EQ(shown, prompt);
  EXPECT_EQ(testPc.Machine.Video.CursorColumn(), static_cast<int>(prompt.size()));
  EXPECT_EQ(LastKey, 13);
}

TEST(Mouse, GivenDriverWhenStartedThenArrowPointerWithTipAtTopLeft) {
  TestMachine testPc;
  ResetMouse();

  MouseStart();

  constexpr std::array<uint16_t, 32> arrow{
      0xFFFF, 0x8FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F, 0x801F, 0x800F,
      0x801F, 0x807F, 0x887F, 0xDC3F, 0xFC3F, 0x0000, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00,
      0x3E00, 0x3F00, 0x3F80, 0x3FC0, 0x3FE0, 0x3E00, 0x3300, 0x2300, 0x0180, 0x0180};
  EXPECT_TRUE(MousePresent);
  EXPECT_EQ(testPc.Machine.Mouse.PointerMasks(), arrow);
  EXPECT_EQ(testPc.Machine.Mouse.HotSpotColumn(), 1);
  EXPECT_EQ(testPc.Machine.Mouse.HotSpotRow(), 1);
}

// The exit chain as the routines saw it: who ran, and how many mouse resets had happened.
std::vector<std::pair<std::string, int>> ExitsRun;
pc::CodeRoutine BeforeLaterExit = nullptr;

void RecordExit(const char* name) { ExitsRun.emplace_back(name, pc::CurrentMachine().Mouse.ResetCount()); }
void EarlierExit() { RecordExit("earlier"); }
void LaterExit() {
  pc::SetExitProc(BeforeLaterExit);
  RecordExit("later");
}

TEST(Mouse, GivenMouseStartedBetweenTwoExitRoutinesWhenProgramEndsThenEachRunsOnceMostRecentFirst) {
  TestMachine testPc;
  ExitsRun.clear();
  int resetsBefore = testPc.Machine.Mouse.ResetCount();

  int code = testPc.Machine.Run([] {
    pc::SetExitProc(EarlierExit);
    MouseStart();
    BeforeLaterExit = pc::ExitProc();
    pc::SetExitProc(LaterExit);
  });

  EXPECT_EQ(code, 0);
  using Exit = std::pair<std::string, int>;
  EXPECT_EQ(ExitsRun, (std::vector<Exit>{{"later", resetsBefore + 1}, {"earlier", resetsBefore + 2}}));
  EXPECT_EQ(testPc.Machine.Mouse.ResetCount(), resetsBefore + 2);
}

}  // namespace
