// What a waiting Clavimar costs, how soon it takes a key, and whether its timed waits keep time,
// in the window and terminal hosts.
//
//   build-idle/bench/bench_idle_wait [--clavimar=PATH] [--seconds=10] [--keys=200] [--load=N]
//                                    [--host=window|terminal]
//
// CPU: the real program (PATH, by default the clavimar next to this folder) with --midi=none,
// in the terminal host on a pseudo-terminal opened here and in the window host on its own Xvfb,
// driven as a user would: Enter for the note that there is no MIDI interface, then the range menu
// waits; O, then the options form waits in its line editor, its text cursor on show (blinking, in
// the window); Esc back to the menu and 1, then a question waits for its note; Q, then the final
// report waits for any key. Each wait is measured over --seconds from /proc: the time on a CPU of
// each of the process's threads (/proc/PID/task/*/schedstat, to the nanosecond), as a share of one
// core; when threads came or went meanwhile, utime + stime of all of them from /proc/PID/stat, in
// clock ticks (over 10 s good to 0.1 %). The program's thread's voluntary context switches give
// its wakes a second, and CPU per wake.
//
// Reaction: the real program shows a key's effect only with its next frame, at most 60 a
// second, so what the screen shows says little about how soon the key was taken. Instead a small
// body runs under the host's real pacing in a child (host::RunTerminalHost on a pseudo-terminal,
// host::RunWindowHost on the Xvfb), spinning on the same calls as one of the program's waits: the
// mouse and the keyboard as the range menu polls them on a text screen with the cursor hidden;
// the same as the options form's line editor polls them, with the cursor on show; the interrupt
// window and the keyboard as the question polls them on a graphics screen; the keyboard and the
// buttons as the report polls them on a graphics screen. Each key is sent after a random 5 to
// 30 ms (so the host is deep in its idle sleeps), written to the pty's master or sent to the X
// server through XTest; the body stamps the moment its poll finds the key with the same monotonic
// clock and hands the stamp back through a pipe. Reaction is stamp minus send: through the
// kernel's tty or the X server, the host's wake, its event handling and one poll. In the window
// this benchmark also asks the X server for the window's key presses on its own connection: when
// they reach it (its own wake included) shows the X server's share.
//
// Timed waits: a body holds the program's own release wait of a held mouse button (one second on
// the DOS clock), as a click in a menu starts it. The left button is pressed (an SGR mouse report
// on the pty, an XTest press in the window) and held; once the body sees it down it stamps, waits
// with WaitMouseRelease and stamps again; then the button is let go. A few rounds, each to be one
// second within 10 ms.
//
// A first row, "bare", is the yardstick for this machine at this moment: a loop that does nothing
// but epoll_wait(2) on its pty for at most 1 ms at a time, with its CPU and reaction. Each wait's
// CPU is to be at most a small share of one core and at most a tenth of the yardstick's.
//
// --load=N runs N busy processes meanwhile, to see the figures on a loaded machine.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../tests/host/terminal/terminal_vt_model.h"
#include "bench_body.h"
#include "host/options.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "input/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"

// Last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double GoalPercent = 0.2;
constexpr double BlinkingGoalPercent = 0.5;  // the window draws the options form's cursor anew as it blinks
constexpr double GoalShareOfBare = 0.1;
constexpr int64_t TerminalGoalReactionMicros = 500, WindowGoalReactionMicros = 1000;  // p99 under these
constexpr uint16_t ReleaseWaitHundredths = 100;  // a held button's release wait, as the menus use it
constexpr int64_t GoalReleaseWaitMicros = 1'000'000, ReleaseWaitSlackMicros = 10'000;
constexpr int HeldButtonRounds = 5;
constexpr auto Patience = 10s;       // for a screen to come
constexpr auto Settle = 1s;          // after a screen came, before measuring
constexpr uint8_t EscapeKey = 27;     // ends the reaction bodies

using bench::MonotonicMicros;

// ---------------------------------------------------------------------------------------------
// A process's CPU time and its main thread's sleeps.

struct CpuSample {
  int64_t Ticks = 0;     // utime + stime of all threads, those gone included
  int64_t Nanos = -1;    // time on a CPU of the threads there now; -1 when a thread's is unknown
  std::set<int> Threads;
  int64_t Switches = 0;  // voluntary context switches of the main thread: its sleeps
  int64_t At = 0;
};

CpuSample SampleCpu(pid_t pid) {
  CpuSample sample;
  sample.At = MonotonicMicros();
  std::string folder = "/proc/" + std::to_string(pid);
  // Clock ticks are too coarse for goals of a fraction of a per cent; schedstat's first field is
  // each thread's time on a CPU in nanoseconds.
  std::error_code error;
  int64_t nanos = 0;
  bool known = true;
  for (const fs::directory_entry& thread : fs::directory_iterator(folder + "/task", error)) {
    std::ifstream schedstat(thread.path() / "schedstat");
    int64_t threadNanos = 0;
    if (schedstat >> threadNanos) nanos += threadNanos;
    else known = false;
    sample.Threads.insert(std::atoi(thread.path().filename().c_str()));
  }
  if (known && !error && !sample.Threads.empty()) sample.Nanos = nanos;
  std::ifstream stat(folder + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int number = 3; number <= 15 && fields >> field; ++number)
    if (number == 14 || number == 15) sample.Ticks += std::stoll(field);
  std::ifstream status(folder + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sample.Switches = std::stoll(line.substr(24));
  return sample;
}

struct CpuFigures {
  double Percent = 0, WakesPerSecond = 0, MicrosPerWake = 0;
  bool InTicks = false;  // threads came or went: only the ticks count them all
};

CpuFigures Between(const CpuSample& from, const CpuSample& to) {
  double seconds = (to.At - from.At) / 1e6;
  CpuFigures figures;
  figures.InTicks = from.Nanos < 0 || to.Nanos < 0 || from.Threads != to.Threads;
  double cpuSeconds = figures.InTicks
                          ? static_cast<double>(to.Ticks - from.Ticks) / static_cast<double>(sysconf(_SC_CLK_TCK))
                          : static_cast<double>(to.Nanos - from.Nanos) / 1e9;
  figures.Percent = cpuSeconds / seconds * 100;
  figures.WakesPerSecond = (to.Switches - from.Switches) / seconds;
  if (to.Switches > from.Switches) figures.MicrosPerWake = cpuSeconds * 1e6 / (to.Switches - from.Switches);
  return figures;
}

// ---------------------------------------------------------------------------------------------
// Reaction times.

struct Reactions {
  std::vector<int64_t> Micros;
  int Missed = 0;  // keys the body never reported

  int64_t Percentile(double share) const {
    if (Micros.empty()) return -1;
    std::vector<int64_t> sorted = Micros;
    std::sort(sorted.begin(), sorted.end());
    size_t index = static_cast<size_t>(share * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::clamp<size_t>(index, 1, sorted.size()) - 1];
  }
};

// ---------------------------------------------------------------------------------------------
// The bodies that run under a host's pacing in the reaction children.

using bench::KeyWaiting;
using bench::Report;
using bench::StampFd;

uint8_t ReadKey() {
  pc::Registers regs;
  regs.SetAH(0x00);
  pc::Intr(0x16, regs);
  return regs.AL();
}

void WriteText(int row, std::string_view text) {
  uint8_t* cells = pc::TextMemory(pc::ColorTextSegment);
  for (size_t column = 0; column < text.size(); ++column) {
    cells[(row * pc::TextColumns + static_cast<int>(column)) * 2] = static_cast<uint8_t>(text[column]);
    cells[(row * pc::TextColumns + static_cast<int>(column)) * 2 + 1] = 0x1F;
  }
}

// Stamps each key when a poll finds it, until Esc.
template <typename Poll>
void StampKeys(Poll poll) {
  Report(0);  // ready
  for (;;) {
    while (!poll()) {
    }
    int64_t seen = MonotonicMicros();
    uint8_t key = ReadKey();
    if (key == EscapeKey) return;
    Report(seen);
  }
}

void SetCursorShape(uint16_t lines) {
  pc::Registers regs;
  regs.SetAH(0x01);
  regs.CX = lines;
  pc::Intr(0x10, regs);
}

// As ReadKeyOrMouse polls, for the range menu and the options form's line editor: the mouse's
// motion, the keyboard, its buttons. The mouse calls are the program's own.
bool PollAsKeyOrMouse() {
  MouseCall(11);
  bool key = KeyWaiting();
  MouseCall(3);
  return key;
}

// As the range menu waits: a text screen with the cursor hidden.
void MenuBody() {
  for (int row = 0; row < pc::TextRows; ++row) WriteText(row, "Choose the notes to practice  <Enter> accepts");
  SetCursorShape(pc::Registers::Word(32, 0));
  StampKeys(PollAsKeyOrMouse);
}

// As the options form waits in its line editor: a text screen with the cursor on show in a field,
// which the window blinks.
void OptionsBody() {
  for (int row = 0; row < pc::TextRows; ++row) WriteText(row, "Text Foreground Color For Menus            15");
  SetCursorShape(0x0607);
  pc::Registers place;
  place.SetAH(0x02);
  place.SetBH(0);
  place.DX = pc::Registers::Word(12, 44);
  pc::Intr(0x10, place);
  StampKeys(PollAsKeyOrMouse);
}

void StartGraphicsScreen() {
  pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
  int16_t driver = 0, mode = 0;
  pc::DetectGraph(driver, mode);
  pc::InitGraph(driver, mode, "");
  pc::SetColor(15);
  for (int y = 40; y < 200; y += 10) pc::Line(0, y, pc::GetMaxX(), y);
}

// As a question waits: a graphics screen, an interrupt window for the MIDI queue, the keyboard.
void QuestionBody() {
  StartGraphicsScreen();
  StampKeys([] {
    pc::RestoreInterruptFlag(pc::SaveInterruptFlag());
    return KeyWaiting();
  });
  pc::CloseGraph();
}

// As the final report waits for a key or a button (WaitKeyOrButton): a graphics screen, the
// keyboard, the buttons.
void ReportBody() {
  StartGraphicsScreen();
  StampKeys([] {
    bool key = KeyWaiting();
    MouseCall(3);
    return key;
  });
  pc::CloseGraph();
}

// A held left button's release wait, the program's own, for a few presses. Each round waits for
// the press to be there before it stamps, so the wait between the stamps is the release wait's
// alone: it ends on its own clock, the button still being held. The keyboard peeks between the
// mouse's polls let the host sleep and end the body on a signal.
void HeldButtonBody() {
  MouseReset();
  for (int round = 0; round < HeldButtonRounds; ++round) {
    while (AnyMouseButtonDown()) KeyWaiting();
    Report(0);  // ready for a press
    while (!AnyMouseButtonDown()) KeyWaiting();
    int64_t start = MonotonicMicros();
    WaitMouseRelease(ReleaseWaitHundredths);
    int64_t end = MonotonicMicros();
    Report(start);
    Report(end);
  }
}

// ---------------------------------------------------------------------------------------------
// Processes.

pid_t Spawn(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
  pid_t child = fork();
  if (child == 0) {
    if (inChild) inChild();
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

bool Alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

class BusyLoad {
 public:
  explicit BusyLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
      pid_t child = fork();
      if (child == 0) {
        volatile uint64_t spin = 0;
        for (;;) spin = spin + 1;
      }
      Children.push_back(child);
    }
  }
  ~BusyLoad() {
    for (pid_t& child : Children) Stop(child);
  }

 private:
  std::vector<pid_t> Children;
};

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "clavimar-idle-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  fs::path Path;
};

// A pseudo-terminal of 80 x 25 whose other end becomes a child's terminal.
class Pty {
 public:
  Pty() {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    Name = ptsname(Master);
    winsize size{25, 80, 0, 0};
    ioctl(Master, TIOCSWINSZ, &size);
    fcntl(Master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (Master >= 0) close(Master);
  }

  // In the child: the terminal becomes its controlling terminal and standard streams.
  void TakeInChild() const {
    setsid();
    int fd = open(Name.c_str(), O_RDWR);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0), dup2(fd, 1), dup2(fd, 2);
    if (fd > 2) close(fd);
    close(Master);
  }

  void Send(std::string_view bytes) { [[maybe_unused]] ssize_t n = write(Master, bytes.data(), bytes.size()); }

  // Takes what the child drew, waiting up to `waitMs` for it.
  void Drain(int waitMs) {
    pollfd ready{Master, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return;
    char buffer[65536];
    for (ssize_t count; (count = read(Master, buffer, sizeof buffer)) > 0;) Screen.Feed({buffer, size_t(count)});
  }
  void DrainFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) Drain(20);
  }
  bool WaitUntil(const std::function<bool(const terminal_test::VtModel&)>& done) {
    auto end = std::chrono::steady_clock::now() + Patience;
    while (!done(Screen)) {
      if (std::chrono::steady_clock::now() > end) return false;
      Drain(20);
    }
    return true;
  }

  int Master = -1;
  std::string Name;
  terminal_test::VtModel Screen{80, 25};
};

std::string ScreenText(const terminal_test::VtModel& screen) {
  std::string text;
  for (int row = 0; row < 25; ++row) text += screen.Row(row) + "\n";
  return text;
}

bool ShowsText(const terminal_test::VtModel& screen, std::string_view text) {
  for (int row = 0; row < 25; ++row)
    if (screen.Row(row).find(text) != std::string::npos) return true;
  return false;
}

bool ShowsGraphics(const terminal_test::VtModel& screen) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      if (char32_t glyph = screen.At(row, column).Glyph; glyph > 0x2800 && glyph <= 0x28FF) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The X server and XTest, reached through the libraries xdotool uses; nothing links them here.

class Xlib {
 public:
  Xlib() {
    X11 = dlopen("libX11.so.6", RTLD_NOW);
    Xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!X11 || !Xtst) return;
    Load(X11, "XOpenDisplay", OpenDisplay);
    Load(X11, "XCloseDisplay", CloseDisplay);
    Load(X11, "XFlush", Flush);
    Load(X11, "XSync", Sync);
    Load(X11, "XKeysymToKeycode", KeysymToKeycode);
    Load(X11, "XStringToKeysym", StringToKeysym);
    Load(X11, "XDefaultScreen", DefaultScreen);
    Load(X11, "XDefaultRootWindow", DefaultRootWindow);
    Load(X11, "XDisplayWidth", DisplayWidth);
    Load(X11, "XDisplayHeight", DisplayHeight);
    Load(X11, "XGetImage", GetImage);
    Load(X11, "XSelectInput", SelectInput);
    Load(X11, "XPending", Pending);
    Load(X11, "XNextEvent", NextEvent);
    Load(X11, "XConnectionNumber", ConnectionNumber);
    Load(Xtst, "XTestFakeKeyEvent", FakeKey);
    Load(Xtst, "XTestFakeMotionEvent", FakeMotion);
    Load(Xtst, "XTestFakeButtonEvent", FakeButton);
  }
  ~Xlib() {
    if (Connection) CloseDisplay(Connection);
  }
  bool Usable() const { return FakeKey && FakeMotion && FakeButton && GetImage && OpenDisplay && NextEvent && ConnectionNumber; }

  bool Open(const std::string& display) {
    Connection = OpenDisplay(display.c_str());
    return Connection != nullptr;
  }

  // The pointer to the middle of the screen, where the window opens centred: without a window
  // manager the keyboard's focus follows the pointer.
  void PointToMiddle() {
    int screen = DefaultScreen(Connection);
    FakeMotion(Connection, screen, DisplayWidth(Connection, screen) / 2, DisplayHeight(Connection, screen) / 2, 0);
    Sync(Connection, False);
  }

  void Key(const char* name, bool press) {
    KeyCode code = KeysymToKeycode(Connection, StringToKeysym(name));
    FakeKey(Connection, code, press ? True : False, 0);
    Flush(Connection);
  }
  void Tap(const char* name) {
    Key(name, true);
    Key(name, false);
    Sync(Connection, False);
  }
  // The left button, where the pointer is.
  void LeftButton(bool press) {
    FakeButton(Connection, 1, press ? True : False, 0);
    Sync(Connection, False);
  }

  // This connection gets the window's key presses as well, to time when the X server delivers
  // them to a client.
  void WatchKeys(Window window) {
    SelectInput(Connection, window, KeyPressMask);
    Sync(Connection, False);
  }
  int Handle() { return ConnectionNumber(Connection); }
  void ForgetKeyPress() {
    TakeEvents();
    KeyPressAt.reset();
  }
  void TakeEvents() {
    while (Pending(Connection) > 0) {
      XEvent event;
      NextEvent(Connection, &event);
      if (event.type == KeyPress && !KeyPressAt) KeyPressAt = MonotonicMicros();
    }
  }
  std::optional<int64_t> KeyPressAt;

  // A fingerprint of what the screen shows.
  uint64_t ScreenHash() {
    int screen = DefaultScreen(Connection);
    XImage* image = GetImage(Connection, DefaultRootWindow(Connection), 0, 0, DisplayWidth(Connection, screen),
                             DisplayHeight(Connection, screen), AllPlanes, ZPixmap);
    if (!image) return 0;
    uint64_t hash = 1469598103934665603ULL;
    size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<uint8_t>(image->data[i])) * 1099511628211ULL;
    image->f.destroy_image(image);
    return hash;
  }

 private:
  template <typename Function>
  static void Load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
  }

  void* X11 = nullptr;
  void* Xtst = nullptr;
  Display* Connection = nullptr;
  Display* (*OpenDisplay)(const char*) = nullptr;
  int (*CloseDisplay)(Display*) = nullptr;
  int (*Flush)(Display*) = nullptr;
  int (*Sync)(Display*, Bool) = nullptr;
  KeyCode (*KeysymToKeycode)(Display*, KeySym) = nullptr;
  KeySym (*StringToKeysym)(const char*) = nullptr;
  int (*DefaultScreen)(Display*) = nullptr;
  Window (*DefaultRootWindow)(Display*) = nullptr;
  int (*DisplayWidth)(Display*, int) = nullptr;
  int (*DisplayHeight)(Display*, int) = nullptr;
  XImage* (*GetImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  int (*SelectInput)(Display*, Window, long) = nullptr;
  int (*Pending)(Display*) = nullptr;
  int (*NextEvent)(Display*, XEvent*) = nullptr;
  int (*ConnectionNumber)(Display*) = nullptr;
  int (*FakeKey)(Display*, unsigned, Bool, unsigned long) = nullptr;
  int (*FakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*FakeButton)(Display*, unsigned, Bool, unsigned long) = nullptr;
};

// An Xvfb of its own, on the display number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    Server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"},
                   [&] {
                     close(fds[0]);
                     int null = open("/dev/null", O_WRONLY);
                     dup2(null, 2);
                   });
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (poll(&ready, 1, 10'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) Name = ":" + number;
  }
  ~VirtualDisplay() { Stop(Server); }

  std::string Name;  // empty when it did not start
  pid_t Server = -1;
};

// The program's window, once it is there; 0 when none came.
Window ProgramWindow(const std::string& display) {
  std::string command = "DISPLAY=" + display + " timeout 10 xdotool search --sync --name '^Clavimar$' 2>/dev/null";
  FILE* found = popen(command.c_str(), "r");
  if (!found) return 0;
  unsigned long window = 0;
  if (std::fscanf(found, "%lu", &window) != 1) window = 0;
  pclose(found);
  return window;
}

// What a screen shows over a while by its fingerprints: one picture, or two while a text cursor
// blinks.
using Pictures = std::set<uint64_t>;

Pictures PicturesOver(Xlib& x, std::chrono::milliseconds span) {
  Pictures seen;
  auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    seen.insert(x.ScreenHash());
    std::this_thread::sleep_for(40ms);
  }
  return seen;
}

// Waits until the screen shows none of `before` and then at most two pictures over a while (a
// blinking cursor's, with the cursor and without); gives them.
std::optional<Pictures> ScreenChangedFrom(Xlib& x, const Pictures& before) {
  auto end = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    if (before.contains(x.ScreenHash())) continue;
    std::this_thread::sleep_for(200ms);  // for the screen to be drawn whole
    Pictures now = PicturesOver(x, 600ms);
    bool changed = std::none_of(now.begin(), now.end(), [&](uint64_t picture) { return before.contains(picture); });
    if (changed && now.size() <= 2) return now;
  }
  return std::nullopt;
}

bool ScreenStays(Xlib& x, const Pictures& shown) {
  Pictures now = PicturesOver(x, 600ms);
  return std::all_of(now.begin(), now.end(), [&](uint64_t picture) { return shown.contains(picture); });
}

// ---------------------------------------------------------------------------------------------
// The cases.

// One wait of the program: what it costs, how soon its body takes a key, and the goals for both.
struct Row {
  Row(std::string host, std::string wait, double cpuGoalPercent, int64_t reactionGoalMicros)
      : Host(std::move(host)), Wait(std::move(wait)), CpuGoalPercent(cpuGoalPercent),
        ReactionGoalMicros(reactionGoalMicros) {}
  std::string Host, Wait;
  double CpuGoalPercent;        // 0: none, the yardstick's row
  int64_t ReactionGoalMicros;   // p99 under this; 0: none
  std::optional<CpuFigures> Cpu;
  std::optional<double> ServerPercent;  // the X server's own share meanwhile
  Reactions Reaction;
  Reactions Delivery;  // from the key sent until the X server delivered it to this benchmark
  std::string Note;
};

// A held button's release waits, each from the body's stamp before it to the one after.
struct HeldRow {
  explicit HeldRow(std::string host) : Host(std::move(host)) {}
  std::string Host;
  std::vector<int64_t> Micros;
  std::string Note;
};

// A host's rows, in the order the program comes to its waits.
struct HostRows {
  HostRows(const std::string& host, double optionsGoalPercent, int64_t goalReactionMicros)
      : Menu(host, "range menu", GoalPercent, goalReactionMicros),
        Options(host, "options form", optionsGoalPercent, goalReactionMicros),
        Question(host, "question", GoalPercent, goalReactionMicros),
        Report(host, "report", GoalPercent, goalReactionMicros),
        Held(host) {}
  Row Menu, Options, Question, Report;
  HeldRow Held;

  std::array<Row*, 4> Waits() { return {&Menu, &Options, &Question, &Report}; }
  // The program went no further than `row`: the waits after it get no CPU figures.
  void StoppedAt(Row& row, const char* why) {
    row.Note = why;
    bool after = false;
    for (Row* wait : Waits()) {
      if (after && wait->Note.empty()) wait->Note = "the program stopped before it";
      after = after || wait == &row;
    }
  }
  void FailAll(const char* why) {
    for (Row* wait : Waits()) wait->Note = why;
    Held.Note = why;
  }
};

struct Settings {
  std::string Clavimar;
  int Seconds = 10;
  int Keys = 200;
  int Load = 0;
  std::string Only;
};

// Measures a process's CPU over the span while `meanwhile` runs in slices (draining a pty).
CpuFigures MeasureCpu(pid_t pid, int seconds, const std::function<void()>& meanwhile, pid_t server = -1,
                      double* serverPercent = nullptr) {
  CpuSample from = SampleCpu(pid), serverFrom = server > 0 ? SampleCpu(server) : CpuSample{};
  int64_t end = from.At + seconds * 1'000'000LL;
  while (MonotonicMicros() < end) meanwhile();
  CpuSample to = SampleCpu(pid);
  if (server > 0 && serverPercent) *serverPercent = Between(serverFrom, SampleCpu(server)).Percent;
  return Between(from, to);
}

std::vector<std::string> ProgramArgs(const Settings& settings, const char* host, const fs::path& drive) {
  return {settings.Clavimar, std::string("--host=") + host, "--midi=none", "--synth=off", "--drive-c=" + drive.string()};
}

void TerminalProgram(const Settings& settings, HostRows& rows) {
  TemporaryFolder drive;
  Pty pty;
  pid_t program = Spawn(ProgramArgs(settings, "terminal", drive.Path), [&] { pty.TakeInChild(); });
  auto fail = [&](Row& row, const char* why) {
    rows.StoppedAt(row, why);
    Stop(program);
  };
  auto shows = [&](std::string_view text) {
    return pty.WaitUntil([text](const auto& s) { return ShowsText(s, text); });
  };
  // Measures the wait on show; gives whether it stayed there meanwhile.
  auto measure = [&](Row& row, const std::function<bool(const terminal_test::VtModel&)>& stays) {
    pty.DrainFor(Settle);
    row.Cpu = MeasureCpu(program, settings.Seconds, [&] { pty.Drain(50); });
    return Alive(program) && stays(pty.Screen);
  };
  constexpr std::string_view MenuText = "Choose the notes to practice", OptionsText = "Set Program Options";

  if (!shows("Unable to determine IRQ level.")) return fail(rows.Menu, "no note about the MIDI interface");
  pty.Send("\r");
  if (!shows(MenuText)) return fail(rows.Menu, "no range menu");
  if (!measure(rows.Menu, [&](const auto& s) { return ShowsText(s, MenuText); }))
    return fail(rows.Menu, "the range menu did not stay");

  pty.Send("o");
  if (!shows(OptionsText)) return fail(rows.Options, "O did not bring the options form");
  if (!measure(rows.Options, [&](const auto& s) { return ShowsText(s, OptionsText); }))
    return fail(rows.Options, "the options form did not stay");

  pty.Send("\x1b");
  if (!pty.WaitUntil([&](const auto& s) { return ShowsText(s, MenuText) && !ShowsText(s, OptionsText); }))
    return fail(rows.Question, "Esc did not leave the options form for the range menu");
  pty.Send("1");
  if (!pty.WaitUntil(ShowsGraphics)) return fail(rows.Question, "no question screen");
  pty.DrainFor(Settle);
  std::string question = ScreenText(pty.Screen);
  if (!measure(rows.Question, [&](const auto& s) { return ShowsGraphics(s) && ScreenText(s) == question; }))
    return fail(rows.Question, "the question did not stay");

  // The report is drawn on the graphics screen too, its lines shown as text.
  pty.Send("q");
  if (!pty.WaitUntil([](const auto& s) { return ShowsText(s, "Press space to continue"); }))
    return fail(rows.Report, "Q did not bring the report");
  pty.DrainFor(Settle);
  std::optional<std::string> report = ScreenText(pty.Screen);
  if (!measure(rows.Report, [&](const auto& s) { return ScreenText(s) == *report; }))
    rows.Report.Note = "the report did not stay";
  Stop(program);
}

void WindowProgram(const Settings& settings, const VirtualDisplay& display, Xlib& x, HostRows& rows) {
  TemporaryFolder drive;
  Pictures empty{x.ScreenHash()};
  pid_t program = Spawn(ProgramArgs(settings, "window", drive.Path), [&] {
    setenv("DISPLAY", display.Name.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
  });
  auto fail = [&](Row& row, const char* why) {
    rows.StoppedAt(row, why);
    Stop(program);
  };
  // Measures the wait on show; gives whether it stayed there meanwhile.
  auto measure = [&](Row& row, const Pictures& shown) {
    std::this_thread::sleep_for(Settle);
    auto idle = [] { std::this_thread::sleep_for(50ms); };
    row.Cpu = MeasureCpu(program, settings.Seconds, idle, display.Server, &row.ServerPercent.emplace());
    return Alive(program) && ScreenStays(x, shown);
  };

  if (!ProgramWindow(display.Name)) return fail(rows.Menu, "no window");
  std::optional<Pictures> notice = ScreenChangedFrom(x, empty);
  if (!notice) return fail(rows.Menu, "the window shows nothing");
  x.PointToMiddle();
  std::this_thread::sleep_for(300ms);
  x.Tap("Return");
  std::optional<Pictures> menu = ScreenChangedFrom(x, *notice);
  if (!menu) return fail(rows.Menu, "Enter did not bring the range menu");
  if (!measure(rows.Menu, *menu)) return fail(rows.Menu, "the range menu did not stay");

  x.Tap("o");
  std::optional<Pictures> options = ScreenChangedFrom(x, *menu);
  if (!options) return fail(rows.Options, "O did not bring the options form");
  if (!measure(rows.Options, *options)) return fail(rows.Options, "the options form did not stay");

  x.Tap("Escape");
  std::optional<Pictures> back = ScreenChangedFrom(x, *options);
  if (!back) return fail(rows.Question, "Esc did not leave the options form");
  x.Tap("1");
  std::optional<Pictures> question = ScreenChangedFrom(x, *back);
  if (!question) return fail(rows.Question, "1 did not bring a question");
  if (!measure(rows.Question, *question)) return fail(rows.Question, "the question did not stay");

  x.Tap("q");
  std::optional<Pictures> report = ScreenChangedFrom(x, *question);
  if (!report) return fail(rows.Report, "Q did not bring the report");
  if (!measure(rows.Report, *report)) rows.Report.Note = "the report did not stay";
  Stop(program);
}

// A reaction child: the body under a host, its stamps coming back through a pipe.
class StampedChild {
 public:
  StampedChild(const std::function<int()>& run, const std::function<void()>& inChild) {
    int fds[2];
    if (pipe(fds) != 0) return;
    Child = fork();
    if (Child == 0) {
      close(fds[0]);
      StampFd = fds[1];
      inChild();
      _exit(run());
    }
    close(fds[1]);
    Stamps = fds[0];
  }
  ~StampedChild() {
    Stop(Child);
    if (Stamps >= 0) close(Stamps);
  }

  pid_t Pid() const { return Child; }

  // The next stamp, reading the pty (when there is one) meanwhile so the host never blocks on it,
  // and the X connection (when there is one) so its key presses are timed as they come.
  std::optional<int64_t> Next(Pty* pty, std::chrono::milliseconds patience, Xlib* x = nullptr) {
    auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
      pollfd fds[3] = {{Stamps, POLLIN, 0}, {pty ? pty->Master : -1, POLLIN, 0}, {x ? x->Handle() : -1, POLLIN, 0}};
      if (x) x->TakeEvents();
      if (poll(fds, 3, 10) <= 0) continue;
      if (fds[1].revents & POLLIN) pty->Drain(0);
      if (fds[2].revents & POLLIN) x->TakeEvents();
      if (fds[0].revents & POLLIN) {
        int64_t stamp = 0;
        if (read(Stamps, &stamp, sizeof stamp) != sizeof stamp) return std::nullopt;
        return stamp;
      }
      if (fds[0].revents & (POLLHUP | POLLERR)) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  pid_t Child = -1;
  int Stamps = -1;
};

// Sends keys after random gaps and times each until the child stamps it.
void MeasureReactions(StampedChild& child, Pty* pty, Xlib* x, int keys, const std::function<void()>& press,
                      const std::function<void()>& release, Row& row) {
  if (!child.Next(pty, Patience)) {
    row.Note = "the body did not start";
    return;
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gapMicros(5'000, 30'000);
  for (int i = 0; i < keys; ++i) {
    auto gapEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(gapMicros(random));
    while (std::chrono::steady_clock::now() < gapEnd) {
      if (pty) pty->Drain(1);
      else std::this_thread::sleep_until(gapEnd);
    }
    if (x) x->ForgetKeyPress();
    int64_t sent = MonotonicMicros();
    press();
    std::optional<int64_t> seen = child.Next(pty, 2s, x);
    if (x) {
      for (int wait = 0; !x->KeyPressAt && wait < 100; ++wait) {
        pollfd connection{x->Handle(), POLLIN, 0};
        poll(&connection, 1, 1);
        x->TakeEvents();
      }
      if (x->KeyPressAt) row.Delivery.Micros.push_back(*x->KeyPressAt - sent);
    }
    release();
    if (seen) row.Reaction.Micros.push_back(*seen - sent);
    else ++row.Reaction.Missed;
    if (row.Reaction.Missed > 3) {
      row.Note = "keys did not arrive";
      return;
    }
  }
}

// Holds the left button down for each of the body's release waits and lets it go after.
void MeasureHeldButton(StampedChild& child, Pty* pty, const std::function<void(bool)>& button, HeldRow& row) {
  for (int round = 0; round < HeldButtonRounds; ++round) {
    if (!child.Next(pty, Patience)) {
      row.Note = round == 0 ? "the body did not start" : "the body did not see the button let go";
      return;
    }
    button(true);
    std::optional<int64_t> start = child.Next(pty, 2s);
    std::optional<int64_t> end = start ? child.Next(pty, 3s) : std::nullopt;
    button(false);
    if (!start) {
      row.Note = "the body did not see the button down";
      return;
    }
    if (!end) {
      row.Note = "the release wait did not end";
      return;
    }
    row.Micros.push_back(*end - *start);
  }
}

host::HostOptions BodyOptions(const fs::path& drive) {
  host::HostOptions options;
  options.DriveC = drive.string();
  options.MidiApi = "none";
  options.Synth = host::SynthMode::Off;
  return options;
}

void TerminalReaction(const Settings& settings, void (*body)(), Row& row) {
  TemporaryFolder drive;
  Pty pty;
  host::HostOptions options = BodyOptions(drive.Path);
  StampedChild child([&] { return host::RunTerminalHost(options, body); }, [&] { pty.TakeInChild(); });
  MeasureReactions(child, &pty, nullptr, settings.Keys, [&] { pty.Send("a"); }, [] {}, row);
}

// The terminal host asks for the terminal's mouse reports (its Mouse option is on by default);
// a press of the left button at a cell, and its release, are sent as such reports.
void TerminalHeldButton(HeldRow& row) {
  TemporaryFolder drive;
  Pty pty;
  host::HostOptions options = BodyOptions(drive.Path);
  StampedChild child([&] { return host::RunTerminalHost(options, &HeldButtonBody); }, [&] { pty.TakeInChild(); });
  MeasureHeldButton(child, &pty, [&](bool press) { pty.Send(press ? "\x1b[<0;10;10M" : "\x1b[<0;10;10m"); }, row);
}

// What any process pays on this machine, now, to sleep at most 1 ms at a time on a terminal and
// take a key: a bare loop of epoll_wait(2) on the pty, as the hosts sleep, with no PC behind it.
void BareLoop(const Settings& settings, Row& row) {
  Pty pty;
  StampedChild child(
      [] {
        int watch = epoll_create1(0);
        epoll_event input{EPOLLIN, {}};
        epoll_ctl(watch, EPOLL_CTL_ADD, 0, &input);
        Report(0);
        for (;;) {
          epoll_event ready;
          if (epoll_wait(watch, &ready, 1, 1) <= 0) continue;
          int64_t seen = MonotonicMicros();
          char bytes[64];
          if (read(0, bytes, sizeof bytes) > 0) Report(seen);
        }
        return 0;
      },
      [&] {
        pty.TakeInChild();
        termios raw{};
        tcgetattr(0, &raw);
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
      });
  MeasureReactions(child, &pty, nullptr, settings.Keys, [&] { pty.Send("a"); }, [] {}, row);
  if (row.Note.empty()) row.Cpu = MeasureCpu(child.Pid(), settings.Seconds, [&] { pty.Drain(50); });
}

void WindowReaction(const Settings& settings, const VirtualDisplay& display, Xlib& x, void (*body)(), Row& row) {
  TemporaryFolder drive;
  host::HostOptions options = BodyOptions(drive.Path);
  StampedChild child([&] { return host::RunWindowHost(options, body); },
                     [&] {
                       setenv("DISPLAY", display.Name.c_str(), 1);
                       int null = open("/dev/null", O_WRONLY);
                       dup2(null, 2);
                     });
  Window window = ProgramWindow(display.Name);
  if (!window) {
    row.Note = "no window";
    return;
  }
  x.WatchKeys(window);
  x.PointToMiddle();
  std::this_thread::sleep_for(500ms);
  MeasureReactions(child, nullptr, &x, settings.Keys, [&] { x.Key("a", true); }, [&] { x.Key("a", false); }, row);
}

// The pointer rests in the middle of the window, where the press lands.
void WindowHeldButton(const VirtualDisplay& display, Xlib& x, HeldRow& row) {
  TemporaryFolder drive;
  host::HostOptions options = BodyOptions(drive.Path);
  StampedChild child([&] { return host::RunWindowHost(options, &HeldButtonBody); },
                     [&] {
                       setenv("DISPLAY", display.Name.c_str(), 1);
                       int null = open("/dev/null", O_WRONLY);
                       dup2(null, 2);
                     });
  if (!ProgramWindow(display.Name)) {
    row.Note = "no window";
    return;
  }
  x.PointToMiddle();
  std::this_thread::sleep_for(500ms);
  MeasureHeldButton(child, nullptr, [&](bool press) { x.LeftButton(press); }, row);
}

const char* Mark(bool ok) { return ok ? "ok" : "OVER"; }

void PrintHeadings() {
  std::printf("%-9s %-13s %8s  %-14s  %-15s %7s %7s  %-8s %6s %6s %6s  %s\n", "host", "wait", "CPU", "goal",
              "bare's tenth", "wakes/s", "us/wake", "reaction", "p50", "p99", "max", "goal");
}

// `bare`: the yardstick's CPU in this run, when it has one.
void Print(const Row& row, std::optional<double> bare) {
  std::printf("%-9s %-13s", row.Host.c_str(), row.Wait.c_str());
  if (row.Cpu) {
    double percent = row.Cpu->Percent;
    std::printf(" %6.3f %%", percent);
    if (row.CpuGoalPercent > 0) {
      std::printf("  <= %.2f %% %-4s", row.CpuGoalPercent, Mark(percent <= row.CpuGoalPercent));
      if (bare) std::printf("  <= %.3f %% %-4s", *bare * GoalShareOfBare, Mark(percent <= *bare * GoalShareOfBare));
      else std::printf("  %-15s", "no yardstick");
    } else {
      std::printf("  %-14s  %-15s", "", "");
    }
    std::printf(" %7.0f %7.1f", row.Cpu->WakesPerSecond, row.Cpu->MicrosPerWake);
  } else {
    std::printf(" %8s  %-14s  %-15s %7s %7s", "--", "", "", "", "");
  }
  const Reactions& r = row.Reaction;
  std::printf("  %-8s", "");
  if (!r.Micros.empty()) {
    int64_t p99 = r.Percentile(0.99);
    std::printf(" %6lld %6lld %6lld", static_cast<long long>(r.Percentile(0.5)), static_cast<long long>(p99),
                static_cast<long long>(r.Percentile(1.0)));
    if (row.ReactionGoalMicros > 0)
      std::printf("  < %lld us %s", static_cast<long long>(row.ReactionGoalMicros), Mark(p99 < row.ReactionGoalMicros));
    if (r.Missed) std::printf(" (%d keys lost)", r.Missed);
  } else {
    std::printf(" %6s %6s %6s", "--", "--", "--");
  }
  if (row.ServerPercent) std::printf("  [Xvfb %.2f %%]", *row.ServerPercent);
  if (!row.Delivery.Micros.empty())
    std::printf("  [X server to a client: p50 %lld us, p99 %lld us]",
                static_cast<long long>(row.Delivery.Percentile(0.5)), static_cast<long long>(row.Delivery.Percentile(0.99)));
  if (row.Cpu && row.Cpu->InTicks) std::printf("  -- threads came or went: CPU in clock ticks");
  if (!row.Note.empty()) std::printf("  -- %s", row.Note.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

void Print(const HeldRow& row) {
  std::printf("%-9s %-13s", row.Host.c_str(), "held button");
  if (!row.Micros.empty()) {
    auto [least, most] = std::minmax_element(row.Micros.begin(), row.Micros.end());
    bool ok = *least >= GoalReleaseWaitMicros - ReleaseWaitSlackMicros && *most <= GoalReleaseWaitMicros + ReleaseWaitSlackMicros;
    std::printf(" release wait of %d hundredths, %zu times: %.2f to %.2f ms  goal %lld ms within %lld ms %s",
                ReleaseWaitHundredths, row.Micros.size(), *least / 1000.0, *most / 1000.0,
                static_cast<long long>(GoalReleaseWaitMicros / 1000), static_cast<long long>(ReleaseWaitSlackMicros / 1000),
                Mark(ok));
  } else {
    std::printf(" release wait --");
  }
  if (!row.Note.empty()) std::printf("  -- %s", row.Note.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

void Print(HostRows& rows, std::optional<double> bare) {
  for (Row* wait : rows.Waits()) Print(*wait, bare);
  Print(rows.Held);
}

bool Parse(int argc, char** argv, Settings& settings) {
  settings.Clavimar = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "clavimar").string();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (arg.rfind(name, 0) != 0) return std::nullopt;
      return arg.substr(name.size());
    };
    if (auto v = value("--clavimar=")) settings.Clavimar = *v;
    else if (auto v = value("--seconds=")) settings.Seconds = std::max(1, std::atoi(v->c_str()));
    else if (auto v = value("--keys=")) settings.Keys = std::max(1, std::atoi(v->c_str()));
    else if (auto v = value("--load=")) settings.Load = std::max(0, std::atoi(v->c_str()));
    else if (auto v = value("--host=")) settings.Only = *v;
    else {
      std::fprintf(stderr, "usage: %s [--clavimar=PATH] [--seconds=10] [--keys=200] [--load=N] "
                           "[--host=window|terminal]\n", argv[0]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!Parse(argc, argv, settings)) return 2;
  if (access(settings.Clavimar.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no program at %s (--clavimar=PATH)\n", settings.Clavimar.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::printf("waiting Clavimar, %d s a wait%s\n", settings.Seconds,
              settings.Load ? (" with " + std::to_string(settings.Load) + " busy processes").c_str() : "");
  std::printf("  CPU: a share of one core, at most %.2f %% (%.2f %% in the window's options form, whose cursor "
              "blinks) and at most a tenth of bare's\n", GoalPercent, BlinkingGoalPercent);
  std::printf("  reaction to a key: p99 under %lld us in the terminal, under %lld us in the window\n",
              static_cast<long long>(TerminalGoalReactionMicros), static_cast<long long>(WindowGoalReactionMicros));
  std::printf("  held button: the program's release wait of %d hundredths of a second, %lld ms within %lld ms\n",
              ReleaseWaitHundredths, static_cast<long long>(GoalReleaseWaitMicros / 1000),
              static_cast<long long>(ReleaseWaitSlackMicros / 1000));
  std::fflush(stdout);  // before any fork, so no child prints it again
  BusyLoad load(settings.Load);

  Row bare("bare", "epoll 1 ms", 0, 0);
  BareLoop(settings, bare);
  std::optional<double> yardstick;
  if (bare.Cpu) yardstick = bare.Cpu->Percent;
  PrintHeadings();
  Print(bare, yardstick);

  if (settings.Only.empty() || settings.Only == "terminal") {
    HostRows rows("terminal", GoalPercent, TerminalGoalReactionMicros);
    TerminalProgram(settings, rows);
    TerminalReaction(settings, &MenuBody, rows.Menu);
    TerminalReaction(settings, &OptionsBody, rows.Options);
    TerminalReaction(settings, &QuestionBody, rows.Question);
    TerminalReaction(settings, &ReportBody, rows.Report);
    TerminalHeldButton(rows.Held);
    Print(rows, yardstick);
  }
  if (settings.Only.empty() || settings.Only == "window") {
    HostRows rows("window", BlinkingGoalPercent, WindowGoalReactionMicros);
    VirtualDisplay display;
    Xlib x;  // closes its connection before the server goes
    if (!x.Usable()) {
      rows.FailAll("no libX11 or libXtst");
    } else if (display.Name.empty() || !x.Open(display.Name)) {
      rows.FailAll("Xvfb did not start");
    } else {
      WindowProgram(settings, display, x, rows);
      WindowReaction(settings, display, x, &MenuBody, rows.Menu);
      WindowReaction(settings, display, x, &OptionsBody, rows.Options);
      WindowReaction(settings, display, x, &QuestionBody, rows.Question);
      WindowReaction(settings, display, x, &ReportBody, rows.Report);
      WindowHeldButton(display, x, rows.Held);
    }
    Print(rows, yardstick);
  }
}
