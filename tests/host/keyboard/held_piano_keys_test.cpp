// The letter rows' held keys, as the window and the page share them.
#include "host/keyboard/held_piano_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Held = host::HeldPianoKeys<std::string>;

TEST(HeldPianoKeys, GivenAKeyHeldThenItsRepeatsAndASecondPressStartNoNote) {
  Held held;
  EXPECT_TRUE(held.Press("KeyZ", 48, false));
  EXPECT_FALSE(held.Press("KeyZ", 48, true));
  // A key held is refused by its identity, not by its note: this press is no repeat and brings 60,
  // yet the first press still owns the key.
  EXPECT_FALSE(held.Press("KeyZ", 60, false));
  EXPECT_TRUE(held.Press("KeyX", 50, false));
}

TEST(HeldPianoKeys, GivenTheOctaveMovedWhileAKeyWasHeldWhenItIsLetGoThenTheNoteItStartedEnds) {
  Held held;
  held.Press("KeyZ", 48, false);
  // The note comes from the press, so 48 ends whatever the rows would give now; the second release
  // finds nothing left to end.
  EXPECT_EQ(held.Release("KeyZ"), 48);
  EXPECT_EQ(held.Release("KeyZ"), std::nullopt);
  EXPECT_EQ(held.Release("KeyQ"), std::nullopt);
  EXPECT_TRUE(held.Empty());
}

TEST(HeldPianoKeys, GivenKeysHeldWhenAllAreLetGoThenEachNoteEndsOnceAndNoneIsHeld) {
  Held held;
  held.Press("KeyZ", 48, false);
  held.Press("KeyQ", 60, false);
  // The order is part of the check: 60 comes first although KeyZ was pressed first.
  EXPECT_EQ(held.ReleaseAll(), (std::vector<uint8_t>{60, 48}));
  EXPECT_TRUE(held.Empty());
  EXPECT_TRUE(held.ReleaseAll().empty());
  EXPECT_TRUE(held.Press("KeyZ", 48, false));
}

}  // namespace
