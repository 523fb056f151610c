#include "host/web/web_strip.h"

#include "host/options.h"
#include "host/keyboard/strip_row.h"
#include "pc/machine.h"

namespace host {

WebStrip::WebStrip(const pc::Machine& machine, const PianoKeys& piano, const SoundingNotes& notes,
                   const HostOptions& options, StripPointers::Play play)
    : Machine(machine),
      Piano(piano),
      Notes(notes),
      Wanted(options.KeyboardStrip),
      Words(PracticeWordsInForce(options.ProgramWords)),
      Pointers(std::move(play)),
      Verdict(options.HintAfter) {}

void WebStrip::TurnOn(bool on) {
  if (on == Wanted) return;
  Wanted = on;
  Pointers.Silence();
  Dirty = true;
}

// The page's buttons turn the piano keys and the strip on and off: no key to name for them.
StripRowFacts WebStrip::Row() const {
  StripRowFacts row{PianoUsable, Piano.On, "", false, Sound, Words};
  row.PianoToggle.clear();
  row.Touch = Touch;
  return row;
}

bool WebStrip::Due(Steady::time_point now) const {
  return Dirty || Verdict.Due(now) || Notes.Changes() != DrawnNotes || Piano.On != DrawnPianoOn ||
         Piano.LowerC() != DrawnLowerC || Sound != DrawnSound;
}

PixelRect WebStrip::Draw(uint8_t* rgba, int width, int height, Steady::time_point now) {
  Dirty = false;
  DrawnNotes = Notes.Changes();
  DrawnPianoOn = Piano.On;
  DrawnLowerC = Piano.LowerC();
  DrawnSound = Sound;
  bool practice = Machine.Graphics.OnShow();
  StripMarks marks;
  Verdict.Mark(marks, practice, now);
  marks.Row = Row();
  Verdict.Drawn(marks, practice);
  KeyboardStrip strip = In(width, height);
  if (!strip.Shown()) return {};
  DrawKeyboardStrip(StripPixels{rgba, width * 4, width, height, 0, RgbaPixel}, strip, Notes, Piano, marks);
  return {0, strip.Top(), width, strip.StripHeight()};
}

bool WebStrip::Press(int pointer, int x, int y, bool mainButton, int width, int height) {
  KeyboardStrip strip = In(width, height);
  if (!strip.Shown() || y < strip.Top()) return false;
  if (mainButton) Pointers.Press(pointer, strip.KeyAt(x, y));
  return true;
}

bool WebStrip::Move(int pointer, int x, int y, int width, int height) {
  KeyboardStrip strip = In(width, height);
  if (Pointers.Holds(pointer)) {
    Pointers.Drag(pointer, strip.KeyAt(x, y));
    return true;
  }
  return strip.Shown() && y >= strip.Top();
}

bool WebStrip::Lift(int pointer) {
  if (!Pointers.Holds(pointer)) return false;
  Pointers.Lift(pointer);
  return true;
}

}  // namespace host
