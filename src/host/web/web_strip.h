#pragma once
// The page's strip of piano keys below the picture, as the window's: the keys lit while notes
// sound, the piano keys' reach, the verdict and the hint, the row of help; pressed by the mouse
// and by each finger on its own. It lays out the canvas (strip_layout) for the screen on show and
// the practice's notes. The canvas's pixels are the presenter's; the points are the canvas's
// device pixels.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard/keyboard_strip.h"
#include "host/keyboard/piano_keys.h"
#include "host/keyboard/strip_drawing.h"
#include "host/keyboard/strip_layout.h"
#include "host/keyboard/strip_pointers.h"
#include "host/keyboard/strip_verdict.h"

struct AnswerVerdict;

namespace pc {
class Machine;
}

namespace host {

struct HostOptions;

// The notes the practice's range asks, a semitone wider each way where keys and signs may alter
// them; none off the practice's screen.
std::optional<NoteSpan> PracticeNotes(const pc::Machine& machine);
// The staff lines' rows on the practice's screen, as the program draws them; none elsewhere.
std::vector<int> StaffLineRows(const pc::Machine& machine);

class WebStrip {
 public:
  using Steady = std::chrono::steady_clock;

  // `piano` and `notes` are the session's; `play` takes each note the strip plays or ends.
  WebStrip(const pc::Machine& machine, const PianoKeys& piano, const SoundingNotes& notes, const HostOptions& options,
           StripPointers::Play play);

  // The canvas for a box of the page: the picture on show and the strip, if it shows.
  CanvasLayout LayOut(const CanvasRoom& room);
  // The canvas is this size now: laid out as the last box that gave that size, else as a box of
  // its own size.
  void Resize(int width, int height);
  const CanvasLayout& Layout() const { return Current; }
  const KeyboardStrip& Keys() const { return Current.Strip; }
  // The screen on show or the practice's notes have changed since the canvas was laid out: the
  // page is to place it again.
  bool LayoutChanged() const;
  // Why the strip is hidden, for the page to say (without an interface its keys could not
  // answer); empty while it shows or is off.
  const std::string& Why() const { return Current.Why; }

  bool On() const { return Wanted; }
  // The page's Strip button, as F11 in the window: the notes held end, and the canvas is to be
  // placed again for it.
  void TurnOn(bool on);
  // Whether the piano keys have an interface to play into; what plays the answers.
  void SetPianoUsable(bool usable) {
    Dirty = Dirty || usable != PianoUsable;
    PianoUsable = usable;
  }
  void SetSound(const std::string& sound) { Sound = sound; }
  // What the microphone hears ("listening: C4"), or nothing while it is off.
  void SetListening(const std::string& words) {
    Dirty = Dirty || words != Listening;
    Listening = words;
  }
  // A touch screen: the row says what to touch.
  void SetTouch(bool touch) {
    Dirty = Dirty || touch != Touch;
    Touch = touch;
  }
  void Hear(const AnswerVerdict& verdict, Steady::time_point now);

  // The notes sounding, the piano keys, the verdict or the row changed since the strip was drawn.
  bool Due(Steady::time_point now) const;
  // When the verdict on show ends, or a finger that slid will have rested on its key; none while
  // neither waits.
  std::optional<Steady::time_point> ChangeAt() const;
  // Plays the keys fingers have rested on.
  void Settle(Steady::time_point now) { Pointers.Settle(now); }
  // Draws the strip into a canvas of RGBA pixels; gives where it drew (nothing while hidden).
  PixelRect Draw(uint8_t* rgba, int width, int height, Steady::time_point now);

  // A pointer pressed at a point of the canvas; true when the strip takes it: the point is on the
  // strip. The main button (or a finger) plays the key there, or moves the strip an octave on
  // its buttons; another plays nothing. A finger's slides wait for it to rest on a key.
  bool Press(int pointer, int x, int y, bool mainButton, bool finger = false, Steady::time_point now = {});
  // True when the strip takes the motion: the pointer holds the strip (a drag moves from key to
  // key), or the point is over the strip.
  bool Move(int pointer, int x, int y, Steady::time_point now = {});
  // True when the pointer held the strip; its note ends.
  bool Lift(int pointer);
  // The canvas lost the pointers (the strip went, the page lost them): every note held ends.
  void LiftAll() { Pointers.LiftAll(); }

 private:
  StripRowFacts Row() const;
  // The strip moved by whole octaves, within the practice's notes; to show a key out of sight.
  void MoveBy(int octaves);
  void ShowKey(int note);
  struct Basis {
    bool Wanted = true, Practice = false, PianoUsable = false;
    int Width = 0, Height = 0;
    NoteSpan Notes;
    bool operator==(const Basis&) const = default;
  };
  Basis Now() const;

  const pc::Machine& Machine;
  const PianoKeys& Piano;
  const SoundingNotes& Notes;
  bool Wanted = true;
  bool PianoUsable = true;  // the host says where there is no interface
  bool Touch = false;
  std::string Sound;
  std::string Listening;
  std::vector<std::string> Words;
  StripPointers Pointers;
  StripVerdict Verdict;
  // The last practice's notes, kept for the text screens after it.
  NoteSpan LastNotes{KeyboardStrip::WindowSpan.Lowest, KeyboardStrip::WindowSpan.Highest()};
  int Shift = 0;
  double Ratio = 1;
  CanvasRoom LaidOutRoom;
  CanvasLayout LaidOut, Current;
  Basis LaidOutFor;
  // What the strip last drew, to see whether to draw it again.
  bool Dirty = true;
  uint64_t DrawnNotes = 0;
  bool DrawnPianoOn = false;
  int DrawnLowerC = 0;
  std::string DrawnSound;
};

}  // namespace host
