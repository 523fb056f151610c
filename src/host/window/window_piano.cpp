// The strip's clicks and drags, the letter rows' notes, and how the window shows them.
#include "host/window/window_piano.h"

#include <array>
#include <cstdint>
#include <string>

#include "host/midi/host_midi.h"
#include "host/options.h"
#include "host/keyboard/strip_row.h"
#include "pc/machine.h"
#include "practice/answer_verdict.h"

namespace host {

namespace {

// The low four bits of both status bytes are zero, which is channel 1. The velocity must stay
// above zero: a note-on with velocity 0 counts as a note-off.
constexpr uint8_t NoteOnStatus = 0x90, NoteOffStatus = 0x80, KeyVelocity = 0x40;

}  // namespace

// `Pointers` and the verdict listener both capture `this`, so the object must stay at one address.
// The listener is a single shared slot: a second WindowPiano would take it over from the first.
WindowPiano::WindowPiano(SDL_Window& window, const pc::Machine& machine, HostMidi& midi, const HostOptions& options)
    : Window(window),
      Machine(machine),
      Midi(midi),
      StripWanted(options.KeyboardStrip),
      Pointers([this](int note, bool on) { PlayNote(note, on); }),
      Verdict(options.HintAfter) {
  // Without an interface there is nothing for the piano keys to play into.
  PianoUsable = machine.Mpu != nullptr;
  Piano.On = PianoUsable && PianoKeysStartOn(options.PianoKeys, midi.InputReachesDevice());
  Words = PracticeWordsInForce(options.ProgramWords);
  AnswerVerdictListener = [this](const AnswerVerdict& verdict) {
    Verdict.Hear(verdict, std::chrono::steady_clock::now(), Machine.Graphics.Clears());
  };
}

// The listener holds `this`; left in place, the next verdict would call into a destroyed object.
WindowPiano::~WindowPiano() { AnswerVerdictListener = nullptr; }

StripMarks WindowPiano::Marks() const {
  StripMarks marks;
  Verdict.Mark(marks, Machine.Graphics.OnShow(), Machine.Graphics.Clears(), std::chrono::steady_clock::now());
  marks.Row = {PianoUsable, Piano.On, "", true, Midi.SoundState(), PracticeWordsShown(Words, Machine.Graphics.OnShow())};
  // Set after the braces above, which replace the whole row and would wipe an earlier value.
  marks.Row.Listening = Midi.ListeningState();
  return marks;
}

std::optional<std::chrono::steady_clock::time_point> WindowPiano::StripChangeAt() const { return Verdict.ChangeAt(); }

void WindowPiano::ShowTitle() {
  std::string title = Piano.On ? "Clavimar - " + Piano.State() + " (F12 off, PgUp/PgDn octave)" : "Clavimar";
  SDL_SetWindowTitle(&Window, title.c_str());
}

// Compares the present state with what DrawStrip last recorded and changes nothing itself, so the
// answer stays true until the next DrawStrip. `StripDirty` stands for the piano keys' switch and
// octave.
bool WindowPiano::StripDue() const {
  return StripDirty || Verdict.Due(std::chrono::steady_clock::now(), Machine.Graphics.Clears()) ||
         Midi.Sounding().Changes() != StripDrawnAt || Midi.SoundState() != DrawnSound ||
         Midi.ListeningState() != DrawnListening;
}

void WindowPiano::DrawStrip(SDL_Surface& window, const KeyboardStrip& strip) {
  // The records are brought up to date even when the strip is hidden. Otherwise StripDue would
  // stay true and the presenter would ask for a frame at every interval.
  StripDirty = false;
  StripDrawnAt = Midi.Sounding().Changes();
  StripMarks marks = Marks();
  Verdict.Drawn(marks, Machine.Graphics.OnShow(), Machine.Graphics.Clears());
  DrawnSound = marks.Row.Sound;
  DrawnListening = marks.Row.Listening;
  if (!strip.Shown()) return;
  // Straight into a window of 32-bit pixels; through a surface of them into one of another depth.
  SDL_Surface* target = &window;
  SDL_Surface* scratch = nullptr;
  if (window.format->BytesPerPixel != 4) {
    scratch = SDL_CreateRGBSurfaceWithFormat(0, window.w, strip.StripHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scratch) return;
    target = scratch;
  }
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  const SDL_PixelFormat* format = target->format;
  // Drawing works in window rows, while the scratch surface holds the strip alone, so it passes
  // the strip's top as offset: with a top of 400, window row 400 is scratch row 0.
  StripPixels pixels{static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h,
                     scratch ? strip.Top() : 0, [format](uint32_t rgb) {
                       return SDL_MapRGB(format, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                         static_cast<uint8_t>(rgb));
                     }};
  DrawKeyboardStrip(pixels, strip, Midi.Sounding(), Piano, marks);
  // Unlocked before the blit, as SDL does not allow blitting a locked surface.
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!scratch) return;
  SDL_Rect part{0, strip.Top(), window.w, strip.StripHeight()};
  SDL_BlitSurface(scratch, nullptr, &window, &part);
  SDL_FreeSurface(scratch);
}

void WindowPiano::ShowStrip() {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return;
  KeyboardStrip strip = StripIn(*window);
  DrawStrip(*window, strip);
  if (!strip.Shown()) return;
  SDL_Rect part{0, strip.Top(), window->w, strip.StripHeight()};
  SDL_UpdateWindowSurfaceRects(&Window, &part, 1);
}

void WindowPiano::ToggleStrip() {
  StripWanted = !StripWanted;
  Pointers.Silence();
}

void WindowPiano::TogglePianoKeys() {
  if (!PianoUsable) return;
  Piano.On = !Piano.On;
  // Ends held notes at once rather than when their keys come up.
  if (!Piano.On) EndPianoNotes();
  ShowTitle();
  StripDirty = true;
}

bool WindowPiano::Active() const { return Piano.On && Machine.Graphics.OnShow(); }

PianoKeyUse WindowPiano::KeyDown(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  // Shift is not among these, so a shifted letter still plays; Ctrl, Alt and GUI combinations are
  // left to the program.
  bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
  if (!Active() || !plain) return PianoKeyUse::None;
  if (code == SDL_SCANCODE_PAGEDOWN || code == SDL_SCANCODE_PAGEUP) {
    if (code == SDL_SCANCODE_PAGEDOWN ? Piano.OctaveDown() : Piano.OctaveUp()) {
      ShowTitle();
      StripDirty = true;
    }
    // The key is claimed even when the octave did not move, so it never reaches the program as a
    // page key.
    return PianoKeyUse::Octave;
  }
  std::optional<char> row = PianoRowKey(code);
  if (!row) return PianoKeyUse::None;
  std::optional<uint8_t> note = Piano.NoteOf(*row);
  if (!note) return PianoKeyUse::None;
  // An auto-repeat starts no new note but is still reported as Note, so that the caller can drop
  // its text too.
  if (Held.Press(code, *note, key.repeat != 0)) PlayNote(*note, true);
  return PianoKeyUse::Note;
}

// Asks neither Active nor the modifiers: a note begun earlier must end even if Ctrl is now down or
// the graphics screen has gone.
bool WindowPiano::KeyUp(const SDL_KeyboardEvent& key) {
  std::optional<uint8_t> note = Held.Release(key.keysym.scancode);
  if (!note) return false;
  PlayNote(*note, false);
  return true;
}

void WindowPiano::EndPianoNotes() {
  for (uint8_t note : Held.ReleaseAll()) PlayNote(note, false);
}

bool WindowPiano::OnStrip(int x, int y) const {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return false;
  KeyboardStrip strip = StripIn(*window);
  // Only the height is tested, the strip being as wide as the window.
  return strip.Shown() && PixelAt(x, y).second >= strip.Top();
}

void WindowPiano::StripPress(int x, int y) { Pointers.Press(MousePointer, StripKeyAt(x, y)); }

void WindowPiano::StripDrag(int x, int y) { Pointers.Drag(MousePointer, StripKeyAt(x, y)); }

void WindowPiano::StripRelease() { Pointers.Lift(MousePointer); }

// Letter rows and strip both play through here, so `Played` notes every start and end. Note 60
// going on is sent as 0x90, 0x3C, 0x40.
void WindowPiano::PlayNote(int note, bool on) {
  std::array<uint8_t, 3> message{static_cast<uint8_t>(on ? NoteOnStatus : NoteOffStatus), static_cast<uint8_t>(note),
                                 KeyVelocity};
  Midi.Play(message);
  Played = true;
}

std::pair<int, int> WindowPiano::PixelAt(int x, int y) const {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  int width = 0, height = 0;
  SDL_GetWindowSize(&Window, &width, &height);
  if (!window || width <= 0 || height <= 0) return {x, y};
  // Multiplies before dividing, as integer division first would lose the position: x 300 in a
  // window 800 wide with a 1600-pixel surface gives 600, not 0.
  return {x * window->w / width, y * window->h / height};
}

std::optional<int> WindowPiano::StripKeyAt(int x, int y) const {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return std::nullopt;
  auto [px, py] = PixelAt(x, y);
  return StripIn(*window).KeyAt(px, py);
}

std::optional<char> WindowPiano::PianoRowKey(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<char>('a' + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<char>('1' + (code - SDL_SCANCODE_1));
  // SDL numbers the 0 key after 9, as on the keyboard, so the run from 1 does not cover it.
  if (code == SDL_SCANCODE_0) return '0';
  if (code == SDL_SCANCODE_COMMA) return ',';
  return std::nullopt;
}

}  // namespace host
