#pragma once
// The one-line editor under every field of a form: edits a text in place at the cursor and
// stops at a key that leaves the field, which it puts in LastKey.
#include <cstddef>
#include <cstdint>
#include <string>

#include "input/editing_types.h"

// The longest text the program keeps; a longer one is cut to it.
constexpr size_t MaxTextLength = 255;

// The caller has placed the cursor on the field's first cell. On return the screen shows text
// from there with the cursor just behind it, and the caller's cursor shape is back. Typing
// never makes text longer than maxLength; refusedChars never go into it; F1 calls helpProc.
void EditLine(std::string& text, uint8_t maxLength, CharacterSet refusedChars, HelpProcedure helpProc);
