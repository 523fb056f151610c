#pragma once
// The grand staff with its clefs and one whole note with its ledger lines, in the left half of
// the graphics screen; every coordinate is an integer fraction of the screen's size.
#include <cstdint>

#include "practice/practice_range.h"
#include "practice/staff_geometry.h"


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
