#include "host/machine_config.h"
#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/shared/cp437.h"
#include "host/data_folder.h"
#include "host/keyboard/strip_row.h"
#include "host/options.h"
#include "host/midi/host_midi.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_piano_keys.h"
#include "host/terminal/terminal_screen.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "practice/answer_verdict.h"
#include "practice/practice_history.h"

namespace host {

namespace {

constexpr int InputFd = STDIN_FILENO, OutputFd = STDOUT_FILENO;

constexpr int64_t RedrawInterval = 16'667;     // microseconds: at most 60 redraws a second
constexpr int64_t VerdictMicros = 1'000'000;    // how long a verdict in words shows
constexpr int64_t StaleInputInterval = 5'000;  // mouse polls outside idle polls read input this often
constexpr int MinimumColumns = pc::TextColumns, MinimumRows = pc::TextRows;
constexpr std::string_view SmallTerminalNote = "Clavimar needs a terminal of at least 80 x 25 characters";
constexpr double UsualCellAspect = 0.5;  // a cell's width over its height when the terminal does not say

constexpr std::string_view EnterScreen = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view MouseReportsOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view ClearScreen = "\x1b[0m\x1b[2J";
constexpr std::string_view HomeHidingCursor = "\x1b[H\x1b[?25l";
// Synchronized output: terminals that know it show a redraw whole, the others ignore it.
constexpr std::string_view BeginFrame = "\x1b[?2026h", EndFrame = "\x1b[?2026l";
// The alternate screen is cleared before it is left: tmux, resized meanwhile, would otherwise
// carry some of its lines over into the main screen.
constexpr char LeaveScreen[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[2J\x1b[H\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr std::array EndSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// What the signal handlers share with the host. Signals are process-wide, so this is too.
termios SavedModes{};
std::atomic<bool> TerminalTaken{false};
std::atomic<int> PendingSignal{0};
std::atomic<bool> PendingResize{false};
std::atomic<int> WakeReadFd{-1}, WakeWriteFd{-1};

// Async-signal-safe: only write(2) and poll(2).
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, 100);
    } else if (written < 0 && errno != EINTR) {
      return;  // the terminal is gone; nothing more can be shown
    }
  }
}

void WriteAll(int fd, std::string_view text) { WriteAll(fd, text.data(), text.size()); }

// Async-signal-safe, and does its work once however many ways out call it.
void RestoreTerminal() {
  if (!TerminalTaken.exchange(false)) return;
  WriteAll(OutputFd, LeaveScreen, sizeof LeaveScreen - 1);
  // Flushing drops mouse reports still on their way, which the shell would show as text.
  tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
}

void Wake() {
  int fd = WakeWriteFd.load();
  if (fd < 0) return;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
}

void ResendDefault(int signal) {
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void OnEndSignal(int signal) {
  // A second one before the program took the first: it is not polling, so end it here.
  if (PendingSignal.exchange(signal) != 0) {
    RestoreTerminal();
    ResendDefault(signal);
    return;
  }
  Wake();
}

void OnCrashSignal(int signal) {
  RestoreTerminal();
  ResendDefault(signal);
}

void OnResize(int) {
  PendingResize = true;
  Wake();
}

// The wake pipe lives as long as the process, so a late Wake from another thread never writes
// to a closed descriptor.
bool OpenWakePipe() {
  if (WakeReadFd.load() >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  WakeReadFd = fds[0];
  WakeWriteFd = fds[1];
  return true;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(WakeReadFd.load(), bytes, sizeof bytes) > 0) {
  }
}

// Raw input without echo, non-blocking reads (VMIN and VTIME 0), the alternate screen and mouse
// reports; given back on every way out.
class TerminalSession {
 public:
  bool Enter(bool mouse, std::string& error) {
    if (tcgetattr(InputFd, &SavedModes) != 0) {
      error = "clavimar: cannot read the terminal's settings: " + std::system_category().message(errno);
      return false;
    }
    termios raw = SavedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // ISIG stays: Ctrl-C ends the program through its exit chain, as on the PC. Ctrl-\ and Ctrl-Z
    // become keys, so no core dump or stop leaves the terminal raw.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;

    PendingSignal = 0;
    PendingResize = false;
    DrainWakePipe();
    InstallHandlers();
    TerminalTaken = true;
    if (tcsetattr(InputFd, TCSAFLUSH, &raw) != 0) {
      error = "clavimar: cannot set the terminal to raw input: " + std::system_category().message(errno);
      Leave();
      return false;
    }
    // Once for the process: an exit() from anywhere gives the terminal back too.
    [[maybe_unused]] static const bool restoresAtExit = std::atexit(RestoreTerminal) == 0;
    std::string start(EnterScreen);
    if (mouse) start += MouseReportsOn;
    WriteAll(OutputFd, start);
    return true;
  }

  void Leave() {
    RestoreTerminal();
    for (size_t i = 0; i < Installed.size(); ++i) sigaction(Installed[i].first, &Installed[i].second, nullptr);
    Installed.clear();
  }

  ~TerminalSession() { Leave(); }

 private:
  void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    if (sigaction(signal, &action, &previous) == 0) Installed.emplace_back(signal, previous);
  }

  void InstallHandlers() {
    for (int signal : EndSignals) Install(signal, OnEndSignal, SA_RESTART);
    for (int signal : CrashSignals) Install(signal, OnCrashSignal, SA_RESETHAND);
    Install(SIGWINCH, OnResize, SA_RESTART);
  }

  std::vector<std::pair<int, struct sigaction>> Installed;
};

// An answer's verdict as the student reads it: "right", "wrong: you played E4", or "wrong" for a
// key that answered.
std::string VerdictWords(const AnswerVerdict& verdict) {
  if (verdict.Right) return "right";
  return verdict.Played ? "wrong: you played " + NoteName(*verdict.Played) : "wrong";
}

// What the terminal shows: nothing yet, the text screen, the note that it is too small for
// the text screen, or the graphics screen.
enum class Showing { Nothing, Text, SmallNote, Graphics };

class TerminalHost : public pc::MachineHost, public pc::MouseInput, public pc::TimeSource {
 public:
  TerminalHost() = default;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;
  ~TerminalHost() {
    AnswerVerdictListener = nullptr;
    if (Watch >= 0) close(Watch);
  }

  // The piano keys need the PC's MIDI interface to play into; without one the letters stay keys.
  void Attach(pc::Machine& machine, HostMidi& midi, bool pianoKeysOn, const std::vector<std::string>& programWords) {
    Machine = &machine;
    Midi = &midi;
    Words = PracticeWordsInForce(programWords);
    if (machine.Mpu)
      Piano.emplace(pianoKeysOn, [&midi](std::span<const uint8_t> message) { midi.Play(message); });
    ReadSize();
    WatchInput();
    // With no strip to light the key, the verdict is said in words for a moment.
    AnswerVerdictListener = [this](const AnswerVerdict& verdict) {
      Verdict = VerdictWords(verdict);
      VerdictUntil = Clock.Now() + VerdictMicros;
    };
  }

  // The program has settled: show what it drew, then sleep until input, a wake (a MIDI byte, a
  // signal, a resize) or the host's next deadline.
  void IdlePoll() override {
    HaltOnSignal();
    Midi->Poll();
    SettlePiano();
    RedrawIfDue();
    if (WaitForInput(SleepMillis(Clock.Now()))) {
      ReadInput();
    } else {
      LastRead = Clock.Now();
      SettleInput();
    }
    HaltOnSignal();
  }

  // The program is at work: keep showing it, and take input now and then.
  void BusyPoll() override {
    HaltOnSignal();
    SettlePiano();
    RedrawIfDue();
    ReadInputIfStale();
  }

  // The program's spin waits on the mouse (a held button's release) poll no keyboard, so the
  // mouse reads the terminal itself when nothing else has for a while.
  int16_t TakeVerticalMotion() override {
    ReadInputIfStale();
    return Mouse.TakeVerticalMotion();
  }
  uint8_t Buttons() override {
    ReadInputIfStale();
    return Mouse.Buttons();
  }

  int64_t Now() override { return Clock.Now(); }
  int64_t FirstDay() const override { return Clock.FirstDay(); }
  // A pause shows what the program drew before it, within the redraw pace.
  void Pause(int64_t micros) override {
    if (micros <= 0) return;
    int64_t now = Clock.Now(), end = now + micros;
    if (NextRedraw < end) {
      if (NextRedraw > now) Clock.Pause(NextRedraw - now);
      Redraw(Clock.Now());
    }
    if (int64_t left = end - Clock.Now(); left > 0) Clock.Pause(left);
  }

 private:
  void HaltOnSignal() {
    if (int signal = PendingSignal.exchange(0)) Machine->Halt(ExitSignalBase + signal);
  }

  // The screen may differ from what was drawn: the program did something since, or the
  // terminal's size changed.
  bool RedrawWanted() const {
    return Machine->Seen.Total() != DrawnAt || PendingResize.load() || (Piano && Piano->Changes() != PianoDrawnAt) ||
           FlashWanted(Clock.Now()) != FlashDrawn || Midi->ListeningState() != ListeningDrawn;
  }

  // The verdict while its moment lasts; empty after it.
  // Read at every poll: a reference, so that the check copies nothing.
  std::string_view FlashWanted(int64_t now) const {
    return now < VerdictUntil ? std::string_view(Verdict) : std::string_view();
  }

  // Draws what may have changed, at most once a frame.
  void RedrawIfDue() {
    int64_t now = Clock.Now();
    if (now >= NextRedraw && RedrawWanted()) Redraw(now);
  }

  // How long an idle poll may sleep: until the next frame of what the program drew, the end of
  // an escape sequence's time-out, the end of a piano key's note, the next look at the MIDI ports;
  // without any, until an event.
  int SleepMillis(int64_t now) const {
    if (Machine->Seen.WantsShortSleep()) return 1;
    std::optional<int64_t> until;
    auto soonest = [&](int64_t deadline) { until = until ? std::min(*until, deadline) : deadline; };
    if (RedrawWanted()) soonest(NextRedraw);
    if (auto expiry = Input.Deadline()) soonest(*expiry);
    if (now < VerdictUntil) soonest(VerdictUntil);
    if (Piano)
      if (auto noteEnd = Piano->Deadline()) soonest(*noteEnd);
    if (auto ports = Midi->NextPoll()) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(*ports - std::chrono::steady_clock::now());
      soonest(now + left.count());
    }
    if (!until) return -1;
    return static_cast<int>(std::clamp<int64_t>((*until - now + 999) / 1000, 0, std::numeric_limits<int>::max()));
  }

  // The terminal and the wake pipe in one epoll set, made once: a sleep then registers on no
  // descriptor's queue, which a thousand sleeps a second would otherwise pay for each time.
  void WatchInput() {
    Watch = epoll_create1(EPOLL_CLOEXEC);
    if (Watch < 0) return;
    epoll_event input{EPOLLIN, {.u32 = InputTag}}, wake{EPOLLIN, {.u32 = WakeTag}};
    if (epoll_ctl(Watch, EPOLL_CTL_ADD, InputFd, &input) == 0 &&
        epoll_ctl(Watch, EPOLL_CTL_ADD, WakeReadFd.load(), &wake) == 0)
      return;
    close(Watch);  // ppoll does instead
    Watch = -1;
  }

  // Sleeps up to `millis` (-1: without end) for input or a wake; true when the terminal has bytes
  // to read.
  bool WaitForInput(int millis) {
    uint32_t input = 0;
    bool woken = false;
    if (Watch >= 0) {
      std::array<epoll_event, 2> ready;
      int count = epoll_wait(Watch, ready.data(), static_cast<int>(ready.size()), millis);
      for (int i = 0; i < count; ++i) {
        if (ready[i].data.u32 == WakeTag) woken = true;
        else input = ready[i].events;
      }
    } else {
      std::array<pollfd, 2> fds{{{InputFd, POLLIN, 0}, {WakeReadFd.load(), POLLIN, 0}}};
      if (poll(fds.data(), fds.size(), millis) <= 0) return false;
      woken = (fds[1].revents & POLLIN) != 0;
      input = static_cast<uint32_t>((fds[0].revents & POLLNVAL) != 0 ? POLLHUP : fds[0].revents);
    }
    if (woken) DrainWakePipe();
    if (input & (EPOLLHUP | EPOLLERR)) {
      // The terminal went away: end as a hang-up would.
      int none = 0;
      PendingSignal.compare_exchange_strong(none, SIGHUP);
      return false;
    }
    return (input & EPOLLIN) != 0;
  }

  void ReadInputIfStale() {
    if (Clock.Now() - LastRead >= StaleInputInterval) ReadInput();
  }

  void ReadInput() {
    int64_t now = Clock.Now();
    LastRead = now;
    std::array<char, 4096> buffer;
    for (;;) {
      ssize_t count = read(InputFd, buffer.data(), buffer.size());
      if (count <= 0) break;
      Input.Feed({buffer.data(), static_cast<size_t>(count)}, now, Events);
      if (static_cast<size_t>(count) < buffer.size()) break;
    }
    SettleInput();
  }

  void SettleInput() {
    int64_t now = Clock.Now();
    if (Input.Waiting()) Input.Expire(now, Events);
    SettlePiano();
    if (Events.empty()) return;
    bool graphics = Machine->Graphics.OnShow();
    for (const TerminalEvent& event : Events) {
      switch (event.Type) {
        case TerminalEvent::Kind::Key:
          if (!Piano || !Piano->Take(event.Key, graphics, now)) Machine->Keyboard.Push(event.Key);
          break;
        case TerminalEvent::Kind::Mouse: Reports.Apply(event.Mouse, Mouse); break;
        case TerminalEvent::Kind::HostKey:
          if (event.FunctionKey == 12 && Piano) Piano->Toggle();
          break;
      }
    }
    Events.clear();
  }

  // Ends a piano key's note on time, and at once when the graphics screen has gone.
  void SettlePiano() {
    if (Piano) Piano->Settle(Machine->Graphics.OnShow(), Clock.Now());
  }

  void ReadSize() {
    winsize size{};
    if (ioctl(OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      Columns = size.ws_col;
      Rows = size.ws_row;
      CellAspect = size.ws_xpixel > 0 && size.ws_ypixel > 0
                       ? (static_cast<double>(size.ws_xpixel) / Columns) / (static_cast<double>(size.ws_ypixel) / Rows)
                       : UsualCellAspect;
    } else {
      Columns = MinimumColumns;
      Rows = MinimumRows;
      CellAspect = UsualCellAspect;
    }
  }

  void Redraw(int64_t now) {
    NextRedraw = now + RedrawInterval;
    DrawnAt = Machine->Seen.Total();
    if (Piano) PianoDrawnAt = Piano->Changes();
    if (PendingResize.exchange(false)) {
      ReadSize();
      Shown = Showing::Nothing;
    }
    const pc::Machine& machine = *Machine;
    FlashDrawn = FlashWanted(now);
    ListeningDrawn = Midi->ListeningState();
    // A staff in too few cells is unreadable as a menu cut short is: both give way to the note.
    Showing wanted = Showing::Text;
    if (Columns < MinimumColumns || Rows < MinimumRows) wanted = Showing::SmallNote;
    else if (machine.Graphics.OnShow()) wanted = Showing::Graphics;
    std::string out;
    if (wanted != Shown) {
      out = ClearScreen;
      Text.Invalidate();
      Graphics.Invalidate();
      if (wanted == Showing::SmallNote) {
        out += HomeHidingCursor;
        out += SmallTerminalNote.substr(0, static_cast<size_t>(Columns));
      }
      Shown = wanted;
    }
    if (wanted == Showing::Text) {
      const pc::BiosVideo& video = machine.Video;
      TextCursor cursor{video.CursorColumn(), video.CursorRow(), video.CursorStart(), video.CursorEnd()};
      out += Text.Update(video.VisiblePage(), video.Mode() == pc::MonoTextMode, cursor, Columns, Rows);
    } else if (wanted == Showing::Graphics) {
      const pc::GraphicsLibrary& graphics = machine.Graphics;
      out += Graphics.Update(graphics.Framebuffer(), graphics.Width(), graphics.Height(), Columns, Rows, CellAspect,
                             graphics.TextsOnShow(), StatusLine(), FlashDrawn);
    }
    if (out.empty()) return;
    WriteAll(OutputFd, std::string(BeginFrame) + out + std::string(EndFrame));
  }

  // The row below the picture, where the terminal has one.
  // Without an interface, the row says that the letter rows cannot answer.
  std::string StatusLine() const {
    std::vector<std::string> words = PracticeWordsShown(Words, Machine->Graphics.OnShow());
    if (!Piano) {
      StripRowFacts facts;
      facts.Sound = Midi->SoundState();
      facts.Words = std::move(words);
      facts.Listening = ListeningDrawn;
      return StripRowLine(facts, Columns);
    }
    return Piano->StatusLine(Midi->SoundState(), words, Columns, ListeningDrawn);
  }

  std::vector<std::string> Words;  // the practice words in force
  mutable pc::RealClock Clock;  // read in the const checks of what is due
  pc::MouseState Mouse;
  pc::Machine* Machine = nullptr;
  HostMidi* Midi = nullptr;
  std::optional<TerminalPianoKeys> Piano;
  uint64_t PianoDrawnAt = 0;  // the piano keys' changes when the screen was last drawn
  std::string Verdict;        // the last answer's verdict in words, and until when it shows
  int64_t VerdictUntil = 0;
  std::string FlashDrawn;     // the verdict as the screen last showed it
  std::string ListeningDrawn;  // what the row last said of the listening
  TerminalInput Input;
  TerminalMouse Reports;
  std::vector<TerminalEvent> Events;
  TextScreenWriter Text;
  GraphicsScreenWriter Graphics;
  Showing Shown = Showing::Nothing;
  int Columns = MinimumColumns, Rows = MinimumRows;
  double CellAspect = UsualCellAspect;
  uint64_t DrawnAt = ~uint64_t{0};  // the program's activity when the screen was last drawn
  int Watch = -1;  // the epoll set of the terminal and the wake pipe
  static constexpr uint32_t InputTag = 0, WakeTag = 1;
  int64_t NextRedraw = 0;
  int64_t LastRead = 0;
};

// The last text screen, from its first to its last row with text, left below the shell's output.
void PrintLastScreen(const pc::Machine& machine) {
  const uint8_t* cells = machine.Video.VisiblePage();
  int first = -1, last = -1;
  for (int row = 0; row < pc::TextRows; ++row)
    if (!ScreenRowText(cells, row).empty()) {
      if (first < 0) first = row;
      last = row;
    }
  if (first < 0) return;
  std::string text;
  for (int row = first; row <= last; ++row) text += ScreenRowText(cells, row) + "\n";
  WriteAll(OutputFd, text);
}

// Whether the terminal, at its size now, has a row below the practice's picture to say things on.
bool TerminalHasStatusRow() {
  winsize size{};
  if (ioctl(OutputFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  const double aspect = size.ws_xpixel > 0 && size.ws_ypixel > 0
                            ? (static_cast<double>(size.ws_xpixel) / size.ws_col) /
                                  (static_cast<double>(size.ws_ypixel) / size.ws_row)
                            : UsualCellAspect;
  return StatusRowFree(size.ws_col, size.ws_row, aspect);
}

// Seconds the line before the start stays up when no key is pressed.
constexpr int SilenceToldSeconds = 10;
constexpr unsigned char CtrlC = 0x03;

// Where no status row will show that the letter rows are piano keys, on which Q is a note and no
// longer ends the practice, a data folder is told so once, before its first practice. The file
// that remembers it has no DOS name, so the PC never sees it.
constexpr const char* PianoKeysToldFile = ".piano-keys-told";
// Each within 80 columns.
constexpr std::array<const char*, 2> PianoKeysLines = {"in the practice the letter rows are piano keys; F12 turns them off",
                                                       "there Q is a note, and Esc ends the practice"};

bool PianoKeysTold(const std::filesystem::path& drive) {
  std::error_code error;
  return std::filesystem::exists(drive / PianoKeysToldFile, error);
}

void RememberPianoKeysTold(const std::filesystem::path& drive) {
  std::ofstream told((drive / PianoKeysToldFile).string());
  for (const char* line : PianoKeysLines) told << "clavimar: " << line << "\n";
}

// Says the lines where they can be read before the screen is taken, and waits for a key (which
// the program never gets) or a few seconds. The terminal shows them even where standard error
// goes elsewhere. Ctrl-C ends Clavimar there as later.
void TellBeforeStart(const std::vector<std::string>& lines) {
  std::string said;
  for (const std::string& line : lines) said += "clavimar: " + line + "\n";
  std::cerr << said << std::flush;
  std::string shown = isatty(STDERR_FILENO) ? std::string() : said;
  shown += "clavimar: Press a key to start; Clavimar starts by itself in " + std::to_string(SilenceToldSeconds) +
           " seconds.\n";
  WriteAll(OutputFd, shown);
  termios before{};
  if (tcgetattr(InputFd, &before) != 0) return;
  termios waiting = before;
  waiting.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  waiting.c_cc[VMIN] = 1;
  waiting.c_cc[VTIME] = 0;
  tcsetattr(InputFd, TCSANOW, &waiting);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SilenceToldSeconds);
  unsigned char key = 0;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{InputFd, POLLIN, 0};
    int got = poll(&ready, 1, static_cast<int>(left.count()));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0 && read(InputFd, &key, 1) < 0 && errno == EINTR) continue;
    break;
  }
  // The rest of a key's sequence goes with it.
  tcflush(InputFd, TCIFLUSH);
  tcsetattr(InputFd, TCSANOW, &before);
  if (key == CtrlC) raise(SIGINT);
}

int Refuse(const std::string& message) {
  std::cerr << message << "\n";
  return ExitCannotStart;
}

}  // namespace

int RunTerminalHost(const HostOptions& options, void (*body)()) { return RunTerminalHost(options, body, {}); }

int RunTerminalHost(const HostOptions& options, void (*body)(), const TerminalHostHooks& hooks) {
  if (!isatty(InputFd) || !isatty(OutputFd))
    return Refuse("clavimar: the terminal host needs a terminal on standard input and output");

  std::filesystem::path drive = options.DriveC;
  if (drive.empty()) {
    drive = UserDataFolder();
    if (drive.empty()) return Refuse("clavimar: no home folder for the data folder; choose one with --drive-c=DIR");
  }
  std::error_code error;
  std::filesystem::create_directories(drive, error);
  if (error) return Refuse("clavimar: cannot create the data folder " + drive.string() + ": " + error.message());
  if (!OpenWakePipe()) return Refuse("clavimar: cannot make the wake-up pipe: " + std::system_category().message(errno));

  HostMidi midi(options);
  TerminalHost host;
  pc::MachineConfig config = MachineConfigFor(options, drive);
  config.Clock = &host;
  config.Mouse = &host;
  config.Host = &host;
  midi.Configure(config);
  if (hooks.Configure) hooks.Configure(config);
  const bool pianoKeysOn = PianoKeysStartOn(options.PianoKeys, midi.InputReachesDevice());
  // The start-up line comes below the last screen, where it stays readable; but where no status
  // row below the picture will show that nothing sounds, it comes before the start instead.
  const bool statusRow = TerminalHasStatusRow();
  const bool toldBefore = (midi.SynthCannotPlay() || midi.ListeningFailed()) && !statusRow;
  const bool tellPianoKeys = config.MpuPresent && pianoKeysOn && !statusRow && !PianoKeysTold(drive);
  std::vector<std::string> before;
  if (toldBefore) before.push_back(midi.Message());
  if (tellPianoKeys) before.insert(before.end(), PianoKeysLines.begin(), PianoKeysLines.end());
  if (!before.empty()) TellBeforeStart(before);
  if (tellPianoKeys) RememberPianoKeysTold(drive);
  pc::Machine machine(std::move(config));
  host.Attach(machine, midi, pianoKeysOn, options.ProgramWords);
  HostMidi::Attachment midiAttached = midi.Attach(machine, [] { Wake(); });
  if (hooks.Started) hooks.Started(machine, [] { Wake(); });

  TerminalSession session;
  std::string message;
  if (!session.Enter(options.Mouse, message)) return Refuse(message);
  int code = 0;
  try {
    code = machine.Run(body);
  } catch (...) {
    session.Leave();
    throw;
  }
  session.Leave();
  PrintLastScreen(machine);
  if (!toldBefore && !midi.Message().empty()) std::cerr << "clavimar: " << midi.Message() << "\n";
  // What came up during the run, kept off the screen it would have spoilt.
  for (const std::string& notice : midi.TakeNotices()) std::cerr << "clavimar: " << notice << "\n";
  std::cerr << LostFilesReport(machine.Drive) << PracticeKeptReport(machine.Drive, options.DriveC);
  return code;
}

}  // namespace host
