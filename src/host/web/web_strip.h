#pragma once
// The page's strip of piano keys below the picture, as the window's: the keys lit while notes
// sound, the piano keys' reach, the verdict and the hint, the row of help; pressed by the mouse
// and by each finger on its own. The canvas's pixels are the presenter's; the points are the
// canvas's device pixels.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyboard/keyboard_strip.h"
#include "host/keyboard/piano_keys.h"
#include "host/keyboard/strip_drawing.h"
#include "host/keyboard/strip_pointers.h"
#include "host/keyboard/strip_verdict.h"

struct AnswerVerdict;

namespace pc {
class Machine;
}

namespace host {

struct HostOptions;

class WebStrip {
 public:
  using Steady = std::chrono::steady_clock;

  // `piano` and `notes` are the session's; `play` takes each note the strip plays or ends.
  WebStrip(const pc::Machine& machine, const PianoKeys& piano, const SoundingNotes& notes, const HostOptions& options,
           StripPointers::Play play);

  KeyboardStrip In(int width, int height) const { return KeyboardStrip(width, height, Wanted); }
  bool On() const { return Wanted; }
  // The page's Strip button, as F11 in the window: the notes held end, and the canvas is to be
  // placed again for it.
  void TurnOn(bool on);
  // Whether the piano keys have an interface to play into; what plays the answers.
  void SetPianoUsable(bool usable) { PianoUsable = usable; }
  void SetSound(const std::string& sound) { Sound = sound; }
  // A touch screen: the row says what to touch.
  void SetTouch(bool touch) {
    Dirty = Dirty || touch != Touch;
    Touch = touch;
  }
  void Hear(const AnswerVerdict& verdict, Steady::time_point now) { Verdict.Hear(verdict, now); }

  // The notes sounding, the piano keys, the verdict or the row changed since the strip was drawn.
  bool Due(Steady::time_point now) const;
  // When the verdict on show ends; none while none shows.
  std::optional<Steady::time_point> ChangeAt() const { return Verdict.ChangeAt(); }
  // Draws the strip into a canvas of RGBA pixels; gives where it drew (nothing while hidden).
  PixelRect Draw(uint8_t* rgba, int width, int height, Steady::time_point now);

  // A pointer pressed at a point of a canvas this size; true when the strip takes it: the point is
  // on the strip. The main button (or a finger) plays the key there; another plays nothing.
  bool Press(int pointer, int x, int y, bool mainButton, int width, int height);
  // True when the strip takes the motion: the pointer holds the strip (a drag moves from key to
  // key), or the point is over the strip.
  bool Move(int pointer, int x, int y, int width, int height);
  // True when the pointer held the strip; its note ends.
  bool Lift(int pointer);
  // The canvas lost the pointers (the strip went, the page lost them): every note held ends.
  void LiftAll() { Pointers.LiftAll(); }

 private:
  StripRowFacts Row() const;

  const pc::Machine& Machine;
  const PianoKeys& Piano;
  const SoundingNotes& Notes;
  bool Wanted = true;
  bool PianoUsable = false;
  bool Touch = false;
  std::string Sound;
  std::vector<std::string> Words;
  StripPointers Pointers;
  StripVerdict Verdict;
  // What the strip last drew, to see whether to draw it again.
  bool Dirty = true;
  uint64_t DrawnNotes = 0;
  bool DrawnPianoOn = false;
  int DrawnLowerC = 0;
  std::string DrawnSound;
};

}  // namespace host
