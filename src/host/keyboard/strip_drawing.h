#pragma once
// Drawing the strip of piano keys into a host's pixels, four bytes a pixel in the host's own
// format: the window's surface, the page's canvas.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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

// Pixel rows [FirstRow, FirstRow + Height) of a place `Width` pixels wide, `Pitch` bytes from row
// to row; `Pixel` gives the four bytes of a colour (0xRRGGBB) as the host stores them. Drawing
// outside it is left out.
struct StripPixels {
  uint8_t* Pixels = nullptr;
  int Pitch = 0, Width = 0, Height = 0, FirstRow = 0;
  std::function<uint32_t(uint32_t rgb)> Pixel;
};

// The four bytes red, green, blue and opaque, in that order in memory, as a canvas holds them.
uint32_t RgbaPixel(uint32_t rgb);

// Draws the strip: white and black keys, the notes sounding lit, each C labelled with its name,
// and, when the piano keys are on, a bar over the keys their rows reach and each such key's
// letter; the verdict and the hint over all that; the row below the keys.
void DrawKeyboardStrip(const StripPixels& target, const KeyboardStrip& strip, const SoundingNotes& notes,
                       const PianoKeys& piano, const StripMarks& marks);

// The scale of the row's text and the line it shows: the largest scale at which the whole line
// fits, else the line shortened at the smallest that still reads.
std::pair<int, std::string> StripRowText(const KeyboardStrip& strip, const StripRowFacts& facts);

}  // namespace host
