/*
 * Feeds MouseButtons presses and releases at made-up times and checks the mask that Down gives
 * back. The caller passes the time to Press and Down, so no test sleeps or depends on the
 * machine's speed. Release takes no time: whether a button still shows after it depends on how
 * long ago its press was.
 */
#include "host/shared/mouse_buttons.h"

#include <gtest/gtest.h>

#include "pc/mouse_driver.h"

namespace {

using host::MouseButtons;
using std::chrono::milliseconds;

const MouseButtons::Clock::time_point Start{};

TEST(MouseButtons, GivenAClickFasterThanAPollThenItShowsDownForTheShortestPress) {
  MouseButtons buttons;
  buttons.Press(pc::LeftButton, Start);
  buttons.Release(pc::LeftButton);
  EXPECT_EQ(buttons.Down(Start), pc::LeftButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(49)), pc::LeftButton);
  EXPECT_EQ(buttons.Down(Start + MouseButtons::ShortestPress), 0);
}

TEST(MouseButtons, GivenALongPressThenTheReleaseShowsAtOnce) {
  MouseButtons buttons;
  buttons.Press(pc::RightButton, Start);
  EXPECT_EQ(buttons.Down(Start + milliseconds(500)), pc::RightButton);
  buttons.Release(pc::RightButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(501)), 0);
}

// At 60 ms the left press is 60 ms old and gone, the middle one only 20 ms old; at 90 ms the
// middle one is 50 ms old and gone too.
TEST(MouseButtons, GivenButtonsPressedApartThenEachKeepsItsOwnTime) {
  MouseButtons buttons;
  buttons.Press(pc::LeftButton, Start);
  buttons.Press(pc::MiddleButton, Start + milliseconds(40));
  buttons.Release(pc::LeftButton);
  buttons.Release(pc::MiddleButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(60)), pc::MiddleButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(90)), 0);
}

// The first click's release must not carry over to the second press, which has none and so still
// shows 170 ms later.
TEST(MouseButtons, GivenAButtonPressedAgainWhileItsClickStillShowsThenItStaysDown) {
  MouseButtons buttons;
  buttons.Press(pc::LeftButton, Start);
  buttons.Release(pc::LeftButton);
  buttons.Press(pc::LeftButton, Start + milliseconds(30));
  EXPECT_EQ(buttons.Down(Start + milliseconds(200)), pc::LeftButton);
}

}  // namespace
