#include "host/machine_config.h"
#include "host/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/data_folder.h"
#include "host/midi/host_midi.h"
#include "host/picture/app_icon.h"
#include "host/picture/picture_scaler.h"
#include "host/window/display_pacer.h"
#include "host/window/signal_catcher.h"
#include "host/window/window_display.h"
#include "host/window/window_events.h"
#include "host/shared/mouse_buttons.h"
#include "host/window/window_piano.h"
#include "host/window/window_presenter.h"
#include "host/picture/screen_frame.h"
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
    SDL_SetWindowMinimumSize(Window, SmallestPictureWidth, SmallestPictureHeight);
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
    Events.emplace(machine, *Piano, *Presenter, Mouse, PressedButtons, Connection);
    Piano->ShowTitle();
  }

  // Wakes the program's thread from any thread, as a received MIDI message does.
  void Wake() { Pacer.Wake(); }

  // The program has settled: show what it drew, then sleep until an event or the next deadline.
  void IdlePoll() override {
    uint64_t handled = Events->Handled();
    Service(Steady::now(), Pacer.TakeDisplayNews());
    HaltIfAsked();
    Midi->Poll();
    // The letter rows play only on the practice's screen: what they hold ends with it.
    if (Piano->HoldsKeys() && !Piano->Active()) Piano->EndPianoNotes();
    for (const std::string& notice : Midi->TakeNotices()) std::cerr << "clavimar: " << notice << "\n";
    // Events the display already sent may wait in SDL's queues, where the connection no longer
    // shows them; the program looks at what any event brought before a sleep.
    Events->Take();
    if (Events->Handled() != handled) return;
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
    std::vector<uint8_t> pixels = AppIconPixels(WindowIconSize);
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

  void HaltIfAsked() {
    if (Events) Events->HaltIfAsked();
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
    if (frameDue || (news ? *news : Events->Waiting())) Events->Take();
    // Input for the program goes to it before the frame: the program's next poll comes at once,
    // and the frame then shows what it made of the input.
    if (!frameDue || Events->TakeInputGiven()) return;
    // Drawing talks to the display, which may queue events that the connection no longer shows.
    if (Presenter->Present(now)) Events->Take();
  }

  pc::Machine* Machine = nullptr;
  HostMidi* Midi = nullptr;
  pc::RealClock Wall;
  pc::MouseState Mouse;  // its vertical motion; the buttons are MouseButtons'
  MouseButtons PressedButtons;
  DisplayPacer Pacer;
  bool SdlStarted = false;
  SDL_Window* Window = nullptr;
  int Connection = -1;  // the X server's socket, when SDL talks to one
  Steady::time_point LastService{};
  // Made once the machine is attached.
  std::optional<WindowPiano> Piano;
  std::optional<WindowPresenter> Presenter;
  std::optional<WindowEvents> Events;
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
  pc::MachineConfig config = MachineConfigFor(options, drive);
  config.Clock = &session;
  config.Mouse = &session;
  config.Host = &session;
  midi.Configure(config);
  pc::Machine machine(std::move(config));
  session.Attach(machine, midi, options);
  HostMidi::Attachment midiAttached = midi.Attach(machine, [&session] { session.Wake(); });
  int code = machine.Run(body);
  std::cerr << LostFilesReport(machine.Drive) << PracticeKeptReport(machine.Drive, options.DriveC);
  return code;
}

}  // namespace host
