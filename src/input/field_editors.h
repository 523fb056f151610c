#pragma once
// The two field editors of the data-entry form: a value turned into text, edited on the line
// editor, and turned back. Both leave the key that ended editing in LastKey.
#include <cstdint>
#include <string>

#include "input/editing_types.h"
#include "input/number_text.h"

// Edits x at the cursor, inside the console's window, shown with decimals digits after the
// point (FreeFormat for the free format), and writes the value it gives back into the field.
Real EditNumberField(Real x, int16_t decimals, HelpProcedure helpProc);

// The edited copy of text; the caller's text stays as it was until the caller stores the result.
std::string EditTextField(const std::string& text, uint8_t maxLength, CharacterSet refused, HelpProcedure helpProc);
