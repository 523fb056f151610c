#include "practice/grand_staff.h"

#include <array>

#include "pc/pc.h"
#include "practice/accidental_signs.h"

namespace {

constexpr uint16_t White = 15, Black = 0;
constexpr int StaffLines = 5;

struct Point {
  int X, Y;
};

int16_t Coordinate(int value) { return static_cast<int16_t>(value); }

void DrawPolyline(const Point* points, size_t count) {
  for (size_t i = 1; i < count; ++i)
    pc::Line(Coordinate(points[i - 1].X), Coordinate(points[i - 1].Y), Coordinate(points[i].X),
             Coordinate(points[i].Y));
}

}  // namespace

// The lines take the colour and width the note drawn before left: white and thin.
void DrawGrandStaff() {
  const StaffGeometry g = Geometry();
  for (int i = 0; i < StaffLines; ++i) {
    const int treble = g.T + i * g.G, bass = g.T + (i + StaffGeometry::BassStaffOffset) * g.G;
    pc::Line(0, Coordinate(treble), Coordinate(g.X / 2), Coordinate(treble));
    pc::Line(0, Coordinate(bass), Coordinate(g.X / 2), Coordinate(bass));
  }
  DrawTrebleClef();
  DrawBassClef();
}

void DrawTrebleClef() {
  const StaffGeometry g = Geometry();
  const int T = g.T, G = g.G;
  // 32-bit products: 11 * X would not fit in 16 bits on a screen wider than 2978 pixels.
  const int a = (11 * int32_t{g.X}) / 128, b = g.X / 16, c = g.X / 32, d = (7 * int32_t{g.X}) / 64;
  // From below the staff up over its top line, down to it again and round the G line.
  const std::array<Point, 9> figure = {{
      {a, T + 5 * G},
      {b, T},
      {a, T - G},
      {a, T},
      {c, T + 3 * G},
      {a, T + 4 * G},
      {d, T + 3 * G},
      {a, T + 2 * G},
      {b, T + 3 * G},
  }};
  pc::SetLineStyle(pc::SolidLn, 0, pc::ThickWidth);
  DrawPolyline(figure.data(), figure.size());
  pc::SetLineStyle(pc::SolidLn, 0, pc::NormWidth);
}

void DrawBassClef() {
  const StaffGeometry g = Geometry();
  const int B = g.BassTop(), G = g.G;
  pc::SetColor(White);
  FillIn(White);
  uint16_t xAspect = 0, yAspect = 0;
  pc::GetAspectRatio(xAspect, yAspect);
  // A round dot on the screen: the vertical radius follows the pixels' aspect.
  auto dot = [&](int x, int y, int r) {
    const auto vertical = static_cast<uint16_t>(static_cast<uint32_t>(r) * xAspect / yAspect);
    pc::FillEllipse(Coordinate(x), Coordinate(y), static_cast<uint16_t>(r), vertical);
  };
  dot(g.X / 32, B + G, g.X / 150);
  const int dotsX = (7 * int32_t{g.X}) / 64;
  dot(dotsX, B + G / 2, g.X / 250);
  dot(dotsX, B + (3 * G) / 2, g.X / 250);

  const std::array<Point, 4> hook = {{
      {g.X / 32, B + G},
      {g.X / 16, B},
      {(3 * int32_t{g.X}) / 32, B + G},
      {g.X / 32, B + 3 * G},
  }};
  pc::SetLineStyle(pc::SolidLn, 0, pc::ThickWidth);
  DrawPolyline(hook.data(), hook.size());
  pc::SetLineStyle(pc::SolidLn, 0, pc::NormWidth);
}

void DrawNoteHead(int16_t x, int16_t y) {
  const StaffGeometry g = Geometry();
  pc::SetLineStyle(pc::SolidLn, 0, pc::NormWidth);
  pc::SetColor(White);
  FillIn(White);
  pc::FillEllipse(x, y, static_cast<uint16_t>(g.X / 40), static_cast<uint16_t>(g.Y / 40));
  pc::SetColor(Black);
  FillIn(Black);
  pc::FillEllipse(x, y, static_cast<uint16_t>(g.X / 70), static_cast<uint16_t>(g.Y / 45));
  pc::SetColor(White);
}

void DrawLedgerLine(int16_t x, int16_t y) {
  const int half = Geometry().X / 31;
  pc::Line(Coordinate(x - half), y, Coordinate(x + half), y);
}

void DrawLedgerLines(int16_t x, int16_t y, bool bass) {
  const StaffGeometry g = Geometry();
  const int top = bass ? g.BassTop() : g.TrebleTop();
  const int bottom = bass ? g.BassBottom() : g.TrebleBottom();
  int pos = 0, dir = 0;
  if (y < top - g.G + 1) {
    pos = top;
    dir = -1;
  } else if (y > bottom + g.G - 1) {
    pos = bottom;
    dir = 1;
  } else {
    return;
  }
  // From the staff's own outer line out to the note's line, or the last line before its space.
  for (; (y - pos) * dir >= 0; pos += dir * g.G) DrawLedgerLine(x, Coordinate(pos));
}

void DrawNote(StaffStep step, bool bass) {
  const int x = NoteColumn(), y = StepHeight(step, bass);
  DrawNoteHead(Coordinate(x), Coordinate(y));
  DrawLedgerLines(Coordinate(x), Coordinate(y), bass);
}

bool ChooseClef(StaffStep step) {
  if (step != MiddleC) return step < MiddleC;
  switch (PracticeRange) {
    case FPosition:
    case BassClefAndBelow: return true;
    case MiddleCPosition: return RandomBelow(2) == 1;
    default: return false;
  }
}
