// The strip's keys under the mouse and each finger: what each press, drag and lift sounds.
#include "host/keyboard/strip_pointers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Notes = std::vector<std::pair<int, bool>>;  // each note played (true) or ended (false)

class StripPointersTest : public testing::Test {
 protected:
  Notes Played;
  host::StripPointers Pointers{[this](int note, bool on) { Played.emplace_back(note, on); }};
};

TEST_F(StripPointersTest, GivenTwoFingersOnTwoKeysThenEachSoundsAndEachEndsOnItsOwnLift) {
  Pointers.Press(1, 60);
  Pointers.Press(2, 64);
  Pointers.Lift(1);
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}}));
  EXPECT_FALSE(Pointers.Holds(1));
  EXPECT_TRUE(Pointers.Holds(2));
  Pointers.Lift(2);
  EXPECT_EQ(Played.back(), (std::pair{64, false}));
  EXPECT_FALSE(Pointers.Any());
}

TEST_F(StripPointersTest, GivenADragThenItMovesFromKeyToKeyAndOffTheKeysPlaysNothing) {
  Pointers.Press(7, 60);
  Pointers.Drag(7, 60);  // within the key
  Pointers.Drag(7, 61);
  Pointers.Drag(7, std::nullopt);
  Pointers.Drag(7, 62);
  Pointers.Lift(7);
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {61, true}, {61, false}, {62, true}, {62, false}}));
}

TEST_F(StripPointersTest, GivenTwoFingersOnOneKeyThenItSoundsOnceUntilTheLastLifts) {
  Pointers.Press(1, 60);
  Pointers.Press(2, 60);
  Pointers.Lift(1);
  EXPECT_EQ(Played, (Notes{{60, true}}));
  Pointers.Drag(2, 62);  // the last holder leaves the key
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {62, true}}));
}

TEST_F(StripPointersTest, GivenAPointerNotPressedThenItsDragAndLiftPlayNothing) {
  Pointers.Press(1, std::nullopt);  // pressed between keys, below the strip's keys
  Pointers.Drag(2, 60);
  Pointers.Lift(2);
  EXPECT_TRUE(Played.empty());
  EXPECT_TRUE(Pointers.Holds(1));
}

TEST_F(StripPointersTest, GivenTheStripSilencedThenNotesEndWhileThePointersStayPressed) {
  Pointers.Press(1, 60);
  Pointers.Press(2, 64);
  Pointers.Silence();
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}, {64, false}}));
  EXPECT_TRUE(Pointers.Holds(1) && Pointers.Holds(2));
  Pointers.Drag(1, 67);  // the strip back under it
  Pointers.LiftAll();
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}, {64, false}, {67, true}, {67, false}}));
  EXPECT_FALSE(Pointers.Any());
}

}  // namespace
