#pragma once
// The page's canvas: the PC's picture and, under it, the strip of piano keys, laid out for a box
// of the page's device pixels. During the practice the strip comes first: its keys never narrower
// than a finger, the picture as large as the rest holds with every staff line equally thick and
// fully bright. On the text screens the picture keeps the room it has alone, and the strip takes
// what is left below it, if that is enough.
#include <optional>
#include <span>
#include <string>

#include "host/keyboard/keyboard_strip.h"
#include "host/picture/screen_frame.h"

namespace host {

// The notes a practice asks, lowest and highest, as MIDI notes.
struct NoteSpan {
  int Lowest = 0, Highest = 0;
  bool operator==(const NoteSpan&) const = default;
};

// The strip's keys for those notes where at most `mostWhiteKeys` fit across: the whole octaves
// that hold them, two at the least, or as many whole octaves as fit, moved `shift` octaves up
// from the middle of the notes (kept within them), with buttons to move further.
struct SpanChoice {
  StripSpan Span;
  OctaveButtons Buttons;
  int Shift = 0;  // the shift kept, within the notes
  bool operator==(const SpanChoice&) const = default;
};
std::optional<SpanChoice> ChooseSpan(NoteSpan notes, int mostWhiteKeys, int shift);

// The page's box for the canvas, in device pixels, and how many of them make a CSS pixel.
struct CanvasRoom {
  int Width = 0, Height = 0;
  double Ratio = 1;
};

// The PC's picture on show.
struct ShownPicture {
  int Width = 0, Height = 0;
  bool Practice = false;       // the practice's screen: the strip first, the staff lines even
  std::span<const int> Lines;  // the staff lines' rows of the picture
};

struct StripWish {
  bool Wanted = true;
  NoteSpan Notes;
  int Shift = 0;
};

struct CanvasLayout {
  WindowSize Canvas;
  ScreenRect Picture;
  bool WholeRows = false;  // the picture is scaled with whole rows, for its staff lines
  KeyboardStrip Strip;
  int Shift = 0;
  std::string Why;  // why a strip wanted is hidden, for the page to say; empty while it shows
};

CanvasLayout LayOutCanvas(const CanvasRoom& room, const ShownPicture& picture, const StripWish& wish);

}  // namespace host
