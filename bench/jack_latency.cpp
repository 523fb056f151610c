// Answer latency through JACK: from a keyboard's note-on until the last message of Clavimar's
// answer event comes back, against the floor of a plain echo client on the same server and an
// echo that answers from a thread of its own, woken through a pipe by RtMidi's thread as
// Clavimar's host is. The benchmark starts its own jackd on the dummy driver under a private
// server name, runs the real program in the terminal host on a pseudo-terminal of its own, and
// ends every process it started on every way out.
//
// 64 frames at 48 kHz by default. Every figure moves in steps of the period: a note waits for the
// next cycle to leave, and an answer from the program's thread leaves a cycle after the note came.
// The smaller period leaves the program's own part the larger share of what is measured: at 64
// frames a stall of the program between 1.3 and 2.7 ms adds a whole cycle and shows at p99, at
// 128 it hides in the wait for the next cycle. Smaller periods make the non-realtime server late
// often enough to lose notes.
//
// Usage: bench_jack_latency [--period=FRAMES] [--notes=N] [--load=PROCESSES] [--seed=N]
//                           [--columns=N] [--rows=N] [--clavimar=PATH] [--keep]
// --load starts that many busy processes for the whole run; --keep leaves jackd's and Clavimar's
// logs in the temporary folder. Exit code 77 without jackd.
#include <RtMidi.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/midi/midi_ports.h"
#include "practice/practice_range.h"
#include "settings/program_settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr int SampleRate = 48000;
constexpr const char* KeysOutClient = "Bench Keys Out";
constexpr const char* KeysInClient = "Bench Keys In";
constexpr const char* KeysPort = "keys";
constexpr const char* EchoInClient = "Bench Echo In";
constexpr const char* EchoOutClient = "Bench Echo Out";
// How the benchmark starts its echo process: answering from RtMidi's thread or its own.
constexpr const char* EchoMode = "--echo-client";
constexpr const char* OwnThreadEchoMode = "--echo-client-own-thread";

constexpr uint8_t NoteOn = 0x90, NoteOff = 0x80, Velocity = 0x40;
constexpr uint8_t ControlChange = 0xB0, AllNotesOff = 0x7B;

// "All notes on the staff": the menu's hot key and its staff steps (practice_range.cpp).
constexpr char OnStaffKey = '1';
constexpr StaffStep OnStaffLowestStep = 13, OnStaffSteps = 23;
// Sent just before the range menu, once the terminal takes keys one by one (clavimar_main.cpp).
const Bytes StartUpVolume{ControlChange, 0x07, 0x7F};

// After a note: the wait's all-notes-off (7B 00 under running status), then the event's program
// change, volume, note-on, note-off, program change and volume (practice/answer_events.cpp).
constexpr std::size_t MessagesUntilEventEnds = 1 + 6;
constexpr std::size_t EventNoteOnMessage = 3;

constexpr int WarmUpNotes = 20;
constexpr auto LongestAnswer = 1s;
constexpr auto LongestStart = 20s;
constexpr auto FirstQuestionTry = 200ms;  // a note is played this often until one is answered
constexpr auto EscSettles = 100ms;        // longer than the terminal host's Esc timeout

// ---- Ending on every way out

std::atomic<bool> Interrupted{false};
constexpr int MaxChildren = 64;
std::array<std::atomic<pid_t>, MaxChildren> ChildPids{};

void KillChildrenNow() {
  for (auto& slot : ChildPids)
    if (pid_t pid = slot.load(); pid > 0) kill(pid, SIGKILL);
}

void OnEndSignal(int) {
  // A second signal: the orderly ending is stuck, so end everything here.
  if (Interrupted.exchange(true)) {
    KillChildrenNow();
    _exit(130);
  }
}

struct Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void CheckInterrupted() {
  if (Interrupted) throw Stop("interrupted");
}

void SleepFor(Clock::duration duration) {
  std::this_thread::sleep_for(duration);
  CheckInterrupted();
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// A child process, ended with SIGTERM (SIGKILL when it does not go) when the object goes. The
// child also gets SIGTERM when the benchmark dies without ending it.
class Child {
 public:
  struct Setup {
    int Stdin = -1, Stdout = -1, Stderr = -1;
    int Terminal = -1;  // becomes the controlling terminal, on standard input and output
  };

  Child(const std::vector<std::string>& argv, const Setup& setup) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t parent = getpid();
    // Only async-signal-safe calls between fork and exec: the benchmark has threads by now.
    Pid = fork();
    if (Pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (Pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      // Out of the benchmark's process group: Ctrl-C reaches the benchmark, which ends them in order.
      if (setup.Terminal >= 0) {
        setsid();
        ioctl(setup.Terminal, TIOCSCTTY, 0);
        dup2(setup.Terminal, STDIN_FILENO);
        dup2(setup.Terminal, STDOUT_FILENO);
      } else {
        setpgid(0, 0);
      }
      if (setup.Stdin >= 0) dup2(setup.Stdin, STDIN_FILENO);
      if (setup.Stdout >= 0) dup2(setup.Stdout, STDOUT_FILENO);
      if (setup.Stderr >= 0) dup2(setup.Stderr, STDERR_FILENO);
      execv(args[0], args.data());
      _exit(127);
    }
    for (auto& slot : ChildPids) {
      pid_t empty = 0;
      if (slot.compare_exchange_strong(empty, Pid)) break;
    }
  }
  ~Child() { End(2s); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Running() { return !Status && !Reap(false); }

  // The exit status once the child has ended within `longest`.
  std::optional<int> Wait(Clock::duration longest) {
    auto end = Clock::now() + longest;
    while (!Status && Clock::now() < end && !Reap(false)) std::this_thread::sleep_for(5ms);
    return Status;
  }

  // SIGTERM, then SIGKILL when it has not gone within `grace`.
  void End(Clock::duration grace) {
    if (Status || Pid <= 0) return;
    kill(Pid, SIGTERM);
    if (!Wait(grace)) {
      kill(Pid, SIGKILL);
      Reap(true);
    }
  }

  std::string Describe() const {
    if (!Status) return "still running";
    if (WIFEXITED(*Status)) return "exit code " + std::to_string(WEXITSTATUS(*Status));
    if (WIFSIGNALED(*Status)) return std::string("ended by signal ") + strsignal(WTERMSIG(*Status));
    return "ended";
  }

 private:
  bool Reap(bool block) {
    int status = 0;
    pid_t got = waitpid(Pid, &status, block ? 0 : WNOHANG);
    if (got != Pid) return false;
    Status = status;
    for (auto& slot : ChildPids) {
      pid_t mine = Pid;
      if (slot.compare_exchange_strong(mine, 0)) break;
    }
    return true;
  }

  pid_t Pid = -1;
  std::optional<int> Status;
};

int OpenLog(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  return fd;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clavimar-jack-bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    Path = pattern;
  }
  ~TempFolder() {
    if (Keep) return;
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path Path;
  bool Keep = false;  // --keep: the logs stay for a look
};

// ---- The JACK server

class JackServer {
 public:
  JackServer(const std::string& jackd, const std::string& jackWait, int period, const std::filesystem::path& folder)
      : Log(folder / "jackd.log") {
    int log = OpenLog(Log);
    Server = std::make_unique<Child>(std::vector<std::string>{jackd, "--no-realtime", "-d", "dummy", "-r",
                                                              std::to_string(SampleRate), "-p", std::to_string(period)},
                                     Child::Setup{.Stdout = log, .Stderr = log});
    close(log);
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Child waiter({jackWait, "--wait", "--timeout", "10"}, {.Stdout = quiet, .Stderr = quiet});
    close(quiet);
    std::optional<int> status = waiter.Wait(15s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || !Server->Running())
      throw std::runtime_error("the JACK server did not start:\n" + ReadText(Log));
  }
  ~JackServer() { Server->End(3s); }
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

 private:
  std::filesystem::path Log;
  std::unique_ptr<Child> Server;
};

int FindPort(RtMidi& port, const std::string& name) {
  for (unsigned int index = 0; index < port.getPortCount(); ++index)
    if (port.getPortName(index) == name) return static_cast<int>(index);
  return -1;
}

// ---- The echo client: its own process, as Clavimar is

// Messages handed from RtMidi's thread to the echo's own, which a pipe wakes as the terminal
// host's wake pipe wakes the program's thread.
struct Handoff {
  std::mutex Lock;
  std::vector<Bytes> Waiting;
  int WakeWrite = -1;
};

// Echoes until the benchmark closes standard input or goes away. `ownThread`: each message is
// sent from the process's main thread, woken by a pipe and sleeping at most 1 ms as Clavimar's
// host does; else at once from RtMidi's thread.
int RunEcho(bool ownThread) {
  signal(SIGPIPE, SIG_IGN);
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return 1;
  Handoff handoff;  // before the ports, whose threads use it
  handoff.WakeWrite = wake[1];
  auto in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, EchoInClient);
  auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, EchoOutClient);
  int source = FindPort(*in, std::string(KeysOutClient) + ":" + KeysPort);
  int target = FindPort(*out, std::string(KeysInClient) + ":" + KeysPort);
  if (source < 0 || target < 0) {
    std::fprintf(stderr, "echo: the keyboard's ports are not there\n");
    return 1;
  }
  out->openPort(static_cast<unsigned int>(target), "echo");
  in->ignoreTypes(false, false, false);
  if (ownThread) {
    in->setCallback(
        [](double, std::vector<unsigned char>* message, void* data) {
          auto& shared = *static_cast<Handoff*>(data);
          {
            std::lock_guard lock(shared.Lock);
            shared.Waiting.emplace_back(message->begin(), message->end());
          }
          char byte = 1;
          [[maybe_unused]] ssize_t ignored = write(shared.WakeWrite, &byte, 1);
        },
        &handoff);
  } else {
    // The same output path that Clavimar's messages take, entered from RtMidi's thread.
    in->setCallback([](double, std::vector<unsigned char>* message,
                       void* port) { static_cast<RtMidiOut*>(port)->sendMessage(message); },
                    out.get());
  }
  in->openPort(static_cast<unsigned int>(source), "echo");
  char ready = 'R';
  if (write(STDOUT_FILENO, &ready, 1) != 1) return 1;
  for (;;) {
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}}};
    timespec longest{0, 1'000'000};
    if (ppoll(fds.data(), fds.size(), &longest, nullptr) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      char bytes[64];
      while (read(wake[0], bytes, sizeof bytes) > 0) {
      }
      std::vector<Bytes> waiting;
      {
        std::lock_guard lock(handoff.Lock);
        waiting.swap(handoff.Waiting);
      }
      for (const Bytes& message : waiting) out->sendMessage(message.data(), message.size());
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) break;
    }
  }
  in.reset();
  host::CloseJackOutput(out);
  return 0;
}

// ---- The benchmark's keyboard

struct Arrival {
  Clock::time_point At;
  Bytes Message;
};

class Keyboard {
 public:
  Keyboard() {
    Out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, KeysOutClient);
    Out->openVirtualPort(KeysPort);
    In = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, KeysInClient);
    In->ignoreTypes(false, false, false);
    In->setCallback(&OnMessage, this);
    In->openVirtualPort(KeysPort);
  }
  ~Keyboard() {
    In.reset();
    host::CloseJackOutput(Out);
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The moment just before the message went to RtMidi.
  Clock::time_point Play(const Bytes& message) {
    Clock::time_point now = Clock::now();
    Out->sendMessage(message.data(), message.size());
    return now;
  }

  // Waits until the messages that came satisfy `done`, or the time is over.
  bool WaitFor(const std::function<bool(const std::vector<Arrival>&)>& done, Clock::duration longest) {
    std::unique_lock lock(Lock);
    return Arrived.wait_for(lock, longest, [&] { return done(Received); });
  }

  std::vector<Arrival> Take() {
    std::lock_guard lock(Lock);
    return std::exchange(Received, {});
  }

 private:
  static void OnMessage(double, std::vector<unsigned char>* message, void* keyboard) {
    Clock::time_point now = Clock::now();
    auto& self = *static_cast<Keyboard*>(keyboard);
    {
      std::lock_guard lock(self.Lock);
      self.Received.push_back({now, Bytes(message->begin(), message->end())});
    }
    self.Arrived.notify_all();
  }

  std::mutex Lock;
  std::condition_variable Arrived;
  std::vector<Arrival> Received;
  std::unique_ptr<RtMidiOut> Out;
  std::unique_ptr<RtMidiIn> In;
};

// ---- Clavimar on a pseudo-terminal

class Terminal {
 public:
  Terminal(int columns, int rows) {
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) {
      if (Master >= 0) close(Master);
      throw std::runtime_error("cannot open a pseudo-terminal");
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(Master, TIOCSWINSZ, &size);
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Slave < 0) {
      close(Master);
      throw std::runtime_error("cannot open the pseudo-terminal's other side");
    }
    // Drained all along, so that the host never waits on a full terminal.
    Reader = std::thread([this] { Read(); });
  }
  ~Terminal() {
    Stopping = true;
    Reader.join();
    CloseSlave();
    close(Master);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int ChildSide() const { return Slave; }
  void CloseSlave() {
    if (Slave >= 0) close(Slave);
    Slave = -1;
  }

  void Type(std::string_view keys) {
    while (!keys.empty()) {
      ssize_t written = write(Master, keys.data(), keys.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      keys.remove_prefix(static_cast<size_t>(written));
    }
  }

 private:
  void Read() {
    std::array<char, 65536> buffer;
    while (!Stopping) {
      pollfd ready{Master, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      ssize_t count = read(Master, buffer.data(), buffer.size());
      if (count <= 0) {
        if (count < 0 && errno == EINTR) continue;
        std::this_thread::sleep_for(10ms);  // the program has gone; wait to be stopped
        continue;
      }
    }
  }

  int Master = -1, Slave = -1;
  std::thread Reader;
  std::atomic<bool> Stopping{false};
};

// ---- Notes and figures

// Notes across the staff, each question tried in a random order until one is right, as a
// student who does not know the note would.
class Player {
 public:
  explicit Player(uint32_t seed) : Random(seed) {
    for (StaffStep step = OnStaffLowestStep; step < OnStaffLowestStep + OnStaffSteps; ++step)
      Notes.push_back(StaffStepToMidiNote(step));
    NextQuestion();
  }
  uint8_t Next() {
    if (Position == Notes.size()) NextQuestion();
    return Notes[Position++];
  }
  void NextQuestion() {
    std::shuffle(Notes.begin(), Notes.end(), Random);
    Position = 0;
  }
  // A pause of `lowest` to `highest` milliseconds, in microseconds, so that notes do not lock to
  // the JACK cycle.
  Clock::duration Gap(int lowest, int highest) {
    return std::chrono::microseconds(std::uniform_int_distribution<int>(lowest * 1000, highest * 1000)(Random));
  }

 private:
  std::mt19937 Random;
  std::vector<uint8_t> Notes;
  std::size_t Position = 0;
};

struct Figures {
  std::vector<double> Milliseconds;             // note-on sent until the last message arrived
  std::vector<double> NewQuestionMilliseconds;  // the first answer to each new question
  int Lost = 0, Right = 0, Wrong = 0, SplitAnswers = 0;
  int Unexpected = 0;  // answers (or for an echo, messages) other than the ones sent
};

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

using Answered = std::function<std::optional<std::size_t>(const std::vector<Arrival>&)>;

// What came back for one note-on: every message, and the index of the answer's last one.
struct Played {
  Clock::time_point Sent;
  std::vector<Arrival> Got;
  std::optional<std::size_t> Last;
};

// One note-on and its answer, then its note-off, each after a random pause.
Played PlayNote(Keyboard& keyboard, Player& player, uint8_t note, const Answered& answered, Clock::duration longest) {
  keyboard.Take();
  Played played;
  played.Sent = keyboard.Play({NoteOn, note, Velocity});
  keyboard.WaitFor([&](const std::vector<Arrival>& got) { return answered(got).has_value(); }, longest);
  played.Got = keyboard.Take();
  played.Last = answered(played.Got);
  SleepFor(player.Gap(1, 3));
  keyboard.Play({NoteOff, note, Velocity});
  SleepFor(player.Gap(2, 6));
  return played;
}

void Record(const Played& played, Figures& figures) {
  if (!played.Last) {
    ++figures.Lost;
    return;
  }
  figures.Milliseconds.push_back(Milliseconds(played.Got[*played.Last].At - played.Sent));
}

Figures MeasureEcho(Keyboard& keyboard, const std::string& self, const char* mode, int notes, uint32_t seed) {
  int toEcho[2], fromEcho[2];
  if (pipe2(toEcho, O_CLOEXEC) != 0 || pipe2(fromEcho, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  Figures figures;
  {
    Child echo({self, mode}, {.Stdin = toEcho[0], .Stdout = fromEcho[1]});
    close(toEcho[0]);
    close(fromEcho[1]);
    pollfd ready{fromEcho[0], POLLIN, 0};
    char byte = 0;
    if (poll(&ready, 1, 10000) <= 0 || read(fromEcho[0], &byte, 1) != 1) {
      close(toEcho[1]);
      close(fromEcho[0]);
      throw std::runtime_error("the echo client did not start (" + echo.Describe() + ")");
    }
    Player player(seed);
    for (int index = 0; index < WarmUpNotes + notes; ++index) {
      uint8_t note = player.Next();
      auto answered = [note](const std::vector<Arrival>& got) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < got.size(); ++i)
          if (got[i].Message == Bytes{NoteOn, note, Velocity}) return i;
        return std::nullopt;
      };
      Played played = PlayNote(keyboard, player, note, answered, LongestAnswer);
      if (index < WarmUpNotes) continue;
      Record(played, figures);
      // Only echoes of the notes played may come back.
      for (const Arrival& arrival : played.Got) {
        const Bytes& message = arrival.Message;
        bool echoed = message.size() == 3 && (message[0] == NoteOn || message[0] == NoteOff) && message[2] == Velocity;
        if (!echoed) ++figures.Unexpected;
      }
    }
    // The echo's ports go before Clavimar starts, which would otherwise connect to them.
    close(toEcho[1]);
    close(fromEcho[0]);
    if (!echo.Wait(5s)) std::fprintf(stderr, "the echo client did not end; stopped\n");
  }
  return figures;
}

bool IsAllNotesOff(const Bytes& message) {
  return message.size() == 3 && (message[0] & 0xF0) == ControlChange && message[1] == AllNotesOff && message[2] == 0;
}

Figures MeasureClavimar(Keyboard& keyboard, const std::string& clavimar, const std::filesystem::path& folder, int notes,
                        uint32_t seed, int columns, int rows, std::string& connection, std::string& ending) {
  std::filesystem::path drive = folder / "drive-c";
  std::filesystem::create_directories(drive);
  std::filesystem::path logPath = folder / "clavimar.log";
  int log = OpenLog(logPath);
  Terminal terminal(columns, rows);
  Child program({clavimar, "--host=terminal", "--midi=jack", "--drive-c=" + drive.string()},
                {.Stderr = log, .Terminal = terminal.ChildSide()});
  close(log);
  terminal.CloseSlave();
  auto fail = [&](const std::string& what) {
    return std::runtime_error(what + " (Clavimar: " + program.Describe() + ")\n" + ReadText(logPath));
  };

  // The start-up volume shows that the program's output reaches the keyboard; a key typed from
  // then on waits for the range menu.
  auto deadline = Clock::now() + LongestStart;
  auto startedUp = [](const std::vector<Arrival>& got) {
    return std::any_of(got.begin(), got.end(), [](const Arrival& arrival) { return arrival.Message == StartUpVolume; });
  };
  while (!keyboard.WaitFor(startedUp, 100ms)) {
    CheckInterrupted();
    if (Clock::now() > deadline || !program.Running()) throw fail("Clavimar's start-up messages did not arrive");
  }
  std::string startLog = ReadText(logPath);
  connection = startLog.substr(0, startLog.find('\n'));
  terminal.Type(std::string(1, OnStaffKey));

  // The first question is up once a note is answered.
  bool newQuestion = true;
  Player player(seed);
  auto answered = [](const std::vector<Arrival>& got) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < got.size(); ++i)
      if (IsAllNotesOff(got[i].Message) && got.size() >= i + MessagesUntilEventEnds)
        return i + MessagesUntilEventEnds - 1;
    return std::nullopt;
  };
  deadline = Clock::now() + LongestStart;
  while (!PlayNote(keyboard, player, player.Next(), answered, FirstQuestionTry).Last) {
    if (Clock::now() > deadline || !program.Running()) throw fail("no question was answered");
  }
  player.NextQuestion();

  Figures figures;
  const AnswerEvent& right = DefaultProgramSettings.RightAnswerEvent;
  const AnswerEvent& wrong = DefaultProgramSettings.WrongAnswerEvent;
  const auto percussion = static_cast<uint8_t>(NoteOn + right.Channel - 1);
  const Bytes rightNote{percussion, right.Note, right.Velocity}, wrongNote{percussion, wrong.Note, wrong.Velocity};
  for (int index = 0; index < WarmUpNotes + notes; ++index) {
    Played played = PlayNote(keyboard, player, player.Next(), answered, LongestAnswer);
    if (!program.Running()) throw fail("Clavimar ended during the practice");
    if (!played.Last) {
      if (index >= WarmUpNotes) ++figures.Lost;
      continue;
    }
    std::size_t first = *played.Last + 1 - MessagesUntilEventEnds;
    const Bytes& eventNote = played.Got[first + EventNoteOnMessage].Message;
    bool isRight = eventNote == rightNote;
    // Anything before the answer, or an answer of another shape, is not what the program sent:
    // with jackd late, a cycle's messages can come through garbled.
    bool expected = first == 0 && played.Got.size() == MessagesUntilEventEnds && (isRight || eventNote == wrongNote);
    bool askedNew = std::exchange(newQuestion, isRight);
    // A right answer moves the program to the next question, whose note is new.
    if (isRight) player.NextQuestion();
    if (index < WarmUpNotes) continue;
    if (!expected) {
      ++figures.Unexpected;
      continue;
    }
    Record(played, figures);
    // Drawn just before: the terminal host shows the new screen while this note is on its way.
    if (askedNew) figures.NewQuestionMilliseconds.push_back(figures.Milliseconds.back());
    ++(isRight ? figures.Right : figures.Wrong);
    // Messages of one JACK cycle arrive together; an answer spread over two cycles shows a gap.
    if (played.Got.back().At - played.Got.front().At > 200us) ++figures.SplitAnswers;
  }

  // Esc ends the practice; the report then waits for a key, and the program ends.
  terminal.Type("\x1b");
  auto end = Clock::now() + 5s;
  while (program.Running() && Clock::now() < end) {
    std::this_thread::sleep_for(EscSettles);
    terminal.Type(" ");
    program.Wait(200ms);
  }
  if (program.Running()) {
    std::fprintf(stderr, "Clavimar did not end after Esc and a key; stopped\n");
    program.End(2s);
  }
  ending = program.Describe();
  return figures;
}

struct Options {
  int Period = 64;
  int Notes = 2000;
  int Load = 0;
  uint32_t Seed = 20240611;
  int Columns = 80, Rows = 25;
  std::string Clavimar;
  bool Keep = false;
};

constexpr std::string_view Usage =
    "options: --period=FRAMES --notes=N --load=PROCESSES --seed=N --columns=N --rows=N --clavimar=PATH --keep";

bool ParseNumber(const std::string& arg, const char* name, int& value, int lowest) {
  std::string prefix = std::string(name) + "=";
  if (!arg.starts_with(prefix)) return false;
  try {
    value = std::stoi(arg.substr(prefix.size()));
  } catch (const std::exception&) {
    value = lowest - 1;
  }
  if (value < lowest) throw std::invalid_argument("bad value in " + arg);
  return true;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    int seed = 0;
    if (ParseNumber(arg, "--period", options.Period, 16) || ParseNumber(arg, "--notes", options.Notes, 1) ||
        ParseNumber(arg, "--load", options.Load, 0) || ParseNumber(arg, "--columns", options.Columns, 80) ||
        ParseNumber(arg, "--rows", options.Rows, 25))
      continue;
    if (ParseNumber(arg, "--seed", seed, 0))
      options.Seed = static_cast<uint32_t>(seed);
    else if (arg.starts_with("--clavimar="))
      options.Clavimar = arg.substr(std::strlen("--clavimar="));
    else if (arg == "--keep")
      options.Keep = true;
    else
      throw std::invalid_argument("unknown option " + arg + "; " + std::string(Usage));
  }
  return options;
}

// Cycles that jackd reported late so far: the dummy driver woke late, or clients had not
// finished when the next cycle began (a note may then be lost).
struct LateCycles {
  int Driver = 0, Clients = 0;
};

LateCycles CountLateCycles(const std::filesystem::path& log) {
  LateCycles late;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    if (line.find("JackTimedDriver::Process XRun") != std::string::npos) ++late.Driver;
    if (line.find("Process error") != std::string::npos) ++late.Clients;
  }
  return late;
}

struct Phase {
  const char* Title;
  Figures Result;
  LateCycles Late;
};

template <typename Measure>
Phase RunPhase(const char* title, const std::filesystem::path& jackLog, Measure measure) {
  LateCycles before = CountLateCycles(jackLog);
  Phase phase{title, measure(), {}};
  LateCycles after = CountLateCycles(jackLog);
  phase.Late = {after.Driver - before.Driver, after.Clients - before.Clients};
  return phase;
}

double Share(const std::vector<double>& values, const std::function<bool(double)>& counts) {
  return 100.0 * static_cast<double>(std::count_if(values.begin(), values.end(), counts)) /
         static_cast<double>(values.size());
}

void PrintRow(const char* title, const std::vector<double>& values, double period, const std::string& rest) {
  if (values.empty()) return;
  // Under one period the answer went out in the cycle that took the note.
  std::printf("%-18s %6zu %7.3f %7.3f %7.3f %7.3f %9.1f%%  %s\n", title, values.size(), Percentile(values, 0),
              Percentile(values, 0.5), Percentile(values, 0.99), Percentile(values, 1),
              Share(values, [&](double value) { return value < period; }), rest.c_str());
}

void PrintPhase(const Phase& phase, double period) {
  const Figures& figures = phase.Result;
  std::string rest = std::to_string(figures.Lost) + " lost";
  if (figures.Unexpected > 0) rest += ", " + std::to_string(figures.Unexpected) + " garbled";
  if (phase.Late.Driver + phase.Late.Clients > 0)
    rest +=
        "; jackd late: driver " + std::to_string(phase.Late.Driver) + ", clients " + std::to_string(phase.Late.Clients);
  PrintRow(phase.Title, figures.Milliseconds, period, rest);
}

int Run(const Options& options, const std::string& self) {
  std::string jackd = FindProgram("jackd"), jackWait = FindProgram("jack_wait");
  if (jackd.empty() || jackWait.empty()) {
    std::printf("jackd or jack_wait is not installed (Debian: apt-get install jackd2); skipped\n");
    return 77;
  }
  std::string clavimar = options.Clavimar;
  if (clavimar.empty()) clavimar = (std::filesystem::path(self).parent_path().parent_path() / "clavimar").string();
  if (access(clavimar.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no Clavimar program at %s; give it with --clavimar=PATH\n", clavimar.c_str());
    return 2;
  }

  // A server of our own, so that a JACK session of the user's is neither used nor disturbed. Its
  // name is always the same: JACK keeps a server killed before it could clean up in its small
  // table of servers until one of the same name starts, so a new name each run would fill it.
  setenv("JACK_DEFAULT_SERVER", "clavimar-bench", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);

  std::vector<std::unique_ptr<Child>> load;
  for (int i = 0; i < options.Load; ++i)
    load.push_back(
        std::make_unique<Child>(std::vector<std::string>{"/bin/sh", "-c", "while :; do :; done"}, Child::Setup{}));

  TempFolder folder;
  folder.Keep = options.Keep;
  std::filesystem::path jackLog = folder.Path / "jackd.log";
  JackServer jack(jackd, jackWait, options.Period, folder.Path);
  std::vector<Phase> phases;
  std::string connection, ending;
  {
    Keyboard keyboard;
    phases.push_back(RunPhase("floor (echo)", jackLog,
                              [&] { return MeasureEcho(keyboard, self, EchoMode, options.Notes, options.Seed); }));
    phases.push_back(RunPhase("echo, own thread", jackLog, [&] {
      return MeasureEcho(keyboard, self, OwnThreadEchoMode, options.Notes, options.Seed);
    }));
    phases.push_back(RunPhase("Clavimar", jackLog, [&] {
      return MeasureClavimar(keyboard, clavimar, folder.Path, options.Notes, options.Seed, options.Columns,
                             options.Rows, connection, ending);
    }));
  }
  const Figures& floor = phases.front().Result;
  const Figures& program = phases.back().Result;

  std::printf("JACK dummy driver at %d Hz, period %d frames (%.2f ms); %d notes each; terminal %dx%d; %s\n", SampleRate,
              options.Period, 1000.0 * options.Period / SampleRate, options.Notes, options.Columns, options.Rows,
              options.Load > 0 ? (std::to_string(options.Load) + " busy processes").c_str() : "no added load");
  std::printf("%s; after Esc and a key, %s\n", connection.c_str(), ending.c_str());
  for (const Phase& phase : phases)
    if (phase.Result.Milliseconds.empty()) {
      std::printf("%s: no answer was timed\n", phase.Title);
      return 1;
    }
  double period = 1000.0 * options.Period / SampleRate;
  std::printf("%-18s %6s %7s %7s %7s %7s %10s  (milliseconds from the note-on sent)\n", "", "answers", "min", "p50",
              "p99", "max", "<1 period");
  for (const Phase& phase : phases) PrintPhase(phase, period);
  PrintRow("  new questions", program.NewQuestionMilliseconds, period, "the first answer to each");
  std::printf("Clavimar: %d right and %d wrong answers; %d spread over two JACK cycles", program.Right, program.Wrong,
              program.SplitAnswers);
  std::printf("\ndifference from the floor at p50: %+.3f ms; at p99: %+.3f ms (goal: within 1 ms at p99)\n",
              Percentile(program.Milliseconds, 0.5) - Percentile(floor.Milliseconds, 0.5),
              Percentile(program.Milliseconds, 0.99) - Percentile(floor.Milliseconds, 0.99));
  if (options.Keep) std::printf("logs kept in %s\n", folder.Path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == EchoMode || std::string_view(argv[1]) == OwnThreadEchoMode)) {
    try {
      return RunEcho(std::string_view(argv[1]) == OwnThreadEchoMode);
    } catch (const RtMidiError& error) {
      std::fprintf(stderr, "echo: %s\n", error.getMessage().c_str());
      return 1;
    }
  }
  std::error_code error;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) self = argv[0];

  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    return Run(ParseOptions(argc, argv), self);
  } catch (const std::invalid_argument& problem) {
    std::fprintf(stderr, "%s\n", problem.what());
    return 2;
  } catch (const Stop&) {
    std::fprintf(stderr, "interrupted; every process started was ended\n");
    return 130;
  } catch (const RtMidiError& problem) {
    std::fprintf(stderr, "RtMidi: %s\n", problem.getMessage().c_str());
    return 1;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "%s\n", problem.what());
    return 1;
  }
}
