#include "host/window/window_mouse.h"

#include <gtest/gtest.h>

#include "pc/mouse_driver.h"

namespace {

using host::WindowButtons;
using std::chrono::milliseconds;

const WindowButtons::Clock::time_point Start{};

TEST(WindowButtons, GivenAClickFasterThanAPollThenItShowsDownForTheShortestPress) {
  WindowButtons buttons;
  buttons.Press(pc::LeftButton, Start);
  buttons.Release(pc::LeftButton);
  EXPECT_EQ(buttons.Down(Start), pc::LeftButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(49)), pc::LeftButton);
  EXPECT_EQ(buttons.Down(Start + WindowButtons::ShortestPress), 0);
}

TEST(WindowButtons, GivenALongPressThenTheReleaseShowsAtOnce) {
  WindowButtons buttons;
  buttons.Press(pc::RightButton, Start);
  EXPECT_EQ(buttons.Down(Start + milliseconds(500)), pc::RightButton);
  buttons.Release(pc::RightButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(501)), 0);
}

TEST(WindowButtons, GivenButtonsPressedApartThenEachKeepsItsOwnTime) {
  WindowButtons buttons;
  buttons.Press(pc::LeftButton, Start);
  buttons.Press(pc::MiddleButton, Start + milliseconds(40));
  buttons.Release(pc::LeftButton);
  buttons.Release(pc::MiddleButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(60)), pc::MiddleButton);
  EXPECT_EQ(buttons.Down(Start + milliseconds(90)), 0);
}

TEST(WindowButtons, GivenAButtonPressedAgainWhileItsClickStillShowsThenItStaysDown) {
  WindowButtons buttons;
  buttons.Press(pc::LeftButton, Start);
  buttons.Release(pc::LeftButton);
  buttons.Press(pc::LeftButton, Start + milliseconds(30));
  EXPECT_EQ(buttons.Down(Start + milliseconds(200)), pc::LeftButton);
}

}  // namespace
