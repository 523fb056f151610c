#pragma once
// The window's strip of piano keys and the letter rows as piano keys: the notes they play, the
// strip that shows them and the title that names the piano keys' reach.
#include <SDL_events.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/keyboard/held_piano_keys.h"
#include "host/keyboard/keyboard_strip.h"
#include "host/keyboard/piano_keys.h"
#include "host/keyboard/strip_drawing.h"
#include "host/keyboard/strip_pointers.h"
#include "host/keyboard/strip_verdict.h"

namespace pc {
class Machine;
}

namespace host {

class HostMidi;
struct HostOptions;

// What a key down was to the piano keys: not theirs, an octave moved, or a note of the letter
// rows (whose text that follows is the piano's too).
enum class PianoKeyUse { None, Octave, Note };

// Both play into the interface as a keyboard on channel 1 would.
class WindowPiano {
 public:
  WindowPiano(SDL_Window& window, const pc::Machine& machine, HostMidi& midi, const HostOptions& options);
  ~WindowPiano();
  WindowPiano(const WindowPiano&) = delete;
  WindowPiano& operator=(const WindowPiano&) = delete;

  void ShowTitle();

  // Without an interface the keys could not answer: the row alone says so.
  KeyboardStrip StripIn(const SDL_Surface& window) const {
    return KeyboardStrip(window.w, window.h, StripWanted, PianoUsable);
  }
  // The notes sounding, the piano keys' reach, the verdict or the row changed since the strip was
  // drawn.
  bool StripDue() const;
  // When the verdict on show ends; none while none shows.
  std::optional<std::chrono::steady_clock::time_point> StripChangeAt() const;
  void DrawStrip(SDL_Surface& window, const KeyboardStrip& strip);
  // Draws the strip alone and shows that part of the window.
  void ShowStrip();

  // F11: the strip shown or taken away; the window is to be drawn again.
  void ToggleStrip();
  // F12: the piano keys on or off, where there is an interface to play into.
  void TogglePianoKeys();

  // Whether the letter rows play now: piano keys on, and the practice's graphics screen up.
  bool Active() const;
  bool HoldsKeys() const { return !Held.Empty(); }
  // While the piano keys act, the letter rows play and PgUp/PgDn move the octave.
  PianoKeyUse KeyDown(const SDL_KeyboardEvent& key);
  // True when the key let go was one the piano keys held.
  bool KeyUp(const SDL_KeyboardEvent& key);
  void EndPianoNotes();

  // A press on the strip plays its key; a drag moves from key to key; the PC's mouse sees none of it.
  bool OnStrip(int x, int y) const;
  bool StripHeld() const { return Pointers.Holds(MousePointer); }
  void StripPress(int x, int y);
  void StripDrag(int x, int y);
  void StripRelease();

  // Whether a note was played or ended since this was last asked: input for the program.
  bool TakePlayed() { return std::exchange(Played, false); }

 private:
  static constexpr int MousePointer = 0;

  StripMarks Marks() const;
  void PlayNote(int note, bool on);
  // The window's pixel under a point of an event: the two differ on a screen of high density.
  std::pair<int, int> PixelAt(int x, int y) const;
  std::optional<int> StripKeyAt(int x, int y) const;
  // The character a key of the letter rows stands for on a US keyboard, whatever the layout.
  static std::optional<char> PianoRowKey(SDL_Scancode code);

  SDL_Window& Window;
  const pc::Machine& Machine;
  HostMidi& Midi;
  bool StripWanted = true, StripDirty = true;
  uint64_t StripDrawnAt = 0;
  StripPointers Pointers;  // the mouse's button on the strip
  HeldPianoKeys<SDL_Scancode> Held;  // piano keys down, and the notes they play
  PianoKeys Piano;
  bool PianoUsable = false;
  bool Played = false;
  std::vector<std::string> Words;
  StripVerdict Verdict;
  std::string DrawnSound;
  std::string DrawnListening;
};

}  // namespace host
