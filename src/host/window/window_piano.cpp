// The strip's clicks and drags, the letter rows' notes, and how the window shows them.
#include "host/window/window_piano.h"

#include <array>
#include <cstdint>
#include <string>

#include "host/midi/host_midi.h"
#include "host/options.h"
#include "host/window/window_strip.h"
#include "host/keyboard/strip_row.h"
#include "pc/machine.h"
#include "practice/answer_verdict.h"

namespace host {

namespace {

constexpr uint8_t NoteOnStatus = 0x90, NoteOffStatus = 0x80, KeyVelocity = 0x40;
// Long enough to see after the key is let go, short enough to be gone before the next answer.
constexpr std::chrono::milliseconds VerdictTime{1000};
constexpr int SemitonesPerOctave = 12;

}  // namespace

WindowPiano::WindowPiano(SDL_Window& window, const pc::Machine& machine, HostMidi& midi, const HostOptions& options)
    : Window(window), Machine(machine), Midi(midi), StripWanted(options.KeyboardStrip) {
  // Without an interface there is nothing for the piano keys to play into.
  PianoUsable = machine.Mpu != nullptr;
  Piano.On = PianoUsable && PianoKeysStartOn(options.PianoKeys, midi.InputReachesDevice());
  HintAfter = options.HintAfter;
  Words = PracticeWordsInForce(options.ProgramWords);
  AnswerVerdictListener = [this](const AnswerVerdict& verdict) { HearVerdict(verdict); };
}

WindowPiano::~WindowPiano() { AnswerVerdictListener = nullptr; }

void WindowPiano::HearVerdict(const AnswerVerdict& verdict) {
  VerdictNote.reset();
  if (verdict.Played) VerdictNote = *verdict.Played;
  VerdictRight = verdict.Right;
  VerdictUntil = std::chrono::steady_clock::now() + VerdictTime;
  HintNote.reset();
  if (!verdict.Right && HintAfter > 0 && verdict.Tries >= HintAfter) {
    // Below the strip, the octave above is right too.
    int asked = verdict.Asked;
    while (asked < KeyboardStrip::LowestNote) asked += SemitonesPerOctave;
    HintNote = asked;
  }
  StripDirty = true;
}

StripMarks WindowPiano::Marks() const {
  StripMarks marks;
  // The verdict belongs to the practice's screen.
  if (Machine.Graphics.OnShow()) {
    if (std::chrono::steady_clock::now() < VerdictUntil) marks.Verdict = VerdictNote;
    marks.VerdictRight = VerdictRight;
    marks.Hint = HintNote;
  }
  marks.Row = {PianoUsable, Piano.On, "", true, Midi.SoundState(), Words};
  return marks;
}

std::optional<std::chrono::steady_clock::time_point> WindowPiano::StripChangeAt() const {
  if (!VerdictDrawn) return std::nullopt;
  return VerdictUntil;
}

void WindowPiano::ShowTitle() {
  std::string title = Piano.On ? "Clavimar - " + Piano.State() + " (F12 off, PgUp/PgDn octave)" : "Clavimar";
  SDL_SetWindowTitle(&Window, title.c_str());
}

bool WindowPiano::StripDue() const {
  bool verdictEnded = VerdictDrawn && std::chrono::steady_clock::now() >= VerdictUntil;
  return StripDirty || verdictEnded || Midi.Sounding().Changes() != StripDrawnAt || Midi.SoundState() != DrawnSound;
}

void WindowPiano::DrawStrip(SDL_Surface& window, const KeyboardStrip& strip) {
  StripDirty = false;
  StripDrawnAt = Midi.Sounding().Changes();
  StripMarks marks = Marks();
  VerdictDrawn = marks.Verdict.has_value();
  DrawnSound = marks.Row.Sound;
  if (!Machine.Graphics.OnShow()) HintNote.reset();
  DrawKeyboardStrip(window, strip, Midi.Sounding(), Piano, marks);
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
  EndStripNote();
}

void WindowPiano::TogglePianoKeys() {
  if (!PianoUsable) return;
  Piano.On = !Piano.On;
  if (!Piano.On) EndPianoNotes();
  ShowTitle();
  StripDirty = true;
}

bool WindowPiano::Active() const { return Piano.On && Machine.Graphics.OnShow(); }

PianoKeyUse WindowPiano::KeyDown(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
  if (!Active() || !plain) return PianoKeyUse::None;
  if (code == SDL_SCANCODE_PAGEDOWN || code == SDL_SCANCODE_PAGEUP) {
    if (code == SDL_SCANCODE_PAGEDOWN ? Piano.OctaveDown() : Piano.OctaveUp()) {
      ShowTitle();
      StripDirty = true;
    }
    return PianoKeyUse::Octave;
  }
  std::optional<char> row = PianoRowKey(code);
  if (!row) return PianoKeyUse::None;
  std::optional<uint8_t> note = Piano.NoteOf(*row);
  if (!note) return PianoKeyUse::None;
  if (key.repeat || HeldPianoKeys.count(code)) return PianoKeyUse::Note;
  HeldPianoKeys[code] = *note;
  PlayNote(*note, true);
  return PianoKeyUse::Note;
}

bool WindowPiano::KeyUp(const SDL_KeyboardEvent& key) {
  auto held = HeldPianoKeys.find(key.keysym.scancode);
  if (held == HeldPianoKeys.end()) return false;
  PlayNote(held->second, false);
  HeldPianoKeys.erase(held);
  return true;
}

void WindowPiano::EndPianoNotes() {
  for (const auto& [scancode, note] : HeldPianoKeys) PlayNote(note, false);
  HeldPianoKeys.clear();
}

bool WindowPiano::OnStrip(int x, int y) const {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  if (!window) return false;
  KeyboardStrip strip = StripIn(*window);
  return strip.Shown() && PixelAt(x, y).second >= strip.Top();
}

void WindowPiano::StripPress(int x, int y) {
  StripPressed = true;
  EndStripNote();
  if (std::optional<int> note = StripKeyAt(x, y)) {
    StripNote = *note;
    PlayNote(*note, true);
  }
}

void WindowPiano::StripDrag(int x, int y) {
  std::optional<int> note = StripKeyAt(x, y);
  if (note == StripNote) return;
  EndStripNote();
  if (note) {
    StripNote = *note;
    PlayNote(*note, true);
  }
}

void WindowPiano::StripRelease() {
  StripPressed = false;
  EndStripNote();
}

void WindowPiano::PlayNote(int note, bool on) {
  std::array<uint8_t, 3> message{static_cast<uint8_t>(on ? NoteOnStatus : NoteOffStatus), static_cast<uint8_t>(note),
                                 KeyVelocity};
  Midi.Play(message);
  Played = true;
}

void WindowPiano::EndStripNote() {
  if (StripNote) PlayNote(*StripNote, false);
  StripNote.reset();
}

std::pair<int, int> WindowPiano::PixelAt(int x, int y) const {
  SDL_Surface* window = SDL_GetWindowSurface(&Window);
  int width = 0, height = 0;
  SDL_GetWindowSize(&Window, &width, &height);
  if (!window || width <= 0 || height <= 0) return {x, y};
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
  if (code == SDL_SCANCODE_0) return '0';
  if (code == SDL_SCANCODE_COMMA) return ',';
  return std::nullopt;
}

}  // namespace host
