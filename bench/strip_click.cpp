// How soon a click on the window's strip of piano keys reaches the PC's MIDI interface: from the
// click sent to the X server (XTest) to the note-on's status byte read from the interface by a
// small body that polls it as the question does. The window host runs on its own Xvfb, its
// interface given by the built-in synth into a file.
//
//   build/bench/bench_strip_click [--clicks=200]
//
// The X server's own delivery is timed apart: this benchmark also takes the raw button events
// (XInput 2), which the server sends to every client that asks as it sends the click to the
// window. The host's part is the rest. Goal: the host's part under 1 ms at p99.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_body.h"
#include "host/keyboard/keyboard_strip.h"
#include "host/options.h"
#include "host/window/window_host.h"
#include "host/picture/screen_frame.h"
#include "pc/pc.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int64_t GoalMicros = 1000;
constexpr int ScreenWidth = 1280, ScreenHeight = 1024;
constexpr uint16_t MpuData = 0x330, MpuStatus = 0x331;
constexpr uint8_t UartMode = 0x3F, DataNotReady = 0x80, NoteOnStatus = 0x90;

using bench::KeyWaiting;
using bench::MonotonicMicros;
using bench::Report;
using bench::StampFd;

// Polls as a question does, the interface and the keyboard, and stamps each note-on it reads.
void ClickBody() {
  pc::PortOut(MpuStatus, UartMode);
  Report(0);  // ready
  for (;;) {
    pc::RestoreInterruptFlag(pc::SaveInterruptFlag());
    if (KeyWaiting()) return;
    while (!(pc::PortIn(MpuStatus) & DataNotReady))
      if (pc::PortIn(MpuData) == NoteOnStatus) Report(MonotonicMicros());
  }
}

struct XTest {
  int (*FakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*FakeButton)(Display*, unsigned, Bool, unsigned long) = nullptr;
};

// XInput 2's event mask, as XInput2.h declares it.
struct XiEventMask {
  int DeviceId;
  int MaskLength;
  unsigned char* Mask;
};
constexpr int XiAllMasterDevices = 1, XiRawButtonPress = 15;

// Stamps the raw button presses the server sends this connection.
struct RawButtons {
  Display* X = nullptr;
  int Opcode = -1;

  bool Watch(Display* x) {
    X = x;
    int event = 0, error = 0;
    void* xi = dlopen("libXi.so.6", RTLD_NOW);
    auto select = xi ? reinterpret_cast<int (*)(Display*, ::Window, XiEventMask*, int)>(dlsym(xi, "XISelectEvents"))
                     : nullptr;
    if (!select || !XQueryExtension(x, "XInputExtension", &Opcode, &event, &error)) return false;
    unsigned char bits[4] = {};
    bits[XiRawButtonPress >> 3] |= static_cast<unsigned char>(1 << (XiRawButtonPress & 7));
    XiEventMask mask{XiAllMasterDevices, sizeof bits, bits};
    select(x, DefaultRootWindow(x), &mask, 1);
    XSync(x, False);
    return true;
  }
  std::atomic<int64_t> LastPress{0};
  std::atomic<bool> Stop{false};
  std::thread Reader;

  // Stamps each raw press as it comes, on a thread of its own.
  void Start() {
    Reader = std::thread([this] {
      while (!Stop) {
        while (XPending(X)) {
          XEvent event;
          XNextEvent(X, &event);
          int64_t at = MonotonicMicros();
          if (event.type == GenericEvent && event.xcookie.extension == Opcode &&
              event.xcookie.evtype == XiRawButtonPress)
            LastPress = at;
        }
        pollfd fd{ConnectionNumber(X), POLLIN, 0};
        poll(&fd, 1, 5);
      }
    });
  }
  ~RawButtons() {
    Stop = true;
    if (Reader.joinable()) Reader.join();
  }
};

}  // namespace

int main(int argc, char** argv) {
  int clicks = 200;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--clicks=", 0) == 0) clicks = std::max(1, std::atoi(argv[i] + 9));
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  XTest test;
  if (xtst) {
    test.FakeMotion = reinterpret_cast<decltype(test.FakeMotion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    test.FakeButton = reinterpret_cast<decltype(test.FakeButton)>(dlsym(xtst, "XTestFakeButtonEvent"));
  }
  if (!test.FakeMotion || !test.FakeButton) {
    std::printf("no libXtst\n");
    return 1;
  }
  int displayFd[2];
  if (pipe(displayFd) != 0) return 1;
  pid_t server = fork();
  if (server == 0) {
    dup2(displayFd[1], 3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::string screen = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(displayFd[1]);
  char number[16] = {};
  pollfd ready{displayFd[0], POLLIN, 0};
  if (poll(&ready, 1, 10'000) <= 0 || read(displayFd[0], number, sizeof number - 1) <= 0) {
    std::printf("Xvfb did not start\n");
    kill(server, SIGTERM);
    return 1;
  }
  std::string display = ":" + std::string(number, strcspn(number, "\n"));
  setenv("DISPLAY", display.c_str(), 1);

  fs::path drive = fs::temp_directory_path() / ("clavimar-click-" + std::to_string(getpid()));
  fs::create_directories(drive);
  host::HostOptions options;
  options.DriveC = drive.string();
  options.MidiApi = "none";
  options.Synth = host::SynthMode::On;
  options.AudioOut = (drive / "sound.wav").string();
  int stamps[2];
  if (pipe(stamps) != 0) return 1;
  pid_t program = fork();
  if (program == 0) {
    close(stamps[0]);
    StampFd = stamps[1];
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    _exit(host::RunWindowHost(options, &ClickBody));
  }
  close(stamps[1]);
  auto next = [&](std::chrono::milliseconds patience) -> std::optional<int64_t> {
    pollfd fd{stamps[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(patience.count())) <= 0) return std::nullopt;
    int64_t stamp = 0;
    if (read(stamps[0], &stamp, sizeof stamp) != sizeof stamp) return std::nullopt;
    return stamp;
  };

  Display* x = XOpenDisplay(display.c_str());
  Display* watcher = XOpenDisplay(display.c_str());
  RawButtons raw;
  bool rawSeen = watcher && raw.Watch(watcher);
  if (rawSeen) raw.Start();
  std::vector<int64_t> micros, delivery, hosts;
  int missed = 0;
  if (x && next(10s)) {
    std::this_thread::sleep_for(1s);
    // The window opens centred at its first size; the strip is at its bottom.
    host::WindowSize size = host::FirstWindowSize(ScreenWidth, ScreenHeight);
    host::KeyboardStrip strip(size.Width, size.Height);
    int left = (ScreenWidth - size.Width) / 2, top = (ScreenHeight - size.Height) / 2;
    host::PixelRect key = strip.KeyRect(60);
    test.FakeMotion(x, DefaultScreen(x), left + key.X + key.Width / 2, top + key.Y + key.Height * 9 / 10, 0);
    XSync(x, False);
    std::this_thread::sleep_for(200ms);
    std::mt19937 random(7);
    // A student's clicks come at least this far apart: the strip has drawn the last release.
    std::uniform_int_distribution<int> gap(25'000, 60'000);
    for (int i = 0; i < clicks && missed <= 3; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(gap(random)));
      raw.LastPress = 0;
      int64_t sent = MonotonicMicros();
      test.FakeButton(x, 1, True, 0);
      XFlush(x);
      std::optional<int64_t> seen = next(2s);
      for (int wait = 0; rawSeen && raw.LastPress == 0 && wait < 100; ++wait) std::this_thread::sleep_for(1ms);
      std::optional<int64_t> delivered;
      if (raw.LastPress != 0) delivered = raw.LastPress.load();
      test.FakeButton(x, 1, False, 0);
      XSync(x, False);
      if (seen) micros.push_back(*seen - sent);
      else ++missed;
      if (seen && delivered) {
        delivery.push_back(*delivered - sent);
        hosts.push_back(*seen - std::min(*seen, *delivered));
      }
    }
  }
  if (x) XCloseDisplay(x);
  raw.Stop = true;
  if (raw.Reader.joinable()) raw.Reader.join();
  if (watcher) XCloseDisplay(watcher);
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  fs::remove_all(drive);
  if (micros.empty()) {
    std::printf("no click reached the interface\n");
    return 1;
  }
  auto figures = [](std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    int64_t p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    return std::array<long long, 3>{values[values.size() / 2], p99, values.back()};
  };
  auto all = figures(micros);
  std::printf("click on the strip to the note-on in the interface, %zu clicks%s\n", micros.size(),
              missed ? " (some missed)" : "");
  std::printf("  in all:                       p50 %5lld us, p99 %5lld us, max %5lld us\n", all[0], all[1], all[2]);
  if (hosts.empty()) {
    std::printf("  (no raw button events: the X server's part is not told apart)\n");
    return all[1] < GoalMicros && missed == 0 ? 0 : 1;
  }
  auto xserver = figures(delivery), host = figures(hosts);
  std::printf("  the X server's delivery:      p50 %5lld us, p99 %5lld us, max %5lld us\n", xserver[0], xserver[1], xserver[2]);
  std::printf("  the host's part:              p50 %5lld us, p99 %5lld us, max %5lld us  (goal: p99 under %lld us) %s\n",
              host[0], host[1], host[2], static_cast<long long>(GoalMicros),
              host[1] < GoalMicros && missed == 0 ? "ok" : "MISSED");
}
