#include "practice/accidental_signs.h"

#include <algorithm>

#include "pc/pc.h"
#include "practice/staff_geometry.h"

namespace {

constexpr uint16_t White = 15, Black = 0;

int16_t Coordinate(int value) { return static_cast<int16_t>(value); }

void ThinLine(int x1, int y1, int x2, int y2) {
  pc::SetLineStyle(pc::SolidLn, 0, pc::NormWidth);
  pc::Line(Coordinate(x1), Coordinate(y1), Coordinate(x2), Coordinate(y2));
}

void ThickLine(int x1, int y1, int x2, int y2) {
  pc::SetLineStyle(pc::SolidLn, 0, pc::ThickWidth);
  pc::Line(Coordinate(x1), Coordinate(y1), Coordinate(x2), Coordinate(y2));
  pc::SetLineStyle(pc::SolidLn, 0, pc::NormWidth);
}

// Sizes across are fractions of the screen's width and sizes up and down fractions of the gap
// between staff lines, as the clefs' are, so that a sign keeps its shape in every mode.
struct SignSizes {
  int Stems, SharpHalf, NaturalStems, BowlWidth, BowlShift, BowlInside;  // across
  int Tall, Bars, Slant, FlatTall, Bowl, BowlRim;             // up and down
};

SignSizes Sizes() {
  const StaffGeometry g = Geometry();
  return {.Stems = g.X / 160,
          .SharpHalf = g.X / 80,
          .NaturalStems = g.X / 128,
          .BowlWidth = g.X / 80,
          .BowlShift = g.X / 320,
          .BowlInside = g.X / 200,
          .Tall = (6 * g.G) / 5,
          .Bars = (2 * g.G) / 5,
          .Slant = g.G / 8,
          .FlatTall = (8 * g.G) / 5,
          .Bowl = (2 * g.G) / 5,
          .BowlRim = g.G / 8};
}

// Two stems and two thick bars rising to the right, the line or space between the bars.
void DrawSharp(int x, int y) {
  const SignSizes s = Sizes();
  ThinLine(x - s.Stems, y - s.Tall, x - s.Stems, y + s.Tall);
  ThinLine(x + s.Stems, y - s.Tall, x + s.Stems, y + s.Tall);
  for (int bar : {y - s.Bars, y + s.Bars}) ThickLine(x - s.SharpHalf, bar + s.Slant, x + s.SharpHalf, bar - s.Slant);
}

// A stem with a hollow bowl on its right, the bowl round the line or space. The bowl is centred
// on x, so that a flat takes no more room on either side than a sharp: the sign before the note
// is placed by a sharp's width.
void DrawFlat(int x, int y) {
  const SignSizes s = Sizes();
  const int centre = x, stem = centre - s.BowlWidth;
  pc::SetColor(White);
  FillIn(White);
  pc::FillEllipse(Coordinate(centre), Coordinate(y), static_cast<uint16_t>(s.BowlWidth), static_cast<uint16_t>(s.Bowl));
  pc::SetColor(Black);
  FillIn(Black);
  // Shifted towards the stem, so that the bowl is heavier on its right.
  pc::FillEllipse(Coordinate(centre - s.BowlShift), Coordinate(y), static_cast<uint16_t>(s.BowlWidth - s.BowlInside),
                  static_cast<uint16_t>(s.Bowl - s.BowlRim));
  pc::SetColor(White);
  ThinLine(stem, y - s.FlatTall, stem, y + s.Bowl);
}

// The left stem rises, the right one falls, and two thick bars join them round the line or space.
void DrawNatural(int x, int y) {
  const SignSizes s = Sizes();
  const int left = x - s.NaturalStems, right = x + s.NaturalStems;
  ThinLine(left, y - s.Tall, left, y + s.Bars);
  ThinLine(right, y - s.Bars, right, y + s.Tall);
  for (int bar : {y - s.Bars, y + s.Bars}) ThickLine(left, bar + s.Slant, right, bar - s.Slant);
}

// The clefs' right edge: the treble clef's widest point and the bass clef's dots.
int ClefRight() {
  const StaffGeometry g = Geometry();
  return (7 * int32_t{g.X}) / 64 + g.X / 250;
}

}  // namespace

void DrawSign(Accidental sign, int16_t x, int16_t y) {
  pc::SetColor(White);
  switch (sign) {
    case Accidental::Sharp: DrawSharp(x, y); break;
    case Accidental::Flat: DrawFlat(x, y); break;
    case Accidental::Natural: DrawNatural(x, y); break;
    case Accidental::None: break;
  }
}

int SignatureSignColumn(int n) {
  const StaffGeometry g = Geometry();
  return (9 * int32_t{g.X}) / 64 + n * (g.X / 36);
}

int SignedNoteColumn() {
  const StaffGeometry g = Geometry();
  const int signs = SignatureSize(PracticeKey.Key);
  const int left = signs > 0 ? SignatureSignColumn(signs - 1) + Sizes().SharpHalf : ClefRight();
  // A gap, the sign before the note with a small gap of its own, and the ledger lines' half.
  const int sign = PracticeKey.Accidentals ? 2 * Sizes().SharpHalf + g.X / 160 : 0;
  return std::max(g.X / 4, left + g.X / 40 + sign + g.X / 31);
}

int AccidentalColumn() {
  const StaffGeometry g = Geometry();
  // Clear of the ledger lines, which reach further than the head.
  return NoteColumn() - g.X / 31 - g.X / 160 - Sizes().SharpHalf;
}

void DrawKeySignature() {
  const uint8_t key = PracticeKey.Key;
  const Accidental sign = MajorKeys[key].Signs > 0 ? Accidental::Sharp : Accidental::Flat;
  for (bool bass : {false, true}) {
    const std::array<StaffStep, 7> steps = SignatureSteps(key, bass);
    for (int n = 0; n < SignatureSize(key); ++n)
      DrawSign(sign, Coordinate(SignatureSignColumn(n)), Coordinate(StepHeight(steps[static_cast<size_t>(n)], bass)));
  }
}

void DrawAccidental(StaffStep step, bool bass, Accidental sign) {
  DrawSign(sign, Coordinate(AccidentalColumn()), Coordinate(StepHeight(step, bass)));
}

int NoteColumn() { return KeyDrawsSigns() ? SignedNoteColumn() : Geometry().X / 4; }
