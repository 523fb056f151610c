// What each SDL event does: to the PC's keyboard and mouse, to the strip and the piano keys, or
// to the window's drawing.
#include "host/window/window_events.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <utility>

#include "host/picture/picture_scaler.h"
#include "host/window/signal_catcher.h"
#include "host/window/window_host.h"
#include "host/shared/mouse_buttons.h"
#include "host/window/window_piano.h"
#include "host/window/window_presenter.h"
#include "pc/machine.h"

namespace host {

namespace {

// A window manager keeps the window to its smallest size itself; without one the X server lets
// it shrink, and the window grows back.
void KeepSmallestSize(Uint32 windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width <= 0 || height <= 0 || (width >= SmallestPictureWidth && height >= SmallestPictureHeight)) return;
  SDL_SetWindowSize(window, std::max(width, SmallestPictureWidth), std::max(height, SmallestPictureHeight));
}

}  // namespace

WindowEvents::WindowEvents(pc::Machine& machine, WindowPiano& piano, WindowPresenter& presenter, pc::MouseState& mouse,
                           MouseButtons& buttons, int connection)
    : Machine(machine), Piano(piano), Presenter(presenter), Mouse(mouse), PressedButtons(buttons),
      Connection(connection) {}

bool WindowEvents::TakeInputGiven() {
  bool played = Piano.TakePlayed();
  return std::exchange(InputGiven, false) || played;
}

bool WindowEvents::Waiting() const {
  if (Connection < 0) return true;
  pollfd connection{Connection, POLLIN, 0};
  return poll(&connection, 1, 0) != 0;
}

void WindowEvents::Take() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
}

void WindowEvents::Push(std::optional<pc::Keystroke> key) {
  if (!key) return;
  Machine.Keyboard.Push(*key);
  InputGiven = true;
}

void WindowEvents::Handle(const SDL_Event& event) {
  ++EventsHandled;
  switch (event.type) {
    case SDL_QUIT:
      CloseAsked = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: CloseAsked = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Keys.Reset();
          Piano.EndPianoNotes();
          Piano.StripRelease();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          KeepSmallestSize(event.window.windowID);
          Presenter.RedrawAll();
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      SwallowPianoText = false;
      if (!HostKeyDown(event.key)) Push(Keys.KeyDown(event.key.keysym));
      break;
    case SDL_KEYUP:
      if (!HostKeyUp(event.key)) Push(Keys.KeyUp(event.key.keysym));
      break;
    case SDL_TEXTINPUT:
      if (std::exchange(SwallowPianoText, false)) break;
      for (pc::Keystroke key : Keys.Text(event.text.text)) Push(key);
      break;
    case SDL_MOUSEMOTION: {
      bool onStrip = Piano.OnStrip(event.motion.x, event.motion.y);
      // The pointer shows over the strip, to aim at its keys.
      if (onStrip != PointerShown) SDL_ShowCursor((PointerShown = onStrip) ? SDL_ENABLE : SDL_DISABLE);
      if (Piano.StripHeld()) {
        Piano.StripDrag(event.motion.x, event.motion.y);
        break;
      }
      if (onStrip) break;
      Motion += event.motion.yrel * Presenter.MickeysPerPoint();
      auto whole = static_cast<int16_t>(std::clamp(Motion, -32768.0, 32767.0));
      Motion -= whole;
      if (whole != 0) Mouse.Move(whole);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONDOWN &&
          Piano.OnStrip(event.button.x, event.button.y)) {
        Piano.StripPress(event.button.x, event.button.y);
        break;
      }
      if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONUP && Piano.StripHeld()) {
        Piano.StripRelease();
        break;
      }
      if (Piano.OnStrip(event.button.x, event.button.y)) break;
      uint8_t bit = event.button.button == SDL_BUTTON_LEFT     ? pc::LeftButton
                    : event.button.button == SDL_BUTTON_RIGHT  ? pc::RightButton
                    : event.button.button == SDL_BUTTON_MIDDLE ? pc::MiddleButton
                                                               : 0;
      if (event.type == SDL_MOUSEBUTTONDOWN) PressedButtons.Press(bit, std::chrono::steady_clock::now());
      else PressedButtons.Release(bit);
      InputGiven = true;
      break;
    }
    default:
      break;
  }
}

// Closing the window ends the program as its own way out does (0); a signal with 128 plus its
// number, as a shell reports it.
void WindowEvents::HaltIfAsked() {
  if (Halting || (!CloseAsked && SignalCatcher::Pending() == 0)) return;
  Halting = true;
  int caught = SignalCatcher::Pending();
  int code = caught == SIGINT    ? ExitInterrupted
             : caught == SIGTERM ? ExitTerminated
             : caught == SIGHUP  ? ExitHungUp
                                 : 0;
  Machine.Halt(code);
}

// Keys the host keeps for itself: F11, F12, and, while the piano keys act, the letter rows and
// PgUp/PgDn. True when the key was one of them.
bool WindowEvents::HostKeyDown(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
  if (code == SDL_SCANCODE_F11 && plain) {
    if (!key.repeat) {
      Piano.ToggleStrip();
      Presenter.RedrawAll();
    }
    return true;
  }
  if (code == SDL_SCANCODE_F12 && plain) {
    if (!key.repeat) Piano.TogglePianoKeys();
    return true;
  }
  PianoKeyUse use = Piano.KeyDown(key);
  if (use == PianoKeyUse::Note) SwallowPianoText = true;
  return use != PianoKeyUse::None;
}

bool WindowEvents::HostKeyUp(const SDL_KeyboardEvent& key) {
  if (Piano.KeyUp(key)) return true;
  return key.keysym.scancode == SDL_SCANCODE_F11 || key.keysym.scancode == SDL_SCANCODE_F12;
}

}  // namespace host
