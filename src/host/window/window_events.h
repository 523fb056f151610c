#pragma once
// The window's events: keys as the PC's key pairs, the pointer and buttons as its mouse, the
// host's own keys, and the window closed or a signal caught as the program's end.
#include <SDL_events.h>

#include <cstdint>
#include <optional>

#include "host/window/window_keys.h"
#include "pc/bios_keyboard.h"

namespace pc {
class Machine;
class MouseState;
}  // namespace pc

namespace host {

class MouseButtons;
class WindowPiano;
class WindowPresenter;

class WindowEvents {
 public:
  // `connection` is the X server's socket, or -1 when SDL talks to none.
  WindowEvents(pc::Machine& machine, WindowPiano& piano, WindowPresenter& presenter, pc::MouseState& mouse,
               MouseButtons& buttons, int connection);
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // Whether the display may have sent events: taking SDL's events costs many reads of the
  // display connection; a look at it costs one.
  bool Waiting() const;
  void Take();
  // How many events were handled in all, to see whether any came.
  uint64_t Handled() const { return EventsHandled; }
  // Whether events since the last frame gave the program input, the piano's notes among it.
  bool TakeInputGiven();
  // Closing the window ends the program as its own way out does (0); a signal with 128 plus its
  // number, as a shell reports it.
  void HaltIfAsked();

 private:
  void Handle(const SDL_Event& event);
  void Push(std::optional<pc::Keystroke> key);
  // Keys the host keeps for itself: F11, F12, and, while the piano keys act, the letter rows and
  // PgUp/PgDn. True when the key was one of them.
  bool HostKeyDown(const SDL_KeyboardEvent& key);
  bool HostKeyUp(const SDL_KeyboardEvent& key);

  pc::Machine& Machine;
  WindowPiano& Piano;
  WindowPresenter& Presenter;
  pc::MouseState& Mouse;
  MouseButtons& PressedButtons;
  int Connection;
  WindowKeyboard Keys;
  double Motion = 0;  // mickeys not yet whole
  bool PointerShown = false;
  bool SwallowPianoText = false;  // the letter's text that follows a piano key is the piano's too
  bool InputGiven = false;        // events since the last frame gave the program input
  bool CloseAsked = false, Halting = false;
  uint64_t EventsHandled = 0;
};

}  // namespace host
