#pragma once
// Where the grand staff stands on the graphics screen, which the staff, the note and the signs
// are all drawn from: every coordinate an integer fraction of the screen's size.
#include <cstdint>

#include "practice/practice_range.h"

// Middle C's step, between the staves.
inline constexpr StaffStep MiddleC = 24;

// The quantities every drawing works from, taken afresh from the screen's size at each call.
struct StaffGeometry {
  int X, Y;  // the largest coordinates
  int T, G;  // the treble staff's top line and the gap between lines
  // The bass staff's top line lies this many gaps below the treble staff's top line.
  static constexpr int BassStaffOffset = 7;
  int TrebleTop() const { return T; }
  int TrebleBottom() const { return T + 4 * G; }
  int BassTop() const { return T + BassStaffOffset * G; }
  int BassBottom() const { return T + (BassStaffOffset + 4) * G; }
};
StaffGeometry Geometry();
// The height of a step's line or space on its staff.
int StepHeight(StaffStep step, bool bass);
// The current fill pattern passed back: it changes only the colour it fills in.
void FillIn(uint16_t colour);
