#include "input/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "input/input_test_machine.h"
#include "input/mouse.h"

namespace {

using input_test::TestMachine;

struct KeyCase {
  const char* Name;
  pc::Keystroke Key;
  KeyCode Code;
  bool AltNumpad = false;
};

class KeyCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, GivenKeystrokeWhenReadThenCodeFromTable) {
  const KeyCase& c = GetParam();
  TestMachine testPc;
  testPc.Type({c.Key});

  EXPECT_EQ(ReadKeyCode(), c.Code);
  EXPECT_EQ(AltNumpadChar, c.AltNumpad);
  EXPECT_EQ(LastScanCode, c.Key.ScanCode);
}

INSTANTIATE_TEST_SUITE_P(
    KeyInput, KeyCodes,
    testing::Values(
        KeyCase{.Name = "LetterA", .Key = {'a', 30}, .Code = 97},
        KeyCase{.Name = "Enter", .Key = {13, 28}, .Code = 13},
        KeyCase{.Name = "Esc", .Key = {27, 1}, .Code = 27},
        KeyCase{.Name = "CtrlA", .Key = {1, 30}, .Code = 1},
        KeyCase{.Name = "Home", .Key = {0, 71}, .Code = 128},
        KeyCase{.Name = "Up", .Key = {0, 72}, .Code = 129},
        KeyCase{.Name = "PgUp", .Key = {0, 73}, .Code = 130},
        KeyCase{.Name = "Left", .Key = {0, 75}, .Code = 131},
        KeyCase{.Name = "Right", .Key = {0, 77}, .Code = 132},
        KeyCase{.Name = "End", .Key = {0, 79}, .Code = 133},
        KeyCase{.Name = "Down", .Key = {0, 80}, .Code = 134},
        KeyCase{.Name = "PgDn", .Key = {0, 81}, .Code = 135},
        KeyCase{.Name = "Ins", .Key = {0, 82}, .Code = 136},
        KeyCase{.Name = "Del", .Key = {0, 83}, .Code = 137},
        KeyCase{.Name = "F1", .Key = {0, 59}, .Code = 138},
        KeyCase{.Name = "F10", .Key = {0, 68}, .Code = 147},
        KeyCase{.Name = "ShiftF1", .Key = {0, 84}, .Code = 148},
        KeyCase{.Name = "ShiftF10", .Key = {0, 93}, .Code = 157},
        KeyCase{.Name = "CtrlF1", .Key = {0, 94}, .Code = 158},
        KeyCase{.Name = "AltF10", .Key = {0, 113}, .Code = 177},
        KeyCase{.Name = "CtrlPgUp", .Key = {0, 132}, .Code = 178},
        KeyCase{.Name = "CtrlLeft", .Key = {0, 115}, .Code = 179},
        KeyCase{.Name = "CtrlRight", .Key = {0, 116}, .Code = 180},
        KeyCase{.Name = "CtrlEnd", .Key = {0, 117}, .Code = 181},
        KeyCase{.Name = "CtrlPgDn", .Key = {0, 118}, .Code = 182},
        KeyCase{.Name = "CtrlHome", .Key = {0, 119}, .Code = 183},
        KeyCase{.Name = "Alt1", .Key = {0, 120}, .Code = 184},
        KeyCase{.Name = "Alt0", .Key = {0, 129}, .Code = 193},
        KeyCase{.Name = "AltMinus", .Key = {0, 130}, .Code = 194},
        KeyCase{.Name = "AltEquals", .Key = {0, 131}, .Code = 195},
        KeyCase{.Name = "ShiftTab", .Key = {0, 15}, .Code = 196},
        KeyCase{.Name = "AltA", .Key = {0, 30}, .Code = 197},
        KeyCase{.Name = "AltL", .Key = {0, 38}, .Code = 208},
        KeyCase{.Name = "AltM", .Key = {0, 50}, .Code = 209},
        KeyCase{.Name = "AltP", .Key = {0, 25}, .Code = 212},
        KeyCase{.Name = "AltQ", .Key = {0, 16}, .Code = 213},
        KeyCase{.Name = "AltZ", .Key = {0, 44}, .Code = 222},
        KeyCase{.Name = "Ctrl2", .Key = {0, 3}, .Code = 0},
        KeyCase{.Name = "CtrlPrtSc", .Key = {0, 114}, .Code = 0},
        KeyCase{.Name = "KeypadCentre", .Key = {0, 76}, .Code = 0},
        KeyCase{.Name = "F11", .Key = {0, 133}, .Code = 0},
        KeyCase{.Name = "AltKeypad129", .Key = {129, 0}, .Code = 129, .AltNumpad = true},
        KeyCase{.Name = "AltKeypad0", .Key = {0, 0}, .Code = 0, .AltNumpad = true}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.Name; });

TEST(KeyInput, GivenAltKeypadCharacterThenUpWhenReadThenBoth129ToldApartByAltNumpadChar) {
  TestMachine testPc;
  testPc.Type({{129, 0}, {0, 72}});

  EXPECT_EQ(ReadKeyCode(), KeyUp);
  EXPECT_TRUE(AltNumpadChar);
  EXPECT_EQ(ReadKeyCode(), KeyUp);
  EXPECT_FALSE(AltNumpadChar);
}

struct CursorBackCase {
  const char* Name;
  uint8_t Column, Row, Count;
  uint8_t ToColumn, ToRow;
};

class CursorBackSteps : public testing::TestWithParam<CursorBackCase> {};

TEST_P(CursorBackSteps, GivenCursorWhenMovedBackThenCountsOverRowEnds) {
  const CursorBackCase& c = GetParam();
  TestMachine testPc;
  PlaceCursor(c.Column, c.Row);

  CursorBack(c.Count);

  EXPECT_EQ(ScreenColumn(), c.ToColumn);
  EXPECT_EQ(ScreenRow(), c.ToRow);
}

INSTANTIATE_TEST_SUITE_P(
    KeyInput, CursorBackSteps,
    testing::Values(
        CursorBackCase{.Name = "WithinRow", .Column = 10, .Row = 4, .Count = 3, .ToColumn = 7, .ToRow = 4},
        CursorBackCase{.Name = "NoSteps", .Column = 1, .Row = 4, .Count = 0, .ToColumn = 1, .ToRow = 4},
        CursorBackCase{.Name = "OverOneRowEnd", .Column = 3, .Row = 10, .Count = 5, .ToColumn = 78, .ToRow = 9},
        CursorBackCase{.Name = "FirstColumnToLastOfRowAbove", .Column = 1, .Row = 2, .Count = 1, .ToColumn = 80, .ToRow = 1},
        CursorBackCase{.Name = "OverTwoRowEnds", .Column = 5, .Row = 3, .Count = 164, .ToColumn = 1, .ToRow = 1}),
    [](const testing::TestParamInfo<CursorBackCase>& info) { return info.param.Name; });

TEST(KeyInput, GivenSecondPageActiveWhenCursorPlacedThenItsCursorMovesNotPageZeros) {
  TestMachine testPc;
  pc::Registers selectPage;
  selectPage.AX = 0x0502;
  pc::Intr(0x10, selectPage);

  PlaceCursor(5, 7);

  EXPECT_EQ(testPc.Machine.Video.ActivePage(), 2);
  EXPECT_EQ(testPc.Machine.Video.CursorColumn(), 4);
  EXPECT_EQ(testPc.Machine.Video.CursorRow(), 6);
  EXPECT_EQ(ScreenColumn(), 5);
  EXPECT_EQ(ScreenRow(), 7);
  pc::Registers pageZero;
  pageZero.AX = 0x0300;
  pc::Intr(0x10, pageZero);
  EXPECT_EQ(pageZero.DX, 0);
}

TEST(KeyInput, GivenCursorShapeWhenHiddenAndRestoredThenShapeBack) {
  TestMachine testPc;
  SetCursorLines(4, 7);

  HideCursor();
  EXPECT_TRUE(testPc.Machine.Video.CursorHidden());
  RestoreCursor();

  uint8_t first = 0, last = 0;
  GetCursorLines(first, last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 7);
}

TEST(KeyInput, GivenCursorHiddenTwiceWhenRestoredThenStillHidden) {
  TestMachine testPc;
  HideCursor();
  HideCursor();

  RestoreCursor();

  EXPECT_EQ(testPc.Machine.Video.CursorStart(), 32);
  EXPECT_EQ(testPc.Machine.Video.CursorEnd(), 0);
}

TEST(KeyOrMouse, GivenTwoKeysTypedAheadWhenReadThenFirstReturnedAndSecondDiscarded) {
  TestMachine testPc;
  testPc.Type({{'a', 30}, {'b', 48}});

  EXPECT_EQ(ReadKeyOrMouse(), 'a');
  EXPECT_TRUE(testPc.Machine.Keyboard.Empty());
}

TEST(KeyOrMouse, GivenNoMouseDriverWhenExtendedKeyTypedThenPlainKeyRead) {
  TestMachine testPc(false);
  testPc.TypeAfterPolls(2, {0, 59});

  EXPECT_EQ(ReadKeyOrMouse(), KeyF1);
}

struct MotionCase {
  const char* Name;
  std::vector<int16_t> Motions;  // one per poll
  KeyCode Code;
  size_t PollsLeft;
};

class MouseMotion : public testing::TestWithParam<MotionCase> {};

TEST_P(MouseMotion, GivenPollsWithMovementWhenReadThenNetFourOneWayGivesUpOrDown) {
  const MotionCase& c = GetParam();
  TestMachine testPc;
  testPc.Mouse.Motions.assign(c.Motions.begin(), c.Motions.end());

  EXPECT_EQ(ReadKeyOrMouse(), c.Code);
  EXPECT_EQ(testPc.Mouse.Motions.size(), c.PollsLeft);
  EXPECT_EQ(MouseMotionCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    KeyOrMouse, MouseMotion,
    testing::Values(
        MotionCase{.Name = "FourUp", .Motions = {-1, -1, -1, -1}, .Code = KeyUp, .PollsLeft = 0},
        MotionCase{.Name = "FourDown", .Motions = {1, 1, 1, 1, 1}, .Code = KeyDown, .PollsLeft = 1},
        MotionCase{.Name = "DistanceDoesNotCount", .Motions = {-40, -40, -40, -40, -40}, .Code = KeyUp, .PollsLeft = 1},
        MotionCase{.Name = "StillPollsInBetween", .Motions = {0, 3, 0, 0, 3, 3, 0, 3, 3}, .Code = KeyDown, .PollsLeft = 1},
        MotionCase{.Name = "NetCount", .Motions = {1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1}, .Code = KeyUp, .PollsLeft = 1}),
    [](const testing::TestParamInfo<MotionCase>& info) { return info.param.Name; });

TEST(KeyOrMouse, GivenThreePollsUpThenKeyWhenReadThenKeyAndNextCallCountsFromZero) {
  TestMachine testPc;
  testPc.Mouse.Motions = {-1, -1, -1};
  testPc.TypeAfterPolls(2, {'x', 45});

  EXPECT_EQ(ReadKeyOrMouse(), 'x');

  testPc.Mouse.Motions = {-1};
  testPc.TypeAfterPolls(1, {'y', 21});
  EXPECT_EQ(ReadKeyOrMouse(), 'y');
}

struct ButtonCase {
  const char* Name;
  uint8_t Buttons;
  KeyCode Code;
};

class MouseButtons : public testing::TestWithParam<ButtonCase> {};

TEST_P(MouseButtons, GivenButtonsDownWhenReadThenLeftAloneEnterOtherwiseEsc) {
  const ButtonCase& c = GetParam();
  TestMachine testPc;
  testPc.Mouse.Held = c.Buttons;

  EXPECT_EQ(ReadKeyOrMouse(), c.Code);
}

INSTANTIATE_TEST_SUITE_P(
    KeyOrMouse, MouseButtons,
    testing::Values(ButtonCase{.Name = "Left", .Buttons = LeftButtonMask, .Code = KeyEnter},
                    ButtonCase{.Name = "Right", .Buttons = RightButtonMask, .Code = KeyEsc},
                    ButtonCase{.Name = "Middle", .Buttons = MiddleButtonMask, .Code = KeyEsc},
                    ButtonCase{.Name = "LeftAndRight", .Buttons = LeftButtonMask | RightButtonMask, .Code = KeyEsc},
                    ButtonCase{.Name = "LeftAndMiddle", .Buttons = LeftButtonMask | MiddleButtonMask, .Code = KeyEsc}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.Name; });

TEST(KeyOrMouse, GivenLeftClickWhenReadThenEnterAfterButtonReleased) {
  TestMachine testPc;
  testPc.Mouse.ButtonReads = {LeftButtonMask, LeftButtonMask, LeftButtonMask, LeftButtonMask, LeftButtonMask};
  int64_t start = testPc.Now();

  EXPECT_EQ(ReadKeyOrMouse(), KeyEnter);
  EXPECT_TRUE(testPc.Mouse.ButtonReads.empty());
  EXPECT_LT(testPc.Now() - start, 100'000);
}

TEST(KeyOrMouse, GivenClickOverBeforeButtonsAskedWhenReadThenZero) {
  TestMachine testPc;
  testPc.Mouse.ButtonReads = {LeftButtonMask};

  EXPECT_EQ(ReadKeyOrMouse(), KeyNone);
}

TEST(KeyOrMouse, GivenKeyWhileButtonHeldWhenReadThenKeyWinsAndButtonSeenNextCall) {
  TestMachine testPc;
  testPc.Mouse.Held = LeftButtonMask;
  testPc.Type({{'k', 37}});

  EXPECT_EQ(ReadKeyOrMouse(), 'k');
  EXPECT_EQ(ReadKeyOrMouse(), KeyEnter);
}

}  // namespace
