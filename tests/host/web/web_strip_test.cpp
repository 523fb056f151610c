// The page's strip below the picture: the canvas it lays out with the picture, which frames draw
// it, and what the pointers on it play.
#include "host/web/web_strip.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "graphics/graphics_start.h"
#include "host/options.h"
#include "host/web/web_presenter.h"
#include "pc/bgi/bgi.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/answer_verdict.h"
#include "practice/grand_staff.h"
#include "practice/practice_range.h"

namespace {

using host::KeyboardStrip;
using host::PixelRect;
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Notes = std::vector<std::pair<int, bool>>;

// A page's box of 1280 x 1200 device pixels, one to a CSS pixel: the menu's 720 x 400 picture as
// 1280 x 960, and the strip under it.
constexpr host::CanvasRoom Box{1280, 1200, 1};
constexpr int PictureRows = 960;

class WebStripTest : public testing::Test {
 protected:
  WebStripTest() : Scope(Machine) {
    // A grey cell at the screen's bottom left, to find the picture's last row by.
    uint8_t* cells = Machine.Video.Memory(Machine.Video.TextSegment());
    cells[24 * 160] = ' ';
    cells[24 * 160 + 1] = 0x70;
    Place(Box);
  }
  ~WebStripTest() override {
    ResetPracticeRange();
    ResetGraphicsStart();
  }

  // As the page does: the canvas the strip lays out for the box, then that size.
  host::WindowSize Place(const host::CanvasRoom& box) {
    host::WindowSize canvas = Strip.LayOut(box).Canvas;
    Presenter.Resize(canvas.Width, canvas.Height);
    return canvas;
  }

  uint32_t At(int x, int y) const {
    const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Presenter.Width() + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  // A point below the black keys on a white key.
  std::pair<int, int> OnKey(int note) const {
    PixelRect key = Strip.Keys().KeyRect(note);
    return {key.X + key.Width / 2, key.Y + key.Height * 3 / 4};
  }

  // The question screen's staff as the program draws it, C Position asked.
  void ShowStaff() {
    pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
    int16_t driver = 0, mode = 0;
    pc::DetectGraph(driver, mode);
    pc::InitGraph(driver, mode, "");
    ScreenMetrics = {static_cast<int16_t>(pc::GetMaxX()), static_cast<int16_t>(pc::GetMaxY())};
    PracticeRange = CPosition;
    pc::SetColor(15);
    DrawGrandStaff();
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

TEST_F(WebStripTest, GivenTheMenuWithRoomBelowThenThePictureKeepsItsSizeAndTheStripIsDrawnUnderIt) {
  Steady::time_point now = Steady::now();
  ASSERT_TRUE(Presenter.Present(now));
  ASSERT_EQ(Drawn.back(), (PixelRect{0, 0, Presenter.Width(), Presenter.Height()}));
  EXPECT_EQ(Presenter.Width(), 1280);
  EXPECT_DOUBLE_EQ(Presenter.MickeysPerPixel(), 400.0 / PictureRows);
  EXPECT_EQ(At(0, PictureRows - 1), 0xAAAAAAu);
  EXPECT_EQ(At(0, PictureRows), 0x505050u);
  auto [x, y] = OnKey(60);
  EXPECT_EQ(At(x, y), 0xF2F2F2u);
  EXPECT_TRUE(Strip.Why().empty());
}

TEST_F(WebStripTest, GivenANoteSoundingThenTheNextFrameDrawsTheStripAloneWithItsKeyLit) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  EXPECT_FALSE(Presenter.FrameDue(now + milliseconds(20)));
  const std::array<uint8_t, 3> on{0x90, 60, 0x40};
  Sounding.Take(on);
  ASSERT_TRUE(Presenter.FrameDue(now + milliseconds(20)));
  ASSERT_TRUE(Presenter.Present(now + milliseconds(20)));
  EXPECT_EQ(Drawn.back(), (PixelRect{0, PictureRows, 1280, Presenter.Height() - PictureRows}));
  auto [x, y] = OnKey(60);
  EXPECT_EQ(At(x, y), 0x78C8F0u);
  EXPECT_FALSE(Presenter.FrameDue(now + milliseconds(40)));
}

TEST_F(WebStripTest, GivenTheStripTurnedOffThenTheWholeCanvasIsThePicturesAgain) {
  Steady::time_point now = Steady::now();
  Presenter.Present(now);
  Strip.TurnOn(false);
  EXPECT_TRUE(Strip.LayoutChanged());
  EXPECT_EQ(Place(Box), (host::WindowSize{1280, PictureRows}));
  ASSERT_TRUE(Presenter.FrameDue(now + milliseconds(20)));
  Presenter.Present(now + milliseconds(20));
  EXPECT_EQ(Drawn.back(), (PixelRect{0, 0, 1280, PictureRows}));
  EXPECT_FALSE(Strip.Keys().Shown());
  EXPECT_TRUE(Strip.Why().empty());
}

TEST_F(WebStripTest, GivenPointersThenThoseOnTheStripPlayItsKeysAndThePcsMouseGetsTheRest) {
  auto [x60, y] = OnKey(60);
  auto [x64, unused] = OnKey(64);
  EXPECT_FALSE(Strip.Press(1, x60, 500, true));  // on the picture
  EXPECT_FALSE(Strip.Move(1, x60, 500));
  EXPECT_TRUE(Strip.Press(2, x60, y, true));
  EXPECT_TRUE(Strip.Press(3, x64, y, true));
  EXPECT_TRUE(Strip.Press(4, x64, y, false));  // another button plays nothing
  EXPECT_TRUE(Strip.Move(5, x64, y));          // over the strip, not pressed
  EXPECT_TRUE(Strip.Move(2, x60, 500));        // a drag off the keys is the strip's still
  EXPECT_TRUE(Strip.Lift(3));
  EXPECT_FALSE(Strip.Lift(4));
  EXPECT_FALSE(Strip.Lift(1));
  EXPECT_EQ(Played, (Notes{{60, true}, {64, true}, {60, false}, {64, false}}));
}

TEST_F(WebStripTest, GivenAFingerSlidingThenTheKeyItRestsOnPlaysWhenTheStripSettles) {
  auto [x60, y] = OnKey(60);
  auto [x62, unused] = OnKey(62);
  Steady::time_point now = Steady::now();
  Strip.Press(1, x60, y, true, true, now);
  Strip.Move(1, x62, y, now + milliseconds(10));
  EXPECT_EQ(Strip.ChangeAt(), now + milliseconds(10) + host::StripPointers::Rest);
  Strip.Settle(now + milliseconds(10) + host::StripPointers::Rest);
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}, {62, true}}));
}

TEST_F(WebStripTest, GivenTheStripTurnedOffUnderAFingerThenItsNoteEnds) {
  auto [x, y] = OnKey(60);
  Strip.Press(1, x, y, true);
  Strip.TurnOn(false);
  Place(Box);
  EXPECT_EQ(Played, (Notes{{60, true}, {60, false}}));
  EXPECT_FALSE(Strip.Press(2, x, y, true));
}

TEST_F(WebStripTest, GivenTheQuestionScreenThenTheStripSpansTheRangeAndEveryStaffLineIsEquallyThickAndWhite) {
  ShowStaff();
  EXPECT_TRUE(Strip.LayoutChanged());
  // A phone upright: 390 CSS pixels across at three device pixels each.
  host::WindowSize canvas = Place({1170, 1800, 3});
  Presenter.Present(Steady::now());
  const KeyboardStrip& keys = Strip.Keys();
  ASSERT_TRUE(keys.Shown());
  EXPECT_EQ(canvas.Width, 1170);
  EXPECT_EQ(keys.Lowest(), 48);  // C Position: C3 to G4
  EXPECT_EQ(keys.Span().Octaves, 2);
  host::ScreenRect picture = Strip.Layout().Picture;
  ASSERT_GT(picture.Height, 480);
  ASSERT_NE(picture.Height % 480, 0);  // an in-between size
  // Down the PC's column 250, past the clefs and the note.
  int column = picture.X + (2 * 250 + 1) * picture.Width / (2 * 640);
  std::vector<int> runs;
  int run = 0;
  for (int y = 0; y <= picture.Height; ++y) {
    uint32_t colour = y < picture.Height ? At(column, y) : 0;
    ASSERT_TRUE(colour == 0 || colour == 0xFFFFFF) << "row " << y << " is " << std::hex << colour;
    if (colour) ++run;
    else if (run) runs.push_back(run), run = 0;
  }
  ASSERT_EQ(runs.size(), 10u);
  for (int thickness : runs) EXPECT_EQ(thickness, runs.front());
}

TEST_F(WebStripTest, GivenMoreOctavesThanFitThenTheButtonsMoveTheStripAnOctaveWithinTheRange) {
  ShowStaff();
  PracticeRange = AllNotes;  // F1 to A6
  Place({1170, 1800, 3});
  ASSERT_EQ(Strip.Keys().Span().Octaves, 2);
  int lowest = Strip.Keys().Lowest();
  PixelRect up = Strip.Keys().ButtonRect(1);
  ASSERT_GT(up.Width, 0);
  EXPECT_TRUE(Strip.Press(1, up.X + up.Width / 2, up.Y + up.Height / 2, true));
  EXPECT_EQ(Strip.Keys().Lowest(), lowest + 12);
  EXPECT_TRUE(Played.empty());
  for (int press = 0; press < 5; ++press) Strip.Press(1, up.X + up.Width / 2, up.Y + up.Height / 2, true);
  EXPECT_EQ(Strip.Keys().Lowest(), 72);  // C5 to C7 holds A6, the highest
  EXPECT_EQ(Strip.Keys().ButtonRect(1).Width, 0);
  EXPECT_FALSE(Strip.LayoutChanged());
}

TEST_F(WebStripTest, GivenTheKeyAskedOutOfSightThenTheHintMovesTheStripToIt) {
  ShowStaff();
  PracticeRange = AllNotes;
  Options.HintAfter = 1;
  host::WebStrip strip{Machine, Piano, Sounding, Options, [](int, bool) {}};
  host::WindowSize canvas = strip.LayOut({1170, 1800, 3}).Canvas;
  strip.Resize(canvas.Width, canvas.Height);
  ASSERT_GT(strip.Keys().Lowest(), 29);
  Steady::time_point now = Steady::now();
  strip.Hear(AnswerVerdict{29, 31, false, 1}, now);  // F1 asked, G1 played
  std::vector<uint8_t> pixels(static_cast<size_t>(canvas.Width) * canvas.Height * 4);
  strip.Draw(pixels.data(), canvas.Width, canvas.Height, now);
  EXPECT_EQ(strip.Keys().Lowest(), 36);  // C2: the hint is F2, the octave above F1 being right too
}

// The report comes on a cleared screen after a practice ended at a question with its hint lit.
TEST_F(WebStripTest, GivenTheHintLitWhenTheScreenIsClearedForTheReportThenTheKeyIsWhiteAgain) {
  ShowStaff();
  Options.HintAfter = 1;
  host::WebStrip strip{Machine, Piano, Sounding, Options, [](int, bool) {}};
  host::WindowSize canvas = strip.LayOut(Box).Canvas;
  strip.Resize(canvas.Width, canvas.Height);
  std::vector<uint8_t> pixels(static_cast<size_t>(canvas.Width) * canvas.Height * 4);
  auto keyColour = [&](int note) {
    PixelRect key = strip.Keys().KeyRect(note);
    const uint8_t* p = &pixels[(static_cast<size_t>(key.Y + key.Height * 3 / 4) * canvas.Width + key.X + key.Width / 2) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  };
  Steady::time_point now = Steady::now();
  strip.Hear(AnswerVerdict{60, 62, false, 1}, now);
  strip.Draw(pixels.data(), canvas.Width, canvas.Height, now);
  ASSERT_EQ(keyColour(60), 0xF0D040u);
  Steady::time_point later = now + host::StripVerdict::Lit * 2;
  strip.Draw(pixels.data(), canvas.Width, canvas.Height, later);
  ASSERT_FALSE(strip.Due(later));

  pc::ClearDevice();
  ASSERT_TRUE(strip.Due(later));
  strip.Draw(pixels.data(), canvas.Width, canvas.Height, later);
  EXPECT_EQ(keyColour(60), 0xF2F2F2u);
}

TEST_F(WebStripTest, GivenNoInterfaceThenTheStripIsNotDrawnAndThePageIsToldWhy) {
  ShowStaff();
  Place(Box);
  ASSERT_TRUE(Strip.Keys().Shown());
  Strip.SetPianoUsable(false);
  EXPECT_TRUE(Strip.LayoutChanged());
  host::WindowSize canvas = Place(Box);
  Presenter.Present(Steady::now());
  EXPECT_FALSE(Strip.Keys().Shown());
  EXPECT_NE(Strip.Why().find("No MIDI interface"), std::string::npos) << Strip.Why();
  EXPECT_FALSE(Strip.Press(0, canvas.Width / 2, canvas.Height - 1, true));
}

}  // namespace
