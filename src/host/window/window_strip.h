#pragma once
#include <SDL_surface.h>

#include <optional>

#include "host/keyboard/keyboard_strip.h"
#include "host/keyboard/piano_keys.h"

namespace host {

// Draws the strip into the window's surface: white and black keys, the notes sounding lit, each C
// labelled with its name, and, when the piano keys are on, a bar over the keys their rows reach.
void DrawKeyboardStrip(SDL_Surface& window, const KeyboardStrip& strip, const SoundingNotes& notes,
                       const PianoKeys& piano);

}  // namespace host
