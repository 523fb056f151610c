#include "host/web/web_strip.h"

#include <algorithm>

#include "host/keyboard/strip_row.h"
#include "host/options.h"
#include "host/picture/text_font.h"
#include "pc/machine.h"
#include "practice/grand_staff.h"
#include "practice/key_signature.h"
#include "practice/practice_range.h"

namespace host {

namespace {

constexpr int StaffLines = 5;
const char* const NoInterfaceWhy = "No MIDI interface: the piano keys cannot answer.";

}  // namespace

std::optional<NoteSpan> PracticeNotes(const pc::Machine& machine) {
  if (!machine.Graphics.OnShow()) return std::nullopt;
  std::vector<int> steps = RangeSteps();
  if (steps.empty()) return std::nullopt;
  auto [low, high] = std::minmax_element(steps.begin(), steps.end());
  NoteSpan notes{StaffStepToMidiNote(static_cast<StaffStep>(*low)), StaffStepToMidiNote(static_cast<StaffStep>(*high))};
  // A flat on the lowest letter or a sharp on the highest reaches a semitone past it.
  if (PracticeKey.Given || PracticeKey.Accidentals) notes = {notes.Lowest - 1, notes.Highest + 1};
  return notes;
}

std::vector<int> StaffLineRows(const pc::Machine& machine) {
  if (!machine.Graphics.OnShow()) return {};
  const StaffGeometry g = Geometry();
  std::vector<int> rows;
  for (int line = 0; line < StaffLines; ++line) {
    rows.push_back(g.TrebleTop() + line * g.G);
    rows.push_back(g.BassTop() + line * g.G);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

WebStrip::WebStrip(const pc::Machine& machine, const PianoKeys& piano, const SoundingNotes& notes,
                   const HostOptions& options, StripPointers::Play play)
    : Machine(machine),
      Piano(piano),
      Notes(notes),
      Wanted(options.KeyboardStrip),
      Words(PracticeWordsInForce(options.ProgramWords)),
      Pointers(std::move(play)),
      Verdict(options.HintAfter) {}

WebStrip::Basis WebStrip::Now() const {
  Basis basis;
  basis.Wanted = Wanted;
  basis.PianoUsable = PianoUsable;
  basis.Practice = Machine.Graphics.OnShow();
  if (basis.Practice) {
    basis.Width = Machine.Graphics.Width();
    basis.Height = Machine.Graphics.Height();
  } else {
    basis.Width = pc::TextColumns * TextCellWidth;
    basis.Height = pc::TextRows * TextCellHeight;
  }
  basis.Notes = PracticeNotes(Machine).value_or(LastNotes);
  return basis;
}

CanvasLayout WebStrip::LayOut(const CanvasRoom& room) {
  Basis basis = Now();
  if (basis.Practice && !(basis.Notes == LastNotes)) {
    LastNotes = basis.Notes;
    Shift = 0;
  }
  std::vector<int> lines = StaffLineRows(Machine);
  ShownPicture picture{basis.Width, basis.Height, basis.Practice, lines};
  CanvasLayout layout = LayOutCanvas(room, picture, StripWish{Wanted && PianoUsable, basis.Notes, Shift});
  if (Wanted && !PianoUsable) layout.Why = NoInterfaceWhy;
  Ratio = room.Ratio;
  LaidOutRoom = room;
  LaidOut = layout;
  LaidOutFor = basis;
  return layout;
}

void WebStrip::Resize(int width, int height) {
  // The page's box laid out afresh for what is on show now.
  if (!(LaidOutFor == Now()) && LaidOutRoom.Width > 0) LayOut(LaidOutRoom);
  CanvasLayout layout = LaidOut;
  if (!(layout.Canvas == WindowSize{width, height})) {
    // A canvas the page sized by itself: laid out as a box of its size, the page's box kept.
    CanvasRoom room = LaidOutRoom;
    layout = LayOut(CanvasRoom{width, height, Ratio});
    LaidOutRoom = room;
  }
  if (!layout.Strip.Shown()) Pointers.LiftAll();
  Current = layout;
  Dirty = true;
}

bool WebStrip::LayoutChanged() const { return !(LaidOutFor == Now()); }

void WebStrip::TurnOn(bool on) {
  if (on == Wanted) return;
  Wanted = on;
  Pointers.Silence();
  Dirty = true;
}

// The page's buttons turn the piano keys and the strip on and off: no key to name for them.
StripRowFacts WebStrip::Row() const {
  StripRowFacts row{PianoUsable, Piano.On, "", false, Sound, PracticeWordsShown(Words, Machine.Graphics.OnShow())};
  row.PianoToggle.clear();
  row.Touch = Touch;
  row.Listening = Listening;
  return row;
}

void WebStrip::Hear(const AnswerVerdict& verdict, Steady::time_point now) {
  Verdict.Hear(verdict, now, Machine.Graphics.Clears());
}

bool WebStrip::Due(Steady::time_point now) const {
  return Dirty || Verdict.Due(now, Machine.Graphics.Clears()) || Notes.Changes() != DrawnNotes || Piano.On != DrawnPianoOn ||
         Piano.LowerC() != DrawnLowerC || Sound != DrawnSound;
}

std::optional<WebStrip::Steady::time_point> WebStrip::ChangeAt() const {
  std::optional<Steady::time_point> verdict = Verdict.ChangeAt(), settles = Pointers.SettlesAt();
  if (verdict && settles) return std::min(*verdict, *settles);
  return verdict ? verdict : settles;
}

PixelRect WebStrip::Draw(uint8_t* rgba, int width, int height, Steady::time_point now) {
  Dirty = false;
  DrawnNotes = Notes.Changes();
  DrawnPianoOn = Piano.On;
  DrawnLowerC = Piano.LowerC();
  DrawnSound = Sound;
  bool practice = Machine.Graphics.OnShow();
  StripMarks marks;
  const uint64_t screen = Machine.Graphics.Clears();
  Verdict.Mark(marks, practice, screen, now);
  marks.Row = Row();
  Verdict.Drawn(marks, practice, screen);
  if (marks.Hint) ShowKey(*marks.Hint);
  const KeyboardStrip& strip = Current.Strip;
  if (!strip.Shown() || strip.WindowWidth() != width || strip.Top() + strip.StripHeight() > height) return {};
  DrawKeyboardStrip(StripPixels{rgba, width * 4, width, height, 0, RgbaPixel}, strip, Notes, Piano, marks);
  return {0, strip.Top(), width, strip.StripHeight()};
}

void WebStrip::ShowKey(int note) {
  const KeyboardStrip& strip = Current.Strip;
  if (!strip.Shown() || (note >= strip.Lowest() && note <= strip.Highest())) return;
  MoveBy(note < strip.Lowest() ? (note - strip.Lowest() - 11) / 12 : (note - strip.Highest() + 11) / 12);
}

void WebStrip::MoveBy(int octaves) {
  Shift = Current.Shift + octaves;
  CanvasLayout layout = LayOut(LaidOutRoom.Width > 0 ? LaidOutRoom
                                                     : CanvasRoom{Current.Canvas.Width, Current.Canvas.Height, Ratio});
  // The same canvas with the keys moved.
  if (!(layout.Canvas == Current.Canvas) || layout.Strip.Span() == Current.Strip.Span()) return;
  Current = layout;
  Pointers.LiftAll();
  Dirty = true;
}

bool WebStrip::Press(int pointer, int x, int y, bool mainButton, bool finger, Steady::time_point now) {
  const KeyboardStrip& strip = Current.Strip;
  if (!strip.Shown() || y < strip.Top()) return false;
  if (!mainButton) return true;
  if (std::optional<int> direction = strip.ButtonAt(x, y)) {
    MoveBy(*direction);
    return true;
  }
  Pointers.Press(pointer, strip.KeyAt(x, y), finger, now);
  return true;
}

bool WebStrip::Move(int pointer, int x, int y, Steady::time_point now) {
  const KeyboardStrip& strip = Current.Strip;
  if (Pointers.Holds(pointer)) {
    Pointers.Drag(pointer, strip.KeyAt(x, y), now);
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
