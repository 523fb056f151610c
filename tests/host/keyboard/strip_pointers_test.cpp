// The strip's keys under the mouse and each finger: what each press, drag and lift sounds.
#include "host/keyboard/strip_pointers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace {

using Notes = std::vector<std::pair<int, bool>>;  // each note played (true) or ended (false)
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;
// The third argument of Press. A finger has to rest on a key it slides to; with false, or with the
// argument left out, a drag plays at once.
constexpr bool Finger = true;

class StripPointersTest : public testing::Test {
 protected:
  Notes Played;
  // Declared after Played, which the callback writes to, so the list is built before it and
  // destroyed after it.
  host::StripPointers Pointers{[this](int note, bool on) { Played.emplace_back(note, on); }};
};

TEST_F(StripPointersTest, GivenTwoFingersOnTwoKeysThenEachSoundsAndEachEndsOnItsOwnLift) {
  Pointers.Press(1, 60);
  Pointers.Press(2, 64);
  // Each pointer is known by its number, so lifting the first ends 60 and leaves 64 sounding.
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
  // Off the keys the note ends but the pointer stays pressed, which is why the next drag can start
  // 62 without a new press.
  Pointers.Drag(7, std::nullopt);
  Pointers.Drag(7, 62);
  Pointers.Lift(7);
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {61, true}, {61, false}, {62, true}, {62, false}}));
}

TEST_F(StripPointersTest, GivenTwoFingersOnOneKeyThenItSoundsOnceUntilTheLastLifts) {
  Pointers.Press(1, 60);
  Pointers.Press(2, 60);
  // Plays nothing, since pointer 2 still holds 60: a key ends with its last holder.
  Pointers.Lift(1);
  EXPECT_EQ(Played, (Notes{{60, true}}));
  Pointers.Drag(2, 62);  // the last holder leaves the key
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {62, true}}));
}

TEST_F(StripPointersTest, GivenAPointerNotPressedThenItsDragAndLiftPlayNothing) {
  Pointers.Press(1, std::nullopt);  // pressed between keys, below the strip's keys
  // Pointer 2 was never pressed, so passing over a key does not start it.
  Pointers.Drag(2, 60);
  Pointers.Lift(2);
  EXPECT_TRUE(Played.empty());
  EXPECT_TRUE(Pointers.Holds(1));
}

TEST_F(StripPointersTest, GivenTheStripSilencedThenNotesEndWhileThePointersStayPressed) {
  Pointers.Press(1, 60);
  Pointers.Press(2, 64);
  // Ends what sounds without forgetting the pointers, so a finger still down can play again after
  // the strip returns.
  Pointers.Silence();
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}, {64, false}}));
  EXPECT_TRUE(Pointers.Holds(1) && Pointers.Holds(2));
  Pointers.Drag(1, 67);  // the strip back under it
  Pointers.LiftAll();
  // The drag to 67 adds no second end for 60, which Silence already ended, and LiftAll ends only
  // the one note still sounding.
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}, {64, false}, {67, true}, {67, false}}));
  EXPECT_FALSE(Pointers.Any());
}

// A finger's slide on a clock of the test's own: a time from a start.
class FingerSlide : public StripPointersTest {
 protected:
  // Times are handed in rather than read from a clock, so the tests need no waiting and give the
  // same result on each run.
  Steady::time_point At(int millis) const { return Start + milliseconds(millis); }
  Steady::time_point Start{};
};

TEST_F(FingerSlide, GivenASlipAcrossKeysThenOnlyTheKeyItRestsOnPlays) {
  Pointers.Press(1, 60, Finger, At(0));
  // 60 ends as soon as the finger leaves it, while 62 only starts to wait. Each later key replaces
  // the one waiting, so 62 and 64 never sound.
  Pointers.Drag(1, 62, At(150));
  Pointers.Drag(1, 64, At(180));
  Pointers.Drag(1, 65, At(210));
  Pointers.Settle(At(300));  // on 65 for 90 ms: not yet
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}}));
  // The time of the next Settle worth making, counted from the arrival on 65 at 210. Once nothing
  // waits it is empty.
  EXPECT_EQ(Pointers.SettlesAt(), At(210) + host::StripPointers::Rest);
  Pointers.Settle(At(330));
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {65, true}}));
  EXPECT_EQ(Pointers.SettlesAt(), std::nullopt);
  Pointers.Lift(1);
  EXPECT_EQ(Played.back(), (std::pair{65, false}));
}

TEST_F(FingerSlide, GivenAFingerLiftedBeforeItRestsThenTheKeySlidToNeverSounds) {
  Pointers.Press(1, 60, Finger, At(0));
  Pointers.Drag(1, 62, At(200));
  Pointers.Lift(1);
  // The lift also drops the key waiting, so a late Settle finds nothing to play.
  Pointers.Settle(At(1000));
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}}));
}

TEST_F(FingerSlide, GivenMovesWithinTheKeySlidToThenTheRestCountsFromArriving) {
  Pointers.Press(1, 60, Finger, At(0));
  Pointers.Drag(1, 62, At(100));
  Pointers.Drag(1, 62, At(150));
  Pointers.Drag(1, 62, At(200));
  // 120 ms after arriving at 100 but only 20 after the last move: were each move to restart the
  // wait, a trembling finger would never play.
  Pointers.Settle(At(220));
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {62, true}}));
}

TEST_F(FingerSlide, GivenAFingerBackOnItsKeyBeforeLeavingItLongThenTheKeyPlaysAgainOnlyAfterARest) {
  Pointers.Press(1, 60, Finger, At(0));
  Pointers.Drag(1, 61, At(50));
  Pointers.Drag(1, 60, At(80));
  // Counted from the return at 80: 70 ms is too short, and the 120 reached at 200 is enough. The
  // key had already ended at 50, so going back to it is an arrival like any other.
  Pointers.Settle(At(150));
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}}));
  Pointers.Settle(At(200));
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {60, true}}));
}

TEST_F(FingerSlide, GivenTheMouseAndAFingerThenTheMouseGlidesAtOnceWhileTheFingerWaits) {
  Pointers.Press(1, 48, false, At(0));
  Pointers.Press(2, 72, Finger, At(0));
  Pointers.Drag(1, 50, At(10));
  Pointers.Drag(2, 74, At(10));
  EXPECT_EQ(Played, (Notes{{48, true}, {72, true}, {48, false}, {50, true}, {72, false}}));
  // A wait of exactly Rest is enough; the limit itself counts.
  Pointers.Settle(At(10) + host::StripPointers::Rest);
  EXPECT_EQ(Played.back(), (std::pair{74, true}));
}

}  // namespace
