#include "host/window/window_host.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/data_folder.h"
#include "host/midi/host_midi.h"
#include "host/keyboard/keyboard_strip.h"
#include "host/keyboard/piano_keys.h"
#include "host/picture/picture_scaler.h"
#include "host/picture/text_font.h"
#include "host/window/display_pacer.h"
#include "host/window/signal_catcher.h"
#include "host/window/window_display.h"
#include "host/window/window_icon.h"
#include "host/window/window_keys.h"
#include "host/window/window_mouse.h"
#include "host/window/window_piano.h"
#include "host/window/window_presenter.h"
#include "host/window/window_screen.h"
#include "host/window/window_strip.h"
#include "pc/machine.h"

namespace host {

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using std::chrono::microseconds;

// Unless a sleep ended for them, the window's events are looked for at most this often.
constexpr microseconds PumpInterval{1000};
// While the program is at work, the display is looked at this often, so a click or a key reaches
// it soon.
constexpr microseconds BusyPumpInterval{250};

// The display a window would open on, as the environment names it; empty when none.
std::string DisplayName() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return {};
}

bool IsOffScreenDriver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The host side of a windowed machine: SDL's events and frames, the wall clock, the mouse.
// Everything runs on the program's thread.
class WindowSession : public pc::MachineHost, public pc::TimeSource, public pc::MouseInput {
 public:
  WindowSession() = default;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;
  ~WindowSession() {
    SignalCatcher::WakeWith(-1);
    // The pictures go before the window they were made for.
    Presenter.reset();
    if (Window) SDL_DestroyWindow(Window);
    if (SdlStarted) SDL_Quit();
  }

  // False with the reason when no window opens; NoDisplay then says whether there was no display
  // to open one on.
  bool Open(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool driverAsked = asked && *asked;
    std::string display = DisplayName();
    if (!driverAsked && display.empty()) {
      NoDisplay = true;
      error = "no display to open a window on (DISPLAY is not set)";
      return false;
    }
    // The host catches the signals itself, to end the program with their own exit codes.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only the display systems the environment names are tried, so an unreachable one fails at
    // once and quietly.
    if (!driverAsked) SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      NoDisplay = true;
      error = "cannot reach the display " + display + " (" + SDL_GetError() + ")";
      return false;
    }
    SdlStarted = true;
    // SDL falls back to drivers that show nothing when the display cannot be reached; a window
    // there would run unseen, so only a user who names one gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && (!driver || IsOffScreenDriver(driver))) {
      NoDisplay = true;
      error = "cannot reach the display " + display;
      return false;
    }
    // Before the desktop's size is known, the size of a 640 x 480 picture.
    WindowSize size{640, 480};
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) size = FirstWindowSize(usable.w, usable.h);
    Window = SDL_CreateWindow("Clavimar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.Width, size.Height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!Window) return Failed(error);
    SetIcon();
    // The window's own framebuffer (shared memory with an X server) rather than a texture that
    // a renderer draws whole: a blink then sends the server only the cells that changed.
    if (driver && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(Window)) return Failed(error);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    Connection = DisplayConnection(Window);
    Pacer.Watch(Connection);
    SignalCatcher::WakeWith(Pacer.WakeHandle());
    return true;
  }

  bool NoDisplay = false;

  void Attach(pc::Machine& machine, HostMidi& midi, const HostOptions& options) {
    Machine = &machine;
    Midi = &midi;
    Piano.emplace(*Window, machine, midi, options);
    Presenter.emplace(*Window, machine, *Piano);
    Piano->ShowTitle();
  }

  // Wakes the program's thread from any thread, as a received MIDI message does.
  void Wake() { Pacer.Wake(); }

  // The program has settled: show what it drew, then sleep until an event or the next deadline.
  void IdlePoll() override {
    uint64_t handled = EventsHandled;
    Service(Steady::now(), Pacer.TakeDisplayNews());
    HaltIfAsked();
    Midi->Poll();
    // The letter rows play only on the practice's screen: what they hold ends with it.
    if (Piano->HoldsKeys() && !Piano->Active()) Piano->EndPianoNotes();
    for (const std::string& notice : Midi->TakeNotices()) std::cerr << "clavimar: " << notice << "\n";
    // Events the display already sent may wait in SDL's queues, where the connection no longer
    // shows them; the program looks at what any event brought before a sleep.
    TakeEvents();
    if (EventsHandled != handled) return;
    Pacer.Sleep(SleepMillis(Steady::now()));
  }

  void BusyPoll() override {
    ServiceIfDue();
    HaltIfAsked();
  }

  int64_t Now() override {
    ServiceIfDue();
    return Wall.Now();
  }
  int64_t FirstDay() const override { return Wall.FirstDay(); }

  // Frames go on being shown while the program waits, so what it drew before the pause is seen.
  void Pause(int64_t micros) override {
    Steady::time_point end = Steady::now() + microseconds(std::max<int64_t>(micros, 0));
    for (;;) {
      ServiceIfDue();
      HaltIfAsked();
      Steady::time_point now = Steady::now();
      if (now >= end) return;
      std::this_thread::sleep_for(std::min<Steady::duration>(end - now, PumpInterval));
    }
  }

  int16_t TakeVerticalMotion() override {
    ServiceIfDue();
    return Mouse.TakeVerticalMotion();
  }
  uint8_t Buttons() override {
    ServiceIfDue();
    return PressedButtons.Down(Steady::now());
  }

 private:
  void SetIcon() {
    std::vector<uint8_t> pixels = WindowIconPixels();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), WindowIconSize, WindowIconSize, 32,
                                                           WindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(Window, icon);
    SDL_FreeSurface(icon);
  }

  bool Failed(std::string& error) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }

  // Events are taken at once when a sleep ended for them, else at most once a millisecond: the
  // program's polls come far more often than that.
  void ServiceIfDue() {
    if (!Machine) return;
    std::optional<bool> news = Pacer.TakeDisplayNews();
    Steady::time_point now = Steady::now();
    if (news.value_or(false) || now - LastService >= BusyPumpInterval) Service(now, news);
  }

  // How long an idle poll may sleep: until the next frame of what changed, the next turn of a
  // blinking phase on show, a short press's end, the next look at the MIDI ports; without any,
  // until an event.
  int SleepMillis(Steady::time_point now) const {
    if (Machine->Seen.WantsShortSleep() || !Pacer.SeesDisplay()) return static_cast<int>(PumpInterval.count() / 1000);
    std::optional<Steady::time_point> until = Presenter->NextFrameWanted(now);
    auto soonest = [&](Steady::time_point deadline) { until = until ? std::min(*until, deadline) : deadline; };
    if (auto release = PressedButtons.NextChange()) soonest(*release);
    if (auto ports = Midi->NextPoll()) soonest(*ports);
    if (!until) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
    return static_cast<int>(std::clamp<int64_t>(left, 0, std::numeric_limits<int>::max()));
  }

  // Takes the window's events, then shows a new frame when one is due and the picture may have
  // changed.
  void Service(Steady::time_point now, std::optional<bool> news) {
    LastService = now;
    bool frameDue = Presenter->FrameDue(now);
    if (frameDue || (news ? *news : EventsWaiting())) TakeEvents();
    // Input for the program goes to it before the frame: the program's next poll comes at once,
    // and the frame then shows what it made of the input.
    if (!frameDue || TakeInputGiven()) return;
    // Drawing talks to the display, which may queue events that the connection no longer shows.
    if (Presenter->Present(now)) TakeEvents();
  }

  // Whether events since the last frame gave the program input, the piano's notes among it.
  bool TakeInputGiven() {
    bool played = Piano->TakePlayed();
    return std::exchange(InputGiven, false) || played;
  }

  // Taking SDL's events costs many reads of the display connection; a look at it costs one.
  bool EventsWaiting() const {
    if (Connection < 0) return true;
    pollfd connection{Connection, POLLIN, 0};
    return poll(&connection, 1, 0) != 0;
  }

  void TakeEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
  }

  void Push(std::optional<pc::Keystroke> key) {
    if (!key) return;
    Machine->Keyboard.Push(*key);
    InputGiven = true;
  }

  void Handle(const SDL_Event& event) {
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
            Piano->EndPianoNotes();
            Piano->StripRelease();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: Presenter->RedrawAll(); break;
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
        bool onStrip = Piano->OnStrip(event.motion.x, event.motion.y);
        // The pointer shows over the strip, to aim at its keys.
        if (onStrip != PointerShown) SDL_ShowCursor((PointerShown = onStrip) ? SDL_ENABLE : SDL_DISABLE);
        if (Piano->StripHeld()) {
          Piano->StripDrag(event.motion.x, event.motion.y);
          break;
        }
        if (onStrip) break;
        Motion += event.motion.yrel * Presenter->MickeysPerPoint();
        auto whole = static_cast<int16_t>(std::clamp(Motion, -32768.0, 32767.0));
        Motion -= whole;
        if (whole != 0) Mouse.Move(whole);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONDOWN &&
            Piano->OnStrip(event.button.x, event.button.y)) {
          Piano->StripPress(event.button.x, event.button.y);
          break;
        }
        if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONUP && Piano->StripHeld()) {
          Piano->StripRelease();
          break;
        }
        if (Piano->OnStrip(event.button.x, event.button.y)) break;
        uint8_t bit = event.button.button == SDL_BUTTON_LEFT     ? pc::LeftButton
                      : event.button.button == SDL_BUTTON_RIGHT  ? pc::RightButton
                      : event.button.button == SDL_BUTTON_MIDDLE ? pc::MiddleButton
                                                                 : 0;
        if (event.type == SDL_MOUSEBUTTONDOWN) PressedButtons.Press(bit, Steady::now());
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
  void HaltIfAsked() {
    if (Halting || (!CloseAsked && SignalCatcher::Pending() == 0)) return;
    Halting = true;
    int caught = SignalCatcher::Pending();
    int code = caught == SIGINT ? ExitInterrupted : caught == SIGTERM ? ExitTerminated : 0;
    Machine->Halt(code);
  }


  // Keys the host keeps for itself: F11, F12, and, while the piano keys act, the letter rows and
  // PgUp/PgDn. True when the key was one of them.
  bool HostKeyDown(const SDL_KeyboardEvent& key) {
    SDL_Scancode code = key.keysym.scancode;
    bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    if (code == SDL_SCANCODE_F11 && plain) {
      if (!key.repeat) {
        Piano->ToggleStrip();
        Presenter->RedrawAll();
      }
      return true;
    }
    if (code == SDL_SCANCODE_F12 && plain) {
      if (!key.repeat) Piano->TogglePianoKeys();
      return true;
    }
    PianoKeyUse use = Piano->KeyDown(key);
    if (use == PianoKeyUse::Note) SwallowPianoText = true;
    return use != PianoKeyUse::None;
  }

  bool HostKeyUp(const SDL_KeyboardEvent& key) {
    if (Piano->KeyUp(key)) return true;
    return key.keysym.scancode == SDL_SCANCODE_F11 || key.keysym.scancode == SDL_SCANCODE_F12;
  }


  pc::Machine* Machine = nullptr;
  HostMidi* Midi = nullptr;
  pc::RealClock Wall;
  pc::MouseState Mouse;  // its vertical motion; the buttons are WindowButtons'
  WindowButtons PressedButtons;
  DisplayPacer Pacer;
  WindowKeyboard Keys;
  bool SdlStarted = false;
  SDL_Window* Window = nullptr;
  int Connection = -1;  // the X server's socket, when SDL talks to one
  Steady::time_point LastService{};
  double Motion = 0;
  bool PointerShown = false;
  // Made once the machine is attached.
  std::optional<WindowPiano> Piano;
  std::optional<WindowPresenter> Presenter;
  bool SwallowPianoText = false;  // the letter's text that follows a piano key is the piano's too
  bool InputGiven = false;  // events since the last frame gave the program input
  bool CloseAsked = false, Halting = false;
  uint64_t EventsHandled = 0;
};

}  // namespace

int RunWindowHost(const HostOptions& options, void (*body)(), bool quietWithoutDisplay) {
  fs::path drive = options.DriveC;
  if (drive.empty()) {
    drive = UserDataFolder();
    std::error_code error;
    if (!drive.empty()) fs::create_directories(drive, error);
    if (drive.empty() || error) {
      std::cerr << "clavimar: cannot make the data folder " << drive.string() << (error ? ": " + error.message() : "")
                << "\n";
      return ExitNoWindow;
    }
  }

  WindowSession session;
  std::string error;
  if (!session.Open(error)) {
    if (session.NoDisplay && quietWithoutDisplay) return NoDisplay;
    std::cerr << "clavimar: cannot open a window: " << error
              << (session.NoDisplay ? "; --host=terminal runs Clavimar in the terminal" : "") << "\n";
    return ExitNoWindow;
  }
  HostMidi midi(options);
  if (!midi.Message().empty()) std::cerr << "clavimar: " << midi.Message() << "\n";
  SignalCatcher signals;
  pc::MachineConfig config;
  config.Display = options.Display;
  config.MousePresent = options.Mouse;
  config.DriveFolder = drive;
  config.ProgramWords = options.ProgramWords;
  config.Clock = &session;
  config.Mouse = &session;
  config.Host = &session;
  config.MpuIrq = options.MpuIrq;
  midi.Configure(config);
  pc::Machine machine(std::move(config));
  session.Attach(machine, midi, options);
  HostMidi::Attachment midiAttached = midi.Attach(machine, [&session] { session.Wake(); });
  int code = machine.Run(body);
  ReportFailedChange(machine.Drive, std::cerr);
  return code;
}

}  // namespace host
