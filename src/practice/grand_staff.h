#pragma once
// The grand staff with its clefs and one whole note with its ledger lines, in the left half of
// the graphics screen; every coordinate is an integer fraction of the screen's size.
#include <cstdint>

#include "practice/practice_range.h"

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
// The note's column: a quarter of the way across, or further right where a key signature or an
// accidental needs the room.
int NoteColumn();

// The ten staff lines, then the treble clef, then the bass clef.
void DrawGrandStaff();
void DrawTrebleClef();
void DrawBassClef();

// The note head and its ledger lines, on the bass staff when bass is true.
void DrawNote(StaffStep step, bool bass);
// A white ring with a black inside, centred on (x, y).
void DrawNoteHead(int16_t x, int16_t y);
void DrawLedgerLine(int16_t x, int16_t y);
// The lines from the staff's outer line out to the note at height y, when it lies beyond the
// space next to the staff.
void DrawLedgerLines(int16_t x, int16_t y, bool bass);

// Whether the note goes on the bass staff, for the current PracticeRange. Middle C may draw a
// random number, after those of ChooseStaffStep.
bool ChooseClef(StaffStep step);
