#pragma once
// The key signature after each clef and the sign before the note, drawn like the clefs: thin
// and thick lines and filled ellipses, every size a fraction of the screen's.
#include <cstdint>

#include "practice/key_signature.h"
#include "practice/practice_range.h"

// The practice key's signature on both staves; nothing for C major.
void DrawKeySignature();
// The sign before the note at its column; nothing for Accidental::None.
void DrawAccidental(StaffStep step, bool bass, Accidental sign);
// One sign centred on (x, y), the height of its line or space.
void DrawSign(Accidental sign, int16_t x, int16_t y);

// The centre of the n-th sign of a signature (counted from 0), and of the sign before the note.
int SignatureSignColumn(int n);
int AccidentalColumn();
// The note's column: a quarter of the way across, or further right where a key signature or an
// accidental needs the room.
int NoteColumn();
// The note's column when signs stand on the staff: far enough right to leave the signature
// and the sign before the note room, and never left of the usual quarter.
int SignedNoteColumn();
