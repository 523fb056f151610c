#pragma once
// Boxes of centred text lines: a message that waits for a key or a mouse button, a panel that
// stays on the screen behind what follows, and the help box of the field editors.
#include "dialogs/dialog_record.h"

// Shows the box until a key or a mouse button is pressed, then gives the screen back.
void ShowMessage(DialogRecord& dialog);
// Draws the box and returns at once; nothing is saved, the earlier window is active again.
void ShowPanel(DialogRecord& dialog);
// The field editors' help on F1: the editing keys, in a box over whatever is on show.
void ShowEditHelp();
