// The page's canvas: the strip first during the practice, its keys never narrower than a finger,
// and the picture as large as the rest holds with even staff lines; on the text screens the
// picture keeps its room.
#include "host/keyboard/strip_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard/strip_drawing.h"
#include "host/keyboard/strip_row.h"
#include "host/picture/even_lines.h"

namespace {

using host::CanvasLayout;
using host::NoteSpan;
using host::SpanChoice;

struct SpanCase {
  // Names the test through the generator below, so it must be unique and hold only letters, digits
  // or underscores.
  const char* Name;
  NoteSpan Notes;
  // The most white keys the width holds at a finger's size, and the octaves the player has moved
  // the strip, negative for down.
  int MostWhiteKeys, Shift;
  // Empty where not even one octave fits; otherwise the span, which ways it can still move, and
  // the shift really taken.
  std::optional<SpanChoice> Chosen;
};

class Span : public testing::TestWithParam<SpanCase> {};

TEST_P(Span, GivenTheNotesAndTheKeysThatFitThenTheStripSpansWholeOctaves) {
  const SpanCase& c = GetParam();
  // A span runs from C to C, so n octaves need 7n + 1 white keys. Notes 29 to 93 widen to 24 to
  // 96, six octaves or 43 keys: 50 hold them all, 16 hold only two octaves (15 keys). Those start
  // at 48, the middle of the possible 24 to 72, so a shift of 5 is held to 2 and one of -3 to -2.
  // With room for 7 keys even one octave, 8 keys, is too wide.
  EXPECT_EQ(host::ChooseSpan(c.Notes, c.MostWhiteKeys, c.Shift), c.Chosen);
}

// C Position asks C3 to G4; every note on the staff and above and below it, F1 to A6.
INSTANTIATE_TEST_SUITE_P(
    Table, Span,
    testing::Values(SpanCase{"CPositionOnAPhone", {48, 67}, 16, 0, SpanChoice{{48, 2}, {}, 0}},
                    SpanCase{"OneOctaveShowsTwo", {60, 67}, 36, 0, SpanChoice{{60, 2}, {}, 0}},
                    SpanCase{"EndingOnACTakesNoOctaveMore", {48, 72}, 36, 0, SpanChoice{{48, 2}, {}, 0}},
                    SpanCase{"AllNotesWideEnough", {29, 93}, 50, 0, SpanChoice{{24, 6}, {}, 0}},
                    SpanCase{"AllNotesOnAPhoneFromTheMiddle", {29, 93}, 16, 0, SpanChoice{{48, 2}, {true, true}, 0}},
                    SpanCase{"AllNotesMovedToTheTop", {29, 93}, 16, 5, SpanChoice{{72, 2}, {true, false}, 2}},
                    SpanCase{"AllNotesMovedToTheBottom", {29, 93}, 16, -3, SpanChoice{{24, 2}, {false, true}, -2}},
                    SpanCase{"NotAnOctaveFits", {48, 67}, 7, 0, std::nullopt}),
    [](const testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.Name); });

// The staff lines of a 640 x 480 question screen.
const std::vector<int> VgaLines = {119, 142, 165, 188, 211, 280, 303, 326, 349, 372};

struct RoomCase {
  const char* Name;
  int Width, Height;
  // Device pixels to one CSS pixel; the sizes above are in device pixels.
  double Ratio;
};

class PracticeCanvas : public testing::TestWithParam<RoomCase> {};

TEST_P(PracticeCanvas, GivenThePracticeThenTheStripShowsWithFingerWideKeysAndThePictureWithEvenLinesAboveIt) {
  const RoomCase& c = GetParam();
  CanvasLayout layout = host::LayOutCanvas({c.Width, c.Height, c.Ratio}, {640, 480, true, VgaLines}, {true, {48, 67}, 0});
  const host::KeyboardStrip& strip = layout.Strip;
  ASSERT_TRUE(strip.Shown()) << layout.Why;
  EXPECT_TRUE(layout.Why.empty());
  EXPECT_EQ(layout.Canvas.Width, c.Width);
  EXPECT_LE(layout.Canvas.Height, c.Height);
  EXPECT_EQ(strip.WindowWidth(), c.Width);
  // The strip ends on the canvas's last row, with no gap left below it.
  EXPECT_EQ(strip.Top() + strip.StripHeight(), layout.Canvas.Height);
  for (int note = strip.Lowest(); note <= strip.Highest(); ++note)
    if (!host::KeyboardStrip::IsBlack(note)) {
      // A finger's width is 24 CSS pixels, and one pixel of slack allows for rounding. At a ratio
      // of 3 that is at least 71: the upright phone's 1170 pixels over 15 white keys give 78.
      EXPECT_GE(strip.KeyRect(note).Width, 24 * c.Ratio - 1) << note;
    }
  EXPECT_GE(strip.RowHeight(), 11 * c.Ratio);
  // Whole octaves may show more than was asked, but never less than 48 to 67.
  EXPECT_LE(strip.Lowest(), 48);
  EXPECT_GE(strip.Highest(), 67);
  // The picture: 4:3, whole, above the strip, its staff lines even.
  host::ScreenRect picture = layout.Picture;
  EXPECT_EQ(picture.Y + picture.Height, strip.Top());
  // Compared by cross products to stay in whole numbers; a width rounded by one pixel moves the
  // difference by 3.
  EXPECT_LE(std::abs(picture.Width * 3 - picture.Height * 4), 3);
  EXPECT_GE(picture.X, 0);
  EXPECT_LE(picture.X + picture.Width, c.Width);
  EXPECT_TRUE(layout.WholeRows);
  // Scaling 480 rows to another height can round the gaps between staff lines differently, so the
  // height has to be one that keeps them equal.
  EXPECT_TRUE(host::LinesEven(480, picture.Height, VgaLines)) << picture.Height;
}

// The sizes, the page's box under its header.
INSTANTIATE_TEST_SUITE_P(Table, PracticeCanvas,
                         testing::Values(RoomCase{"PhoneUpright", 1170, 1800, 3}, RoomCase{"PhoneOnItsSide", 2532, 690, 3},
                                         RoomCase{"Tablet", 2048, 1236, 2}, RoomCase{"LaptopWindow", 1366, 490, 1},
                                         RoomCase{"OddRatio", 1501, 1100, 1.5}),
                         [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.Name); });

// The table above runs as Table/PracticeCanvas, so these plain tests can share the suite's name.
TEST(PracticeCanvas, GivenRoomForATwiceSizedPictureThenItIsPixelForPixel) {
  CanvasLayout layout = host::LayOutCanvas({2048, 1236, 2}, {640, 480, true, VgaLines}, {true, {48, 67}, 0});
  // Twice 480 is 960, which leaves 276 of the 1236 rows for the strip; three times would be 1440
  // and not fit.
  EXPECT_EQ(layout.Picture.Height, 960);
  EXPECT_EQ(layout.Picture.Width, 1280);
}

TEST(PracticeCanvas, GivenAPageTooNarrowOrTooLowThenThePictureIsAloneAndThePageIsToldWhy) {
  host::ShownPicture question{640, 480, true, VgaLines};
  // At a ratio of 3 a white key needs 72 pixels, so 570 hold 7 keys, one short of an octave with
  // its closing C. The other page is wide enough but only 300 high.
  CanvasLayout narrow = host::LayOutCanvas({570, 2400, 3}, question, {true, {48, 67}, 0});
  CanvasLayout low = host::LayOutCanvas({1366, 300, 1}, question, {true, {48, 67}, 0});
  for (const CanvasLayout* layout : {&narrow, &low}) {
    EXPECT_FALSE(layout->Strip.Shown());
    EXPECT_FALSE(layout->Why.empty());
    // Without a strip the canvas shrinks to the picture, so no empty band is left around it.
    EXPECT_EQ(layout->Canvas, (host::WindowSize{layout->Picture.Width, layout->Picture.Height}));
    EXPECT_TRUE(host::LinesEven(480, layout->Picture.Height, VgaLines)) << layout->Picture.Height;
  }
  // The two reasons must differ, for the page to tell a lack of width from a lack of height.
  EXPECT_NE(narrow.Why, low.Why);
  EXPECT_LE(low.Picture.Height, 300);
}

TEST(PracticeCanvas, GivenTheStripOffThenThePictureIsAloneWithEvenLinesAndNothingToSay) {
  CanvasLayout layout = host::LayOutCanvas({1366, 490, 1}, {640, 480, true, VgaLines}, {false, {48, 67}, 0});
  EXPECT_FALSE(layout.Strip.Shown());
  EXPECT_TRUE(layout.Why.empty());
  EXPECT_EQ(layout.Picture.Height, 480);  // a whole scale that loses little
  // The canvas is 640 wide, not the page's 1366: it takes the picture's size.
  EXPECT_EQ(layout.Canvas, (host::WindowSize{640, 480}));
}

TEST(TextScreenCanvas, GivenRoomBelowTheWholePictureThenTheStripTakesItAndElseWaitsForThePractice) {
  host::ShownPicture menu{720, 400, false, {}};
  CanvasLayout upright = host::LayOutCanvas({1170, 1800, 3}, menu, {true, {36, 96}, 0});
  // The 720 x 400 text screen is shown at 4:3 like the others: 1170 * 3 / 4 is 877.5, rounded to
  // 878. That leaves 922 rows below it.
  EXPECT_EQ(upright.Picture, (host::ScreenRect{0, 0, 1170, 878}));
  EXPECT_FALSE(upright.WholeRows);
  ASSERT_TRUE(upright.Strip.Shown());
  EXPECT_EQ(upright.Strip.Top(), 878);
  // Notes 36 to 96 ask for five octaves, but 1170 pixels hold 16 keys of 72, enough for two
  // octaves (15) and not for three (22).
  EXPECT_EQ(upright.Strip.Span().Octaves, 2);

  // Here the height is the limit: the picture takes all 490 rows, and a text screen does not
  // shrink to make room for the strip.
  CanvasLayout laptop = host::LayOutCanvas({1366, 490, 1}, menu, {true, {36, 96}, 0});
  EXPECT_FALSE(laptop.Strip.Shown());
  EXPECT_EQ(laptop.Picture.Height, 490);  // the picture keeps the room it has alone
  EXPECT_FALSE(laptop.Why.empty());
}

TEST(PracticeCanvas, GivenMoreOctavesThanFitThenTheRowHoldsButtonsLargeEnoughToTouch) {
  CanvasLayout layout = host::LayOutCanvas({1170, 1800, 3}, {640, 480, true, VgaLines}, {true, {29, 93}, 0});
  ASSERT_TRUE(layout.Strip.Shown());
  EXPECT_EQ(layout.Strip.Span().Octaves, 2);
  // Two of the six octaves show, taken from the middle, so there are more on both sides and both
  // buttons are live.
  EXPECT_TRUE(layout.Strip.Octave().Down && layout.Strip.Octave().Up);
  host::PixelRect down = layout.Strip.ButtonRect(-1), up = layout.Strip.ButtonRect(1);
  // At least 28 CSS pixels high, which is 84 device pixels at this ratio.
  EXPECT_GE(down.Height, 28 * 3);
  EXPECT_EQ(down.X, 0);
  EXPECT_EQ(up.X + up.Width, 1170);
  EXPECT_EQ(layout.Strip.ButtonAt(down.X + 2, down.Y + 2), -1);
  EXPECT_EQ(layout.Strip.ButtonAt(up.X + 2, up.Y + 2), 1);
  // 585 is the middle of the row, between the buttons, where a touch moves nothing. The buttons'
  // own points are no keys either, so one touch cannot both play and shift.
  EXPECT_EQ(layout.Strip.ButtonAt(585, down.Y + 2), std::nullopt);
  EXPECT_EQ(layout.Strip.KeyAt(down.X + 2, down.Y + 2), std::nullopt);
}

// A phone's pixels are a third of a CSS pixel: the font's own size there is too small to read.
TEST(PracticeCanvas, GivenAPhoneRowTooNarrowForTheWholeLineThenItIsShortenedAtAReadableSize) {
  CanvasLayout layout = host::LayOutCanvas({1170, 1800, 3}, {640, 480, true, VgaLines}, {true, {29, 93}, 0});
  ASSERT_TRUE(layout.Strip.Shown());
  host::StripRowFacts facts;
  facts.PianoKeysUsable = facts.PianoKeysOn = facts.Touch = true;
  facts.Sound = "answers on the built-in synth";
  facts.PianoToggle = "";
  auto [scale, line] = host::StripRowText(layout.Strip, facts);
  // The line loses parts before its letters lose size: the scale stays the row's own.
  EXPECT_EQ(scale, layout.Strip.RowScale()) << line;
  EXPECT_GT(scale, 1);
  // The part that tells how to end the practice is the one given up.
  EXPECT_EQ(line, "piano keys on \u00B7 answers on the built-in synth");
  // Each character is 8 pixels wide before scaling. The line has 45 characters, the middle dot
  // counted once though it takes two bytes, so it needs 360 pixels times the scale.
  EXPECT_LE(host::Utf8Length(line) * 8 * scale, layout.Strip.RowTextWidth());
}

}  // namespace
