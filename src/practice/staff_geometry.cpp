#include "practice/staff_geometry.h"

#include "graphics/graphics_start.h"
#include "pc/pc.h"

void FillIn(uint16_t colour) {
  pc::FillPatternType pattern{};
  pc::GetFillPattern(pattern);
  pc::SetFillPattern(pattern, colour);
}

StaffGeometry Geometry() {
  StaffGeometry g{};
  g.X = ScreenMetrics.MaxX;
  g.Y = ScreenMetrics.MaxY;
  g.T = g.Y / 4;
  g.G = g.T / 5;
  return g;
}

int StepHeight(StaffStep step, bool bass) {
  const StaffGeometry g = Geometry();
  const int base = bass ? g.T + 6 * g.G : g.T + 5 * g.G;
  // Truncation toward zero keeps notes above and below middle C symmetric about it.
  return base + ((MiddleC - int{step}) * g.G) / 2;
}
