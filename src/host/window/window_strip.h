#pragma once
#include <SDL_surface.h>

#include <optional>

#include "host/keyboard/keyboard_strip.h"
#include "host/keyboard/piano_keys.h"
#include "host/keyboard/strip_row.h"

namespace host {

// What the strip shows besides the keys: the verdict on the latest answer on the key played, the
// key asked after wrong tries, and what its row says.
struct StripMarks {
  std::optional<int> Verdict;
  bool VerdictRight = false;
  std::optional<int> Hint;
  StripRowFacts Row;
};

// Draws the strip into the window's surface: white and black keys, the notes sounding lit, each C
// labelled with its name, and, when the piano keys are on, a bar over the keys their rows reach
// and each such key's letter; the verdict and the hint over all that; the row below the keys.
void DrawKeyboardStrip(SDL_Surface& window, const KeyboardStrip& strip, const SoundingNotes& notes,
                       const PianoKeys& piano, const StripMarks& marks);

// The scale of the row's text and the line it shows: the largest scale at which the whole line
// fits, else the line shortened at the smallest.
std::pair<int, std::string> StripRowText(const KeyboardStrip& strip, const StripRowFacts& facts);

}  // namespace host
