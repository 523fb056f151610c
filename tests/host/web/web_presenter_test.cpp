#include "host/web/web_presenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "host/picture/picture_scaler.h"
#include "host/picture/screen_frame.h"
#include "pc/machine.h"
#include "pc/pc_test_support.h"

namespace {

using host::PixelRect;
using host::WebPresenter;
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The canvas as the page keeps it: each frame's pixels land where the part says.
struct Canvas {
  std::vector<uint8_t> Pixels;
  std::vector<PixelRect> Parts;
  // The pixels given are those of the whole canvas, but only the rows and columns of the part are
  // copied. A change outside the part therefore stays out of Pixels and fails the comparison with
  // the full picture.
  void Show(const uint8_t* rgba, int width, int height, PixelRect part) {
    Pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = part.Y; y < part.Y + part.Height; ++y)
      std::copy_n(rgba + (static_cast<size_t>(y) * width + part.X) * 4, part.Width * 4,
                  Pixels.begin() + (static_cast<ptrdiff_t>(y) * width + part.X) * 4);
    Parts.push_back(part);
  }
};

// What the window draws of the same picture at the same size: the scaler's pixels in their place.
std::vector<uint8_t> Expected(const host::Picture& picture, int width, int height) {
  // The picture has three bytes a pixel and the scaler's source four. Filling with 0xFF first
  // leaves each fourth byte opaque when the colours are copied in.
  std::vector<uint8_t> source(static_cast<size_t>(picture.Width) * picture.Height * 4, 0xFF);
  for (size_t i = 0, j = 0; i < picture.Rgb.size(); i += 3, j += 4) std::copy_n(&picture.Rgb[i], 3, &source[j]);
  std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
  // Makes the bars beside the picture opaque black, as the scaler draws only inside the picture's
  // place.
  for (size_t i = 3; i < canvas.size(); i += 4) canvas[i] = 0xFF;
  host::ScreenRect place = host::PlaceScreen(picture.Width, picture.Height, width, height);
  host::PictureScaler scaler(picture.Width, picture.Height, place.Width, place.Height);
  // The target pointer starts at the picture's top left corner on the canvas, while the row stride
  // stays that of the full canvas.
  scaler.Draw(source.data(), picture.Width * 4, canvas.data() + (static_cast<size_t>(place.Y) * width + place.X) * 4,
              width * 4, {0, 0, place.Width, place.Height});
  return canvas;
}

class WebPresenterText : public testing::Test {
 protected:
  WebPresenterText() : Scope(Machine) {
    uint8_t* cells = Machine.Video.Memory(Machine.Video.TextSegment());
    cells[0] = 'C';
    cells[1] = 0x1F;
    pc::Registers regs;
    regs.DX = pc::Registers::Word(3, 5);
    pc_test::Call(0x10, 0x0200, regs);
    regs.CX = pc::Registers::Word(6, 7);
    pc_test::Call(0x10, 0x0100, regs);
    Presenter.Resize(1000, 750);
  }

  pc::Machine Machine;
  pc::MachineScope Scope;
  Canvas Shown;
  WebPresenter Presenter{Machine, [this](const uint8_t* rgba, int w, int h, PixelRect part) { Shown.Show(rgba, w, h, part); }};
};

TEST_F(WebPresenterText, GivenAScreenWhenFirstShownThenTheWholeCanvasIsTheScaledPicture) {
  Steady::time_point now = Steady::now();
  ASSERT_TRUE(Presenter.FrameDue(now));
  ASSERT_TRUE(Presenter.Present(now));
  ASSERT_EQ(Shown.Parts.size(), 1u);
  EXPECT_EQ(Shown.Parts[0], (PixelRect{0, 0, 1000, 750}));
  // The test doesn't fix which half of the blink the moment falls in, so the picture with the
  // cursor and the one without are both right.
  EXPECT_TRUE(Shown.Pixels == Expected(host::FramePicture(Machine, true, true), 1000, 750) ||
              Shown.Pixels == Expected(host::FramePicture(Machine, true, false), 1000, 750));
}

// A 1000 x 600 canvas shows the 4:3 picture 800 wide, 100 pixels of black bar on each side.
TEST_F(WebPresenterText, GivenPointsOfTheCanvasThenWhereOnThePictureTheyLie) {
  Presenter.Resize(1000, 600);
  Presenter.Present(Steady::now());
  struct Case {
    int X, Y;
    // Empty for a point on the black bars.
    std::optional<std::pair<double, double>> Fractions;
  };
  // Fractions are taken at pixel centres: x = 500 is 400 pixels into the picture, so 400.5 / 800.
  // 99 and 900 are the first columns outside it on either side.
  for (const Case& c : {Case{99, 300, std::nullopt}, Case{100, 0, std::pair{0.5 / 800, 0.5 / 600}},
                        Case{500, 300, std::pair{400.5 / 800, 300.5 / 600}},
                        Case{899, 599, std::pair{799.5 / 800, 599.5 / 600}}, Case{900, 300, std::nullopt}}) {
    std::optional<host::TapPoint> point = Presenter.OnPicture(c.X, c.Y);
    ASSERT_EQ(point.has_value(), c.Fractions.has_value()) << c.X << "," << c.Y;
    if (!point) continue;
    EXPECT_DOUBLE_EQ(point->Across, c.Fractions->first) << c.X;
    EXPECT_DOUBLE_EQ(point->Down, c.Fractions->second) << c.Y;
  }
}

TEST_F(WebPresenterText, GivenNothingChangedThenNoFrameIsDueUntilTheCursorBlinksAndThenOnlyItsCellIsDrawn) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  std::vector<uint8_t> before = Shown.Pixels;
  EXPECT_FALSE(Presenter.FrameDue(now + milliseconds(20)));
  // With the screen untouched, the next frame wanted is the cursor's turn, so the test jumps
  // straight to that moment instead of waiting.
  std::optional<Steady::time_point> next = Presenter.NextFrameWanted(now + milliseconds(20));
  ASSERT_TRUE(next);
  ASSERT_TRUE(Presenter.FrameDue(*next));
  ASSERT_TRUE(Presenter.Present(*next));
  ASSERT_EQ(Shown.Parts.size(), 2u);
  // The cursor's cell (column 5, row 3 of 9 x 16 cells) scaled by 1000/720 and 750/400, and
  // no more than a pixel around it.
  const PixelRect& part = Shown.Parts[1];
  // In whole pixels the cell spans 62 to 75 across and 90 to 120 down, so the part must lie within
  // 61 to 77 and 89 to 122.
  EXPECT_GE(part.X, 5 * 9 * 1000 / 720 - 1);
  EXPECT_LE(part.X + part.Width, 6 * 9 * 1000 / 720 + 2);
  EXPECT_GE(part.Y, 3 * 16 * 750 / 400 - 1);
  EXPECT_LE(part.Y + part.Height, 4 * 16 * 750 / 400 + 2);
  // Shows that the cursor really turned. The check after it shows that patching this one part left
  // the canvas equal to a complete picture.
  EXPECT_NE(Shown.Pixels, before);
  EXPECT_TRUE(Shown.Pixels == Expected(host::FramePicture(Machine, true, true), 1000, 750) ||
              Shown.Pixels == Expected(host::FramePicture(Machine, true, false), 1000, 750));
}

TEST_F(WebPresenterText, GivenTheCanvasResizedThenTheNextFrameDrawsItWholeAtTheNewSize) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  Presenter.Resize(640, 480);
  // The screen itself has not changed, so the new size alone must make the frame due.
  ASSERT_TRUE(Presenter.FrameDue(now + milliseconds(20)));
  Presenter.Present(now + milliseconds(20));
  EXPECT_EQ(Shown.Parts.back(), (PixelRect{0, 0, 640, 480}));
}

TEST_F(WebPresenterText, GivenTheScreenChangedThenAFrameIsDueAndShowsIt) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  Machine.Seen.Note();
  // A cell is a character byte and an attribute byte, so offset 2 is the second cell's character.
  // One changed cell still brings a redraw of the whole canvas.
  Machine.Video.Memory(Machine.Video.TextSegment())[2] = 'X';
  ASSERT_TRUE(Presenter.FrameDue(now + milliseconds(20)));
  Presenter.Present(now + milliseconds(20));
  EXPECT_EQ(Shown.Parts.back(), (PixelRect{0, 0, 1000, 750}));
}

// The page turning the cursor's blink while the program sleeps, and the program woken after the
// page turned it `Turns` times and its clock passed `ClockTurns` turns (the page's timers may run
// a turn behind the clock): the canvas then shows the cursor as the clock has it.
struct PageTurns {
  int Turns = 0, ClockTurns = 1;
};

class WebPresenterPageBlink : public WebPresenterText, public testing::WithParamInterface<PageTurns> {};

TEST_P(WebPresenterPageBlink, GivenTheBlinkTurnedByThePageWhenTheProgramWakesThenTheCanvasShowsTheCursorAsTheClockHasIt) {
  const PageTurns turns = GetParam();
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  // Finds out which half of the blink the canvas starts in, since the cursor expected at the end
  // is worked out from it.
  const bool cursorShown = Shown.Pixels == Expected(host::FramePicture(Machine, true, true), 1000, 750);
  Steady::time_point handed = now + milliseconds(1);
  std::optional<WebPresenter::PageBlink> blink = Presenter.BlinkForPage(handed);
  ASSERT_TRUE(blink);
  EXPECT_FALSE(Presenter.NextFrameWanted(handed, true)) << "nothing but the blink to wake for";
  // The page's last look of the part lands on the canvas.
  const std::vector<uint8_t>& look = turns.Turns % 2 ? blink->Other : blink->Shown;
  // The page's two looks hold only the part, with rows packed at its width, so each row is copied
  // to its own place on the 1000 pixel wide canvas.
  for (int y = 0; y < blink->Part.Height; ++y)
    std::copy_n(look.begin() + static_cast<ptrdiff_t>(y) * blink->Part.Width * 4, blink->Part.Width * 4,
                Shown.Pixels.begin() + ((static_cast<ptrdiff_t>(blink->Part.Y) + y) * 1000 + blink->Part.X) * 4);
  // The page has changed the canvas on its own, so the presenter is told the number of turns
  // before it is asked for another frame.
  Presenter.BlinkTurned(turns.Turns);

  // Lands half a period after the clock's last turn, well away from either edge. With ClockTurns =
  // 2 that is FirstTurn plus one and a half periods after the handover.
  Steady::time_point woken = handed + blink->FirstTurn + (turns.ClockTurns - 1) * blink->Period + blink->Period / 2;
  // If no frame is due, the canvas must already be right as the page left it.
  if (Presenter.FrameDue(woken)) Presenter.Present(woken);
  // An odd number of turns flips the cursor and an even number brings it back: shown at the start,
  // it is hidden after 1 or 3 turns and shown after 2.
  const bool cursorNow = cursorShown != (turns.ClockTurns % 2 == 1);
  EXPECT_TRUE(Shown.Pixels == Expected(host::FramePicture(Machine, true, cursorNow), 1000, 750));
}

// The page has turned as often as the clock or once less, with odd and even counts of both.
INSTANTIATE_TEST_SUITE_P(Turns, WebPresenterPageBlink,
                         testing::Values(PageTurns{.Turns = 0, .ClockTurns = 1}, PageTurns{.Turns = 1, .ClockTurns = 1},
                                         PageTurns{.Turns = 1, .ClockTurns = 2}, PageTurns{.Turns = 2, .ClockTurns = 2},
                                         PageTurns{.Turns = 2, .ClockTurns = 3}, PageTurns{.Turns = 3, .ClockTurns = 3}),
                         [](const testing::TestParamInfo<PageTurns>& info) {
                           return "Page" + std::to_string(info.param.Turns) + "Clock" + std::to_string(info.param.ClockTurns);
                         });

// What else would change the picture keeps the blink with the program.
struct KeptBlink {
  const char* Name;
  std::function<void(pc::Machine&, WebPresenter&)> Change;
};

class WebPresenterKeptBlink : public WebPresenterText, public testing::WithParamInterface<KeptBlink> {};

TEST_P(WebPresenterKeptBlink, GivenMoreThanTheCursorToTurnThenThePageIsNotHandedTheBlink) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  // The blink must be handed over first, so that the refusal at the same moment below can come
  // only from the change.
  ASSERT_TRUE(Presenter.BlinkForPage(now + milliseconds(1)));
  GetParam().Change(Machine, Presenter);
  EXPECT_FALSE(Presenter.BlinkForPage(now + milliseconds(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WebPresenterKeptBlink,
    testing::Values(KeptBlink{"ScreenWritten",
                              [](pc::Machine& machine, WebPresenter&) {
                                machine.Video.Memory(machine.Video.TextSegment())[2] = 'X';
                                machine.Seen.Note();
                              }},
                    KeptBlink{"TextBlinks",
                              [](pc::Machine& machine, WebPresenter&) {
                                // Bit 7 of the attribute makes the first cell's character blink,
                                // so the cursor is no longer the only thing that turns.
                                machine.Video.Memory(machine.Video.TextSegment())[1] |= 0x80;
                                machine.Seen.Note();
                              }},
                    KeptBlink{"CursorHidden",
                              [](pc::Machine&, WebPresenter&) {
                                pc::Registers regs;
                                // Bit 5 of the start line hides the cursor, which leaves no blink
                                // to hand over.
                                regs.CX = pc::Registers::Word(0x20, 0);
                                pc_test::Call(0x10, 0x0100, regs);
                              }},
                    KeptBlink{"CanvasResized", [](pc::Machine&, WebPresenter& presenter) { presenter.Resize(640, 480); }}),
    [](const testing::TestParamInfo<KeptBlink>& info) { return std::string(info.param.Name); });

}  // namespace
