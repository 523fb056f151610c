// The page's strip below the picture: where the picture goes with it, which frames draw it, and
// what the pointers on it play.
#include "host/web/web_strip.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "host/options.h"
#include "host/web/web_presenter.h"
#include "pc/machine.h"
#include "pc/pc_test_support.h"

namespace {

using host::KeyboardStrip;
using host::PixelRect;
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Notes = std::vector<std::pair<int, bool>>;

constexpr int Width = 1280, Height = 1120;  // a 1280 x 960 picture and the strip under it

class WebStripTest : public testing::Test {
 protected:
  WebStripTest() : Scope(Machine) {
    // A grey cell at the screen's bottom left, to find the picture's last row by.
    uint8_t* cells = Machine.Video.Memory(Machine.Video.TextSegment());
    cells[24 * 160] = ' ';
    cells[24 * 160 + 1] = 0x70;
    Presenter.Resize(Width, Height);
  }

  uint32_t At(int x, int y) const {
    const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  // A point below the black keys on a white key.
  std::pair<int, int> OnKey(int note) const {
    KeyboardStrip strip = Strip.In(Width, Height);
    PixelRect key = strip.KeyRect(note);
    return {key.X + key.Width / 2, key.Y + key.Height * 3 / 4};
  }

  pc::Machine Machine;
  pc::MachineScope Scope;
  host::HostOptions Options;
  host::PianoKeys Piano;
  host::SoundingNotes Sounding;
  Notes Played;
  host::WebStrip Strip{Machine, Piano, Sounding, Options, [this](int note, bool on) { Played.emplace_back(note, on); }};
  std::vector<uint8_t> Pixels;
  std::vector<PixelRect> Drawn;
  host::WebPresenter Presenter{Machine,
                               [this](const uint8_t* rgba, int w, int h, PixelRect part) {
                                 Pixels.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
                                 Drawn.push_back(part);
                               },
                               &Strip};
};

TEST_F(WebStripTest, GivenTheStripOnThenThePictureFillsTheRowsAboveItAndTheStripIsDrawnBelow) {
  Steady::time_point now = Steady::now();
  ASSERT_TRUE(Presenter.Present(now));
  ASSERT_EQ(Drawn.back(), (PixelRect{0, 0, Width, Height}));
  // The text screen's 720 x 400 picture, scaled to 1280 x 960 at the top, the strip's edge under it.
  EXPECT_DOUBLE_EQ(Presenter.MickeysPerPixel(), 400.0 / 960);
  EXPECT_EQ(At(0, 959), 0xAAAAAAu);
  EXPECT_EQ(At(0, 960), 0x505050u);
  auto [x, y] = OnKey(60);
  EXPECT_EQ(At(x, y), 0xF2F2F2u);
}

TEST_F(WebStripTest, GivenANoteSoundingThenTheNextFrameDrawsTheStripAloneWithItsKeyLit) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  EXPECT_FALSE(Presenter.FrameDue(now + milliseconds(20)));
  const std::array<uint8_t, 3> on{0x90, 60, 0x40};
  Sounding.Take(on);
  ASSERT_TRUE(Presenter.FrameDue(now + milliseconds(20)));
  ASSERT_TRUE(Presenter.Present(now + milliseconds(20)));
  EXPECT_EQ(Drawn.back(), (PixelRect{0, 960, Width, 160}));
  auto [x, y] = OnKey(60);
  EXPECT_EQ(At(x, y), 0x78C8F0u);
  EXPECT_FALSE(Presenter.FrameDue(now + milliseconds(40)));
}

TEST_F(WebStripTest, GivenTheStripTurnedOffThenTheWholeCanvasIsThePicturesAgain) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  Strip.TurnOn(false);
  Presenter.Resize(Width, 960);
  ASSERT_TRUE(Presenter.FrameDue(now + milliseconds(20)));
  Presenter.Present(now + milliseconds(20));
  EXPECT_EQ(Drawn.back(), (PixelRect{0, 0, Width, 960}));
  EXPECT_FALSE(Strip.In(Width, 960).Shown());
  EXPECT_DOUBLE_EQ(Presenter.MickeysPerPixel(), 400.0 / 960);
}

TEST_F(WebStripTest, GivenPointersThenThoseOnTheStripPlayItsKeysAndThePcsMouseGetsTheRest) {
  auto [x60, y] = OnKey(60);
  auto [x64, unused] = OnKey(64);
  EXPECT_FALSE(Strip.Press(1, x60, 500, true, Width, Height));  // on the picture
  EXPECT_FALSE(Strip.Move(1, x60, 500, Width, Height));
  EXPECT_TRUE(Strip.Press(2, x60, y, true, Width, Height));
  EXPECT_TRUE(Strip.Press(3, x64, y, true, Width, Height));
  EXPECT_TRUE(Strip.Press(4, x64, y, false, Width, Height));  // another button plays nothing
  EXPECT_TRUE(Strip.Move(5, x64, y, Width, Height));          // over the strip, not pressed
  EXPECT_TRUE(Strip.Move(2, x60, 500, Width, Height));        // a drag off the keys is the strip's still
  EXPECT_TRUE(Strip.Lift(3));
  EXPECT_FALSE(Strip.Lift(4));
  EXPECT_FALSE(Strip.Lift(1));
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}, {64, false}}));
}

TEST_F(WebStripTest, GivenTheStripTurnedOffUnderAFingerThenItsNoteEnds) {
  auto [x, y] = OnKey(60);
  Strip.Press(1, x, y, true, Width, Height);
  Strip.TurnOn(false);
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}}));
  EXPECT_FALSE(Strip.Press(2, x, y, true, Width, Height));
}

}  // namespace
