#include "practice/grand_staff.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <set>
#include <string>

#include "pc/bgi/bgi_test_support.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/graphics_test_machine.h"
#include "practice/practice_range.h"

namespace {

using bgi_test::Point;
using practice_test::GraphicsMachine;
using practice_test::ScreenCase;
using pc_test::PrintTo;

std::set<int> Rows(std::initializer_list<int> rows) { return rows; }

// --- At 640 x 480, the figures worked out by hand ----------------------------------------------

struct NoteCase {
  const char* Name = "";
  StaffStep Step = 0;
  bool Bass = false;
  int Y = 0;                   // the note head's centre
  std::set<int> LedgerRows{};  // rows of the ledger lines, the staff's own outer line included
};

class NotesAt640x480 : public testing::TestWithParam<NoteCase> {
 protected:
  GraphicsMachine testPc;
};

// On a screen without the staff: in the note's column the ring's top and bottom and the ledger
// lines; 20 columns either side only the ledger lines, and nothing beyond them.
TEST_P(NotesAt640x480, GivenStepAndStaffWhenNoteDrawnThenHeadAtItsHeightWithItsLedgerLines) {
  const NoteCase& c = GetParam();

  DrawNote(c.Step, c.Bass);

  std::set<int> column = c.LedgerRows;
  column.insert({c.Y - 11, c.Y + 11});
  EXPECT_EQ(testPc.LitRows(159), column);
  EXPECT_EQ(testPc.LitRows(139), c.LedgerRows);
  EXPECT_EQ(testPc.LitRows(179), c.LedgerRows);
  EXPECT_EQ(testPc.LitRows(138), Rows({}));
  EXPECT_EQ(testPc.LitRows(180), Rows({}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NotesAt640x480,
    testing::Values(NoteCase{.Name = "MiddleCTreble", .Step = 24, .Bass = false, .Y = 234, .LedgerRows = {211, 234}},
                    NoteCase{.Name = "MiddleCBass", .Step = 24, .Bass = true, .Y = 257, .LedgerRows = {257, 280}},
                    // In the space next to their staff; truncation puts D4 11 rows above middle C.
                    NoteCase{.Name = "D4Treble", .Step = 25, .Bass = false, .Y = 223},
                    NoteCase{.Name = "B3Bass", .Step = 23, .Bass = true, .Y = 268},
                    NoteCase{.Name = "E4OnTrebleBottomLine", .Step = 26, .Bass = false, .Y = 211},
                    NoteCase{.Name = "B4InsideTreble", .Step = 30, .Bass = false, .Y = 165},
                    NoteCase{.Name = "F5OnTrebleTopLine", .Step = 34, .Bass = false, .Y = 119},
                    NoteCase{.Name = "G5AboveTreble", .Step = 35, .Bass = false, .Y = 108},
                    NoteCase{.Name = "A5FirstLedgerAbove", .Step = 36, .Bass = false, .Y = 96, .LedgerRows = {96, 119}},
                    NoteCase{.Name = "A6", .Step = 43, .Bass = false, .Y = 16, .LedgerRows = {27, 50, 73, 96, 119}},
                    NoteCase{.Name = "A3OnBassTopLine", .Step = 22, .Bass = true, .Y = 280},
                    NoteCase{.Name = "D3InsideBass", .Step = 18, .Bass = true, .Y = 326},
                    NoteCase{.Name = "G2OnBassBottomLine", .Step = 14, .Bass = true, .Y = 372},
                    NoteCase{.Name = "F2BelowBass", .Step = 13, .Bass = true, .Y = 383},
                    NoteCase{.Name = "E2FirstLedgerBelow", .Step = 12, .Bass = true, .Y = 395, .LedgerRows = {372, 395}},
                    NoteCase{.Name = "F1", .Step = 6, .Bass = true, .Y = 464, .LedgerRows = {372, 395, 418, 441, 464}}),
    [](const auto& info) { return std::string(info.param.Name); });

class GrandStaffAt640x480 : public testing::Test {
 protected:
  GraphicsMachine testPc;
};

TEST_F(GrandStaffAt640x480, GivenNoteHeadWhenDrawnThenWhiteRingOf15By11AroundBlack9By10) {
  DrawNoteHead(159, 200);

  // Across its middle row: white from 10 to 15 columns out, black inside.
  for (int side : {-1, 1}) {
    EXPECT_EQ(testPc.Pixel(159 + side * 16, 200), 0);
    EXPECT_EQ(testPc.Pixel(159 + side * 15, 200), 15);
    EXPECT_EQ(testPc.Pixel(159 + side * 10, 200), 15);
    EXPECT_EQ(testPc.Pixel(159 + side * 9, 200), 0);
    EXPECT_EQ(testPc.Pixel(159, 200 + side * 12), 0);
    EXPECT_EQ(testPc.Pixel(159, 200 + side * 11), 15);
    EXPECT_EQ(testPc.Pixel(159, 200 + side * 10), 0);
  }
  EXPECT_EQ(testPc.Pixel(159, 200), 0);
}

TEST_F(GrandStaffAt640x480, GivenNoteHeadWhenDrawnAfterOtherColoursThenColourAndLineLeftWhiteAndThin) {
  pc::SetColor(4);
  pc::SetLineStyle(pc::SolidLn, 0, pc::ThickWidth);

  DrawNoteHead(159, 200);
  pc::Line(400, 400, 500, 400);

  EXPECT_EQ(testPc.Pixel(159 + 15, 200), 15);
  EXPECT_EQ(testPc.Pixel(450, 400), 15);
  EXPECT_EQ(testPc.Pixel(450, 399), 0);
  EXPECT_EQ(testPc.Pixel(450, 401), 0);
}

TEST_F(GrandStaffAt640x480, GivenNoteWhenGrandStaffDrawnOverItThenLineCrossesTheHollowHead) {
  DrawNote(26, false);

  DrawGrandStaff();

  for (int x = 144; x <= 174; ++x) EXPECT_EQ(testPc.Pixel(x, 211), 15) << x;
  EXPECT_EQ(testPc.Pixel(159, 205), 0);
}

TEST_F(GrandStaffAt640x480, GivenTrebleClefWhenDrawnThenThickLinesThroughItsNinePoints) {
  DrawTrebleClef();

  // a = 54, b = 39, c = 19, d = 69; T = 119, G = 23.
  const Point points[] = {{54, 234}, {39, 119}, {54, 96}, {54, 119}, {19, 188},
                          {54, 211}, {69, 188}, {54, 165}, {39, 188}};
  for (Point p : points) EXPECT_EQ(testPc.Pixel(p.X, p.Y), 15) << p.X << ", " << p.Y;
  // P3-P4 goes straight down x = 54: three columns wide.
  EXPECT_EQ(testPc.Pixel(52, 108), 0);
  EXPECT_EQ(testPc.Pixel(53, 108), 15);
  EXPECT_EQ(testPc.Pixel(55, 108), 15);
  EXPECT_EQ(testPc.Pixel(56, 108), 0);
  // From P5 on the left to P7 on the right, from P3 at the top to P1 at the bottom.
  EXPECT_EQ(bgi_test::LitBounds(testPc.Machine.Graphics), (bgi_test::Box{18, 96, 70, 234}));
  pc::Line(400, 400, 500, 400);
  EXPECT_EQ(testPc.Pixel(450, 399), 0);
}

TEST_F(GrandStaffAt640x480, GivenBassClefWhenDrawnThenFilledBlobAndDotsAndThickHook) {
  pc::SetColor(0);

  DrawBassClef();

  // The blob: radius 4 round (19, 303), on the F line.
  for (int d = -4; d <= 4; ++d) {
    EXPECT_EQ(testPc.Pixel(19 + d, 303), 15) << d;
    EXPECT_EQ(testPc.Pixel(19, 303 + d), 15) << d;
  }
  EXPECT_EQ(testPc.Pixel(14, 303), 0);
  EXPECT_EQ(testPc.Pixel(19, 308), 0);
  // The dots: radius 2 round (69, 291) and (69, 314).
  for (int y : {291, 314}) {
    for (int d = -2; d <= 2; ++d) {
      EXPECT_EQ(testPc.Pixel(69 + d, y), 15) << y << " " << d;
      EXPECT_EQ(testPc.Pixel(69, y + d), 15) << y << " " << d;
    }
    EXPECT_EQ(testPc.Pixel(66, y), 0);
    EXPECT_EQ(testPc.Pixel(72, y), 0);
    EXPECT_EQ(testPc.Pixel(69, y - 3), 0);
    EXPECT_EQ(testPc.Pixel(69, y + 3), 0);
  }
  // The hook (19, 303), (39, 280), (59, 303), (19, 349): thick, then thin again.
  for (Point p : {Point{39, 280}, Point{59, 303}, Point{19, 349}}) EXPECT_EQ(testPc.Pixel(p.X, p.Y), 15);
  // The last part steeply down through (39, 326): three columns wide.
  EXPECT_EQ(testPc.Pixel(37, 326), 0);
  EXPECT_EQ(testPc.Pixel(38, 326), 15);
  EXPECT_EQ(testPc.Pixel(40, 326), 15);
  EXPECT_EQ(testPc.Pixel(41, 326), 0);
  pc::Line(400, 400, 500, 400);
  EXPECT_EQ(testPc.Pixel(450, 399), 0);
}

// --- The same picture on every screen, from the integer fractions ------------------------------

class EveryScreen : public testing::TestWithParam<ScreenCase> {
 protected:
  EveryScreen() : testPc(GetParam()) {}
  GraphicsMachine testPc;
};

// As a question draws it: the note first, which leaves the colour white.
TEST_P(EveryScreen, GivenNoteWhenGrandStaffDrawnThenTenWhiteLinesAcrossTheLeftHalf) {
  const ScreenCase& c = GetParam();
  DrawNote(30, false);

  DrawGrandStaff();

  std::set<int> lines;
  for (int i = 0; i < 5; ++i) lines.insert({c.T + i * c.G, c.T + (7 + i) * c.G});
  EXPECT_EQ(testPc.LitRows(0), lines);
  EXPECT_EQ(testPc.LitRows(c.X / 2), lines);
  EXPECT_EQ(testPc.LitRows(c.X / 2 + 1), Rows({}));
  for (int y : lines) EXPECT_EQ(testPc.Pixel(c.X / 2, y), c.White) << y;
}

TEST_P(EveryScreen, GivenScreenWhenHighestAndLowestNotesDrawnThenFourLedgerLinesEachAtTheNoteColumn) {
  const ScreenCase& c = GetParam();
  const int column = c.X / 4, half = c.X / 31;

  DrawNote(43, false);
  DrawNote(6, true);

  const std::set<int> ledgers = {c.T - 4 * c.G, c.T - 3 * c.G, c.T - 2 * c.G, c.T - c.G, c.T,
                                 c.T + 11 * c.G, c.T + 12 * c.G, c.T + 13 * c.G, c.T + 14 * c.G, c.T + 15 * c.G};
  EXPECT_EQ(testPc.LitRows(column - half), ledgers);
  EXPECT_EQ(testPc.LitRows(column + half), ledgers);
  EXPECT_EQ(testPc.LitRows(column - half - 1), Rows({}));
  EXPECT_EQ(testPc.LitRows(column + half + 1), Rows({}));
}

struct HeadCase {
  ScreenCase Screen{};
  int OuterX = 0, OuterY = 0, InnerX = 0, InnerY = 0;
  uint8_t RingTop = 0;  // the colour at the top of the ring in its middle column
};

void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.Screen.Name; }

class HeadOnEveryScreen : public testing::TestWithParam<HeadCase> {
 protected:
  HeadOnEveryScreen() : testPc(GetParam().Screen) {}
  GraphicsMachine testPc;
};

TEST_P(HeadOnEveryScreen, GivenScreenWhenNoteHeadDrawnThenRingOfItsRadii) {
  const HeadCase& c = GetParam();
  const int x = c.Screen.X / 4, y = c.Screen.Y / 2;
  const uint8_t white = c.Screen.White;

  DrawNoteHead(static_cast<int16_t>(x), static_cast<int16_t>(y));

  for (int side : {-1, 1}) {
    EXPECT_EQ(testPc.Pixel(x + side * (c.OuterX + 1), y), 0);
    EXPECT_EQ(testPc.Pixel(x + side * c.OuterX, y), white);
    EXPECT_EQ(testPc.Pixel(x + side * (c.InnerX + 1), y), white);
    EXPECT_EQ(testPc.Pixel(x + side * c.InnerX, y), 0);
    EXPECT_EQ(testPc.Pixel(x, y + side * (c.OuterY + 1)), 0);
    EXPECT_EQ(testPc.Pixel(x, y + side * c.OuterY), c.RingTop);
    EXPECT_EQ(testPc.Pixel(x, y + side * c.InnerY), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HeadOnEveryScreen,
    testing::Values(HeadCase{practice_test::Vga480, 15, 11, 9, 10, 15}, HeadCase{practice_test::Vga350, 15, 8, 9, 7, 15},
                    // Y div 40 and Y div 45 are both 4: the black inside reaches the ring's top.
                    HeadCase{practice_test::Cga200, 15, 4, 9, 4, 0},
                    HeadCase{practice_test::Ibm768, 25, 19, 14, 17, 15}),
    [](const auto& info) { return std::string(info.param.Screen.Name); });

struct ClefDotCase {
  ScreenCase Screen{};
  int BlobX = 0, BlobY = 0;  // radii of the blob as drawn
  int DotX = 0, DotY = 0;    // and of each dot
};

void PrintTo(const ClefDotCase& c, std::ostream* out) { *out << c.Screen.Name; }

class BassClefOnEveryScreen : public testing::TestWithParam<ClefDotCase> {
 protected:
  BassClefOnEveryScreen() : testPc(GetParam().Screen) {}
  GraphicsMachine testPc;
};

// The vertical radii follow the pixel aspect, so the blob and dots show round; their left and
// lower edges are clear of the hook.
TEST_P(BassClefOnEveryScreen, GivenScreenWhenBassClefDrawnThenBlobAndDotsScaledByTheAspect) {
  const ClefDotCase& c = GetParam();
  const ScreenCase& s = c.Screen;
  const int B = s.T + 7 * s.G;
  const int blobX = s.X / 32, blobY = B + s.G, dotsX = 7 * s.X / 64;

  DrawBassClef();

  EXPECT_EQ(testPc.Pixel(blobX - c.BlobX, blobY), s.White);
  EXPECT_EQ(testPc.Pixel(blobX - c.BlobX - 1, blobY), 0);
  EXPECT_EQ(testPc.Pixel(blobX, blobY + c.BlobY), s.White);
  EXPECT_EQ(testPc.Pixel(blobX, blobY + c.BlobY + 1), 0);
  for (int dotY : {B + s.G / 2, B + 3 * s.G / 2}) {
    EXPECT_EQ(testPc.Pixel(dotsX - c.DotX, dotY), s.White) << dotY;
    EXPECT_EQ(testPc.Pixel(dotsX - c.DotX - 1, dotY), 0) << dotY;
    EXPECT_EQ(testPc.Pixel(dotsX, dotY - c.DotY), s.White) << dotY;
    EXPECT_EQ(testPc.Pixel(dotsX, dotY - c.DotY - 1), 0) << dotY;
    EXPECT_EQ(testPc.Pixel(dotsX, dotY + c.DotY + 1), 0) << dotY;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, BassClefOnEveryScreen,
                         testing::Values(ClefDotCase{practice_test::Vga480, 4, 4, 2, 2},
                                         ClefDotCase{practice_test::Vga350, 4, 2, 2, 1},
                                         ClefDotCase{practice_test::Cga200, 4, 1, 2, 0},
                                         ClefDotCase{practice_test::Ibm768, 6, 6, 4, 4}),
                         [](const auto& info) { return std::string(info.param.Screen.Name); });

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen, testing::ValuesIn(practice_test::AllScreens),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Which staff a note goes on -----------------------------------------------------------------

constexpr StaffStep MiddleC = 24;

TEST(ChooseClef, GivenAnyRangeWhenNoteBelowOrAboveMiddleCThenBassBelowTrebleAboveWithoutRandomDraw) {
  for (int range = CPosition; range <= TrebleClefAndAbove; ++range) {
    PracticeRange = static_cast<uint8_t>(range);
    RandomSeed = 777;
    EXPECT_TRUE(ChooseClef(6)) << range;
    EXPECT_TRUE(ChooseClef(23)) << range;
    EXPECT_FALSE(ChooseClef(25)) << range;
    EXPECT_FALSE(ChooseClef(43)) << range;
    EXPECT_EQ(RandomSeed, 777u) << range;
  }
}

TEST(ChooseClef, GivenMiddleCWhenRangeIsNotMiddleCPositionThenBassOnlyForFPositionAndBassClef) {
  for (int range = CPosition; range <= TrebleClefAndAbove; ++range) {
    if (range == MiddleCPosition) continue;
    PracticeRange = static_cast<uint8_t>(range);
    RandomSeed = 777;
    EXPECT_EQ(ChooseClef(MiddleC), range == FPosition || range == BassClefAndBelow) << range;
    EXPECT_EQ(RandomSeed, 777u) << range;
  }
}

// The staff comes from the random number drawn after the note's own.
TEST(ChooseClef, GivenMiddleCPositionWhenMiddleCChosenThenStaffFromTheNextRandomBelow2) {
  PracticeRange = MiddleCPosition;
  std::set<bool> staves;
  for (uint32_t seed = 1; seed < 400; ++seed) {
    RandomSeed = seed;
    if (ChooseStaffStep() != MiddleC) continue;
    const bool bass = ChooseClef(MiddleC);

    RandomSeed = seed;
    RandomBelow(9);
    EXPECT_EQ(bass, RandomBelow(2) == 1) << seed;
    staves.insert(bass);
  }
  EXPECT_EQ(staves, (std::set<bool>{false, true}));
}

}  // namespace
