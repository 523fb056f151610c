#include "host/window/window_host.h"

#include <SDL.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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
#include "host/window/window_display.h"
#include "host/window/window_icon.h"
#include "host/window/window_keys.h"
#include "host/window/window_mouse.h"
#include "host/window/window_screen.h"
#include "host/window/window_strip.h"
#include "pc/machine.h"

namespace host {

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr microseconds FrameInterval{16'667};
// The strip and the piano keys play as a keyboard on channel 1 does.
constexpr uint8_t NoteOnStatus = 0x90, NoteOffStatus = 0x80, KeyVelocity = 0x40;  // 60 frames a second at most
// A VGA blinks the cursor every 16 frames of its 70 Hz picture and blinking characters every 32.
constexpr microseconds CursorBlinkPhase{8 * 1'000'000 / 70};
constexpr microseconds TextBlinkPhase{16 * 1'000'000 / 70};
// Unless a sleep ended for them, the window's events are looked for at most this often.
constexpr microseconds PumpInterval{1000};
// While the program is at work, the display is looked at this often, so a click or a key reaches
// it soon.
constexpr microseconds BusyPumpInterval{250};

// Adds one to an eventfd's count; safe in a signal handler.
void Knock(int eventFd) {
  uint64_t one = 1;
  ssize_t written = write(eventFd, &one, sizeof one);
  (void)written;  // a full count already wakes the sleeper
}

volatile std::sig_atomic_t PendingSignal = 0;
volatile std::sig_atomic_t SignalWakeFd = -1;
extern "C" void NoteSignal(int number) {
  PendingSignal = number;
  if (SignalWakeFd >= 0) Knock(SignalWakeFd);
}

// Where the program's thread sleeps at an idle poll: on the display's connection and a wake
// handle at once, so a window event, a MIDI byte (from RtMidi's thread) or a signal ends the
// sleep at once. An epoll set made once: no sleep registers on the descriptors' queues anew.
class DisplayPacer {
 public:
  DisplayPacer() : WakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), SleepSet(epoll_create1(EPOLL_CLOEXEC)) {
    if (!Add(WakeFd, WakeTag)) GiveUpSet();
  }
  ~DisplayPacer() {
    GiveUpSet();
    if (WakeFd >= 0) close(WakeFd);
  }
  DisplayPacer(const DisplayPacer&) = delete;
  DisplayPacer& operator=(const DisplayPacer&) = delete;

  void Watch(int connection) {
    Connection = connection;
    if (connection >= 0 && !Add(connection, DisplayTag)) GiveUpSet();
  }
  // Whether a sleep wakes for the window's events; without the connection it cannot.
  bool SeesDisplay() const { return Connection >= 0; }
  int WakeHandle() const { return WakeFd; }

  // Sleeps up to `millis` (-1: without end) or until an event.
  void Sleep(int millis) {
    bool woken = false, display = false;
    if (SleepSet >= 0) {
      epoll_event ready[2];
      int count = epoll_wait(SleepSet, ready, 2, millis);
      for (int i = 0; i < count; ++i) {
        if (ready[i].data.u32 == WakeTag) woken = true;
        else display = true;
      }
    } else {
      pollfd waits[2] = {{WakeFd, POLLIN, 0}, {Connection, POLLIN, 0}};
      if (poll(waits, Connection >= 0 ? 2 : 1, millis) > 0) {
        woken = waits[0].revents != 0;
        display = Connection >= 0 && waits[1].revents != 0;
      }
    }
    if (woken) {
      uint64_t count = 0;
      ssize_t taken = read(WakeFd, &count, sizeof count);
      (void)taken;  // only emptied, so the next sleep waits again
    }
    DisplayNews = display;
  }
  // Whether the display had something for us when the last sleep ended; unknown when there was
  // no sleep since the last time this was asked.
  std::optional<bool> TakeDisplayNews() {
    std::optional<bool> news = DisplayNews;
    DisplayNews.reset();
    return news;
  }
  void Wake() { Knock(WakeFd); }

 private:
  static constexpr uint32_t WakeTag = 0, DisplayTag = 1;

  bool Add(int fd, uint32_t tag) {
    epoll_event watched{EPOLLIN, {.u32 = tag}};
    return fd >= 0 && SleepSet >= 0 && epoll_ctl(SleepSet, EPOLL_CTL_ADD, fd, &watched) == 0;
  }
  // Without the set, poll does its work.
  void GiveUpSet() {
    if (SleepSet >= 0) close(SleepSet);
    SleepSet = -1;
  }

  int WakeFd;
  int SleepSet;  // the epoll set of WakeFd and the connection
  int Connection = -1;
  std::optional<bool> DisplayNews;
};

// The display a window would open on, as the environment names it; empty when none.
std::string DisplayName() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return {};
}

bool IsOffScreenDriver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Ctrl-C and SIGTERM are noted for the program's thread, which ends the program through its exit
// chain at its next idle poll or pause; a second one ends the process at once.
class SignalCatcher {
 public:
  SignalCatcher() {
    PendingSignal = 0;
    Catch(SIGINT, SavedInterrupt);
    Catch(SIGTERM, SavedTerminate);
  }
  ~SignalCatcher() {
    sigaction(SIGINT, &SavedInterrupt, nullptr);
    sigaction(SIGTERM, &SavedTerminate, nullptr);
  }
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

 private:
  // A signal ignored when the program started (a background command's SIGINT) stays ignored.
  static void Catch(int number, struct sigaction& saved) {
    sigaction(number, nullptr, &saved);
    if (saved.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }

  struct sigaction SavedInterrupt {}, SavedTerminate {};
};

// The host side of a windowed machine: SDL's events and frames, the wall clock, the mouse.
// Everything runs on the program's thread.
class WindowSession : public pc::MachineHost, public pc::TimeSource, public pc::MouseInput {
 public:
  WindowSession() = default;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;
  ~WindowSession() {
    SignalWakeFd = -1;
    DropPictures();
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
    SignalWakeFd = Pacer.WakeHandle();
    return true;
  }

  bool NoDisplay = false;

  void Attach(pc::Machine& machine, HostMidi& midi, const HostOptions& options) {
    Machine = &machine;
    Midi = &midi;
    StripWanted = options.KeyboardStrip;
    // Without an interface there is nothing for the piano keys to play into.
    PianoUsable = machine.Mpu != nullptr;
    Piano.On = PianoUsable && PianoKeysStartOn(options.PianoKeys, midi.InputReachesDevice());
    ShowTitle();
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
    if (!HeldPianoKeys.empty() && !PianoActive()) EndPianoNotes();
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

  // The blinking phases the window shows at a moment: cells with the blink bit, and the cursor.
  struct BlinkPhases {
    bool BlinkShown = true, CursorShown = false;
    bool operator==(const BlinkPhases&) const = default;
  };
  BlinkPhases PhasesAt(Steady::time_point now) const {
    auto since = now - Start;
    return {!ScreenBlinks(*Machine) || since / TextBlinkPhase % 2 == 0,
            CursorOnShow(*Machine) && since / CursorBlinkPhase % 2 == 0};
  }

  // The program did something since the last frame, or the window needs drawing again.
  bool ScreenMayHaveChanged() const { return Redraw || Machine->Seen.Total() != PresentedAt || StripDue(); }
  // The picture may differ from the one shown: the screen may have changed, or a blinking phase
  // has turned.
  bool FrameWanted(Steady::time_point now) const {
    return ScreenMayHaveChanged() || !(PhasesAt(now) == ShownPhases);
  }

  // How long an idle poll may sleep: until the next frame of what changed, the next turn of a
  // blinking phase on show, a short press's end, the next look at the MIDI ports; without any,
  // until an event.
  int SleepMillis(Steady::time_point now) const {
    if (Machine->Seen.WantsShortSleep() || !Pacer.SeesDisplay()) return static_cast<int>(PumpInterval.count() / 1000);
    std::optional<Steady::time_point> until;
    auto soonest = [&](Steady::time_point deadline) { until = until ? std::min(*until, deadline) : deadline; };
    if (ScreenMayHaveChanged()) soonest(NextFrame);
    auto nextTurn = [&](Steady::duration phase) { return Start + ((now - Start) / phase + 1) * phase; };
    if (ScreenBlinks(*Machine)) soonest(std::max(NextFrame, nextTurn(TextBlinkPhase)));
    if (CursorOnShow(*Machine)) soonest(std::max(NextFrame, nextTurn(CursorBlinkPhase)));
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
    bool frameDue = now >= NextFrame && FrameWanted(now);
    if (frameDue || (news ? *news : EventsWaiting())) TakeEvents();
    // Input for the program goes to it before the frame: the program's next poll comes at once,
    // and the frame then shows what it made of the input.
    if (!frameDue || std::exchange(InputGiven, false)) return;
    NextFrame = now + FrameInterval;
    // Drawing talks to the display, which may queue events that the connection no longer shows.
    if (Present(now)) TakeEvents();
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
            EndPianoNotes();
            StripRelease();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: Redraw = true; break;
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
        bool onStrip = OnStrip(event.motion.x, event.motion.y);
        // The pointer shows over the strip, to aim at its keys.
        if (onStrip != PointerShown) SDL_ShowCursor((PointerShown = onStrip) ? SDL_ENABLE : SDL_DISABLE);
        if (StripPressed) {
          StripDrag(event.motion.x, event.motion.y);
          break;
        }
        if (onStrip) break;
        Motion += event.motion.yrel * MickeysPerPoint;
        auto whole = static_cast<int16_t>(std::clamp(Motion, -32768.0, 32767.0));
        Motion -= whole;
        if (whole != 0) Mouse.Move(whole);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONDOWN &&
            OnStrip(event.button.x, event.button.y)) {
          StripPress(event.button.x, event.button.y);
          break;
        }
        if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONUP && StripPressed) {
          StripRelease();
          break;
        }
        if (OnStrip(event.button.x, event.button.y)) break;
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
    if (Halting || (!CloseAsked && PendingSignal == 0)) return;
    Halting = true;
    int code = PendingSignal == SIGINT ? ExitInterrupted : PendingSignal == SIGTERM ? ExitTerminated : 0;
    Machine->Halt(code);
  }

  // What decides the picture besides the blinking phases: the screen's memory and, on a text
  // screen, the mode and the cursor. The memory is given as it is, not copied: a graphics
  // screen's is a few hundred kilobytes, looked at for every frame that is due.
  std::span<const uint8_t> DescribeScreen(std::vector<uint8_t>& header) const {
    const pc::GraphicsLibrary& graphics = Machine->Graphics;
    const pc::BiosVideo& video = Machine->Video;
    header.clear();
    if (graphics.OnShow()) {
      auto put16 = [&](int value) {
        header.push_back(static_cast<uint8_t>(value));
        header.push_back(static_cast<uint8_t>(value >> 8));
      };
      header.push_back(1);
      put16(graphics.Width());
      put16(graphics.Height());
      put16(graphics.Colours());
      return graphics.Framebuffer();
    }
    header = {0, video.Mode(), video.CursorColumn(), video.CursorRow(), video.CursorStart(), video.CursorEnd()};
    return {video.VisiblePage(), static_cast<size_t>(pc::TextColumns * pc::TextRows * 2)};
  }

  // Whether the pictures made are of this header and memory.
  bool ShownIs(const std::vector<uint8_t>& header, std::span<const uint8_t> memory) const {
    return Shown.size() == header.size() + memory.size() && std::equal(header.begin(), header.end(), Shown.begin()) &&
           std::equal(memory.begin(), memory.end(), Shown.begin() + static_cast<std::ptrdiff_t>(header.size()));
  }

  // Gives true when it drew. The picture of each blinking phase is made once for what the
  // screen holds, so a blink only swaps pictures and draws the part that differs.
  bool Present(Steady::time_point now) {
    BlinkPhases phases = PhasesAt(now);
    PresentedAt = Machine->Seen.Total();
    ShownPhases = phases;
    std::span<const uint8_t> memory = DescribeScreen(SceneHeader);
    if (!ShownIs(SceneHeader, memory)) {
      Shown.assign(SceneHeader.begin(), SceneHeader.end());
      Shown.insert(Shown.end(), memory.begin(), memory.end());
      DropPictures();
      Redraw = true;
    }
    SDL_Surface*& picture = Pictures[phases.BlinkShown + 2 * phases.CursorShown];
    if (!picture && !(picture = MakeSurface(WindowPicture(*Machine, phases.BlinkShown, phases.CursorShown)))) {
      Shown.clear();
      return false;
    }
    SDL_Surface* before = Frame;
    Frame = picture;
    if (Redraw || !before) {
      Draw();
      return true;
    }
    bool stripDue = StripDue();
    if (before != Frame) DrawChange(*before);
    if (stripDue) ShowStrip();
    return stripDue || before != Frame;
  }

  // --- The strip of piano keys and the piano keys ---------------------------------------------

  KeyboardStrip StripIn(const SDL_Surface& window) const { return KeyboardStrip(window.w, window.h, StripWanted); }

  // The notes sounding or the piano keys' reach changed since the strip was drawn.
  bool StripDue() const { return StripDirty || Midi->Sounding().Changes() != StripDrawnAt; }

  void DrawStrip(SDL_Surface& window, const KeyboardStrip& strip) {
    StripDirty = false;
    StripDrawnAt = Midi->Sounding().Changes();
    DrawKeyboardStrip(window, strip, Midi->Sounding(), Piano);
  }

  void ShowStrip() {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) return;
    KeyboardStrip strip = StripIn(*window);
    DrawStrip(*window, strip);
    if (!strip.Shown()) return;
    SDL_Rect part{0, strip.Top(), window->w, strip.StripHeight()};
    SDL_UpdateWindowSurfaceRects(Window, &part, 1);
  }

  void ShowTitle() {
    std::string title = Piano.On ? "Clavimar - " + Piano.State() + " (F12 off, PgUp/PgDn octave)" : "Clavimar";
    SDL_SetWindowTitle(Window, title.c_str());
  }

  void PlayNote(int note, bool on) {
    std::array<uint8_t, 3> message{static_cast<uint8_t>(on ? NoteOnStatus : NoteOffStatus), static_cast<uint8_t>(note),
                                   KeyVelocity};
    Midi->Play(message);
    InputGiven = true;
  }

  // Whether the letter rows play now: piano keys on, and the practice's graphics screen up.
  bool PianoActive() const { return Piano.On && Machine->Graphics.OnShow(); }

  void EndPianoNotes() {
    for (const auto& [scancode, note] : HeldPianoKeys) PlayNote(note, false);
    HeldPianoKeys.clear();
  }

  void EndStripNote() {
    if (StripNote) PlayNote(*StripNote, false);
    StripNote.reset();
  }

  // The window's pixel under a point of an event: the two differ on a screen of high density.
  std::pair<int, int> PixelAt(int x, int y) const {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    int width = 0, height = 0;
    SDL_GetWindowSize(Window, &width, &height);
    if (!window || width <= 0 || height <= 0) return {x, y};
    return {x * window->w / width, y * window->h / height};
  }

  std::optional<int> StripKeyAt(int x, int y) const {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) return std::nullopt;
    auto [px, py] = PixelAt(x, y);
    return StripIn(*window).KeyAt(px, py);
  }
  bool OnStrip(int x, int y) const {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) return false;
    KeyboardStrip strip = StripIn(*window);
    return strip.Shown() && PixelAt(x, y).second >= strip.Top();
  }

  // Keys the host keeps for itself: F11, F12, and, while the piano keys act, the letter rows and
  // PgUp/PgDn. True when the key was one of them.
  bool HostKeyDown(const SDL_KeyboardEvent& key) {
    SDL_Scancode code = key.keysym.scancode;
    bool plain = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    if (code == SDL_SCANCODE_F11 && plain) {
      if (!key.repeat) {
        StripWanted = !StripWanted;
        EndStripNote();
        Redraw = true;
      }
      return true;
    }
    if (code == SDL_SCANCODE_F12 && plain) {
      if (!key.repeat && PianoUsable) {
        Piano.On = !Piano.On;
        if (!Piano.On) EndPianoNotes();
        ShowTitle();
        StripDirty = true;
      }
      return true;
    }
    if (!PianoActive() || !plain) return false;
    if (code == SDL_SCANCODE_PAGEDOWN || code == SDL_SCANCODE_PAGEUP) {
      if (code == SDL_SCANCODE_PAGEDOWN ? Piano.OctaveDown() : Piano.OctaveUp()) {
        ShowTitle();
        StripDirty = true;
      }
      return true;
    }
    std::optional<char> row = PianoRowKey(code);
    if (!row) return false;
    std::optional<uint8_t> note = Piano.NoteOf(*row);
    if (!note) return false;
    // The letter's text that follows is the piano's too.
    SwallowPianoText = true;
    if (key.repeat || HeldPianoKeys.count(code)) return true;
    HeldPianoKeys[code] = *note;
    PlayNote(*note, true);
    return true;
  }

  bool HostKeyUp(const SDL_KeyboardEvent& key) {
    auto held = HeldPianoKeys.find(key.keysym.scancode);
    if (held != HeldPianoKeys.end()) {
      PlayNote(held->second, false);
      HeldPianoKeys.erase(held);
      return true;
    }
    return key.keysym.scancode == SDL_SCANCODE_F11 || key.keysym.scancode == SDL_SCANCODE_F12;
  }

  // The character a key of the letter rows stands for on a US keyboard, whatever the layout.
  static std::optional<char> PianoRowKey(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<char>('a' + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<char>('1' + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0) return '0';
    if (code == SDL_SCANCODE_COMMA) return ',';
    return std::nullopt;
  }

  // A press on the strip plays its key; a drag moves from key to key; the PC's mouse sees none of it.
  void StripPress(int x, int y) {
    StripPressed = true;
    EndStripNote();
    if (std::optional<int> note = StripKeyAt(x, y)) {
      StripNote = *note;
      PlayNote(*note, true);
    }
  }
  void StripDrag(int x, int y) {
    std::optional<int> note = StripKeyAt(x, y);
    if (note == StripNote) return;
    EndStripNote();
    if (note) {
      StripNote = *note;
      PlayNote(*note, true);
    }
  }
  void StripRelease() {
    StripPressed = false;
    EndStripNote();
  }

  void DropPictures() {
    for (SDL_Surface*& picture : Pictures) {
      if (picture) SDL_FreeSurface(picture);
      picture = nullptr;
    }
    Frame = nullptr;
    Changes = {};
  }

  // The picture in the window's own pixel format, so that drawing it converts nothing.
  SDL_Surface* MakeSurface(const Picture& picture) {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) return nullptr;
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.Rgb.data()), picture.Width,
                                                          picture.Height, 24, picture.Width * 3, SDL_PIXELFORMAT_RGB24);
    SDL_Surface* converted = rgb ? SDL_ConvertSurface(rgb, window->format, 0) : nullptr;
    if (rgb) SDL_FreeSurface(rgb);
    if (converted) {
      PictureWidth = picture.Width;
      PictureHeight = picture.Height;
    }
    return converted;
  }

  // The scaler from the picture to where it goes in this window, made again when either changes.
  const PictureScaler& ScalerFor(const ScreenRect& place) {
    if (Scaler.SourceWidth() != PictureWidth || Scaler.SourceHeight() != PictureHeight ||
        Scaler.TargetWidth() != place.Width || Scaler.TargetHeight() != place.Height)
      Scaler = PictureScaler(PictureWidth, PictureHeight, place.Width, place.Height);
    return Scaler;
  }

  // Draws the part of Frame that lands on `part` (window pixels, inside `place`).
  void DrawPart(SDL_Surface& window, const ScreenRect& place, PixelRect part) {
    if (window.format->BytesPerPixel != 4 || Frame->format->BytesPerPixel != 4) {
      // A window of another depth than 32 bits is rare; it gets plain pixel repetition, whole.
      SDL_Rect target{place.X, place.Y, place.Width, place.Height};
      SDL_BlitScaled(Frame, nullptr, &window, &target);
      return;
    }
    if (SDL_MUSTLOCK(&window)) SDL_LockSurface(&window);
    auto* origin = static_cast<uint8_t*>(window.pixels) + static_cast<ptrdiff_t>(place.Y) * window.pitch +
                   static_cast<ptrdiff_t>(place.X) * 4;
    ScalerFor(place).Draw(static_cast<const uint8_t*>(Frame->pixels), Frame->pitch, origin, window.pitch, part);
    if (SDL_MUSTLOCK(&window)) SDL_UnlockSurface(&window);
  }

  // Draws Frame into the window and shows the whole window.
  void Draw() {
    Redraw = false;
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) return;
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    KeyboardStrip strip = StripIn(*window);
    if (!strip.Shown()) StripRelease();
    DrawStrip(*window, strip);
    ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, window->w, strip.PictureHeight());
    if (place.Width > 0 && Frame) {
      DrawPart(*window, place, PixelRect{0, 0, place.Width, place.Height});
      // One mickey for each pixel of the PC's screen that the pointer moves over.
      int windowWidth = 0, windowHeight = 0;
      SDL_GetWindowSize(Window, &windowWidth, &windowHeight);
      if (windowHeight > 0) MickeysPerPoint = static_cast<double>(window->h) / windowHeight * PictureHeight / place.Height;
    }
    SDL_UpdateWindowSurface(Window);
  }

  // Frame replaced `before`, a picture of the same screen in another blinking phase: draws and
  // shows only the window pixels that the differing cells reach, as drawing the whole would.
  void DrawChange(const SDL_Surface& before) {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) return;
    ScreenRect place = PlaceScreen(PictureWidth, PictureHeight, window->w, StripIn(*window).PictureHeight());
    if (place.Width == 0 || window->format->BytesPerPixel != 4) return Draw();
    std::optional<SDL_Rect>& changed = Changes[PictureIndex(&before) * Pictures.size() + PictureIndex(Frame)];
    if (!changed) changed = ChangedPart(before, *Frame);
    if (changed->w == 0) return;
    PixelRect part = ScalerFor(place).Covering(PixelRect{changed->x, changed->y, changed->w, changed->h});
    DrawPart(*window, place, part);
    SDL_Rect target{place.X + part.X, place.Y + part.Y, part.Width, part.Height};
    SDL_UpdateWindowSurfaceRects(Window, &target, 1);
  }

  // The smallest rectangle holding every pixel in which two pictures of one size differ; empty
  // when none does.
  static SDL_Rect ChangedPart(const SDL_Surface& a, const SDL_Surface& b) {
    int bytesPerPixel = a.format->BytesPerPixel;
    size_t rowBytes = static_cast<size_t>(a.w * bytesPerPixel);
    auto row = [&](const SDL_Surface& surface, int y) {
      return static_cast<const uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.pitch;
    };
    int top = -1, bottom = -1, left = a.w, right = -1;
    for (int y = 0; y < a.h; ++y) {
      const uint8_t *ra = row(a, y), *rb = row(b, y);
      if (std::memcmp(ra, rb, rowBytes) == 0) continue;
      if (top < 0) top = y;
      bottom = y;
      for (int x = 0; x < a.w; ++x)
        if (std::memcmp(ra + x * bytesPerPixel, rb + x * bytesPerPixel, static_cast<size_t>(bytesPerPixel)) != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    }
    if (top < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
  }

  size_t PictureIndex(const SDL_Surface* picture) const {
    return static_cast<size_t>(std::find(Pictures.begin(), Pictures.end(), picture) - Pictures.begin());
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
  // The pictures of what the screen holds, one for each combination of the blinking phases
  // (index: blink shown + 2 x cursor shown), made when first needed; Frame is the one shown.
  std::array<SDL_Surface*, 4> Pictures{};
  SDL_Surface* Frame = nullptr;
  // What differs between two of the pictures, found once: index from x 4 + index to.
  std::array<std::optional<SDL_Rect>, 16> Changes{};
  int Connection = -1;  // the X server's socket, when SDL talks to one
  int PictureWidth = 0, PictureHeight = 0;
  PictureScaler Scaler;
  std::vector<uint8_t> SceneHeader, Shown;
  bool Redraw = true;
  Steady::time_point Start = Steady::now(), LastService{}, NextFrame{};
  double Motion = 0, MickeysPerPoint = 1;
  bool StripWanted = true, StripDirty = true, StripPressed = false, PointerShown = false;
  uint64_t StripDrawnAt = 0;
  std::optional<int> StripNote;            // held by the mouse on the strip
  std::map<SDL_Scancode, int> HeldPianoKeys;  // piano keys down, and the notes they play
  bool SwallowPianoText = false;
  bool InputGiven = false;  // events since the last frame gave the program input
  PianoKeys Piano;
  bool PianoUsable = false;
  bool CloseAsked = false, Halting = false;
  uint64_t EventsHandled = 0;
  uint64_t PresentedAt = ~uint64_t{0};  // the program's activity at the last frame
  BlinkPhases ShownPhases{};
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
  std::cerr << LostFilesReport(machine.Drive);
  return code;
}

}  // namespace host
