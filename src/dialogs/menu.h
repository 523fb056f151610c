#pragma once
// A boxed menu over the text screen: a highlight bar moved with the cursor keys, Tab or the
// mouse, a line chosen with Enter, Space, a mouse button or its hot key.
#include <cstdint>

#include "dialogs/dialog_record.h"

// The chosen line, 1 to LineCount, or 0 when the menu was left with Esc. The screen and the
// window under the menu are given back.
int16_t RunMenu(DialogRecord& dialog);
