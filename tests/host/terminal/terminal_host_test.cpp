// The terminal host on a real pseudo-terminal: a child process runs a small program body under
// it, the test types into the terminal, reads what the host draws through a model terminal, and
// looks at the terminal's modes once the child has ended.
#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/keyboard/strip_row.h"
#include "host/midi/host_midi.h"
#include "host/terminal/terminal_vt_model.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/exit_handler.h"
#include "practice/history_files.h"
#include "practice/home_directory.h"
#include "practice/practice_history.h"
#include "practice/program_state.h"
#include "practice/session_score.h"
#include "practice/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using terminal_test::VtModel;

// The small program bodies the child runs, reaching the PC as a program does.

void Write(int row, int column, std::string_view text) {
  uint8_t* cells = pc::TextMemory(pc::ColorTextSegment);
  for (char c : text) {
    cells[(row * pc::TextColumns + column) * 2] = static_cast<uint8_t>(c);
    cells[(row * pc::TextColumns + column) * 2 + 1] = 0x07;
    ++column;
  }
}

pc::CodeRoutine SavedExitProc = nullptr;

// The exit handler: leaves "Bye" on the screen, as the program's own does.
void SayBye() {
  pc::SetExitProc(SavedExitProc);
  Write(3, 0, "Bye");
}

void Start() {
  SavedExitProc = pc::ExitProc();
  pc::SetExitProc(SayBye);
  Write(0, 0, "ready");
}

pc::Keystroke ReadKey() {
  pc::Registers regs;
  regs.SetAH(0x00);
  pc::Intr(0x16, regs);
  return {regs.AL(), regs.AH()};
}

bool KeyWaiting() {
  pc::Registers regs;
  regs.SetAH(0x01);
  pc::Intr(0x16, regs);
  return !regs.Zero();
}

// Shows each key pair as "CC/SS" on row 1 until Esc; 'c' crashes.
void EchoKeys() {
  Start();
  std::string seen;
  for (;;) {
    pc::Keystroke key = ReadKey();
    if (key.Character == 27) return;
    if (key.Character == 'c') std::abort();
    char text[8];
    std::snprintf(text, sizeof text, "%02X/%02X ", key.Character, key.ScanCode);
    seen += text;
    Write(1, 0, seen);
  }
}

// Shows the mouse's buttons and the vertical motion so far on row 1 until a key.
void WatchMouse() {
  Start();
  int motion = 0;
  while (!KeyWaiting()) {
    pc::Registers regs;
    regs.AX = 3;
    pc::Intr(0x33, regs);
    int buttons = regs.BX;
    regs.AX = 11;
    pc::Intr(0x33, regs);
    motion += static_cast<int16_t>(regs.DX);
    Write(1, 0, "buttons " + std::to_string(buttons) + " motion " + std::to_string(motion) + "   ");
  }
}

// A graphics screen with one line across it until a key, then text mode again.
void ShowGraphics() {
  Start();
  pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
  int16_t driver = 0, mode = 0;
  pc::DetectGraph(driver, mode);
  pc::InitGraph(driver, mode, "");
  pc::SetColor(15);
  pc::Line(0, 100, pc::GetMaxX(), 100);
  ReadKey();
  pc::CloseGraph();
  Write(0, 0, "text again");
  ReadKey();
}

// Spins on a port without an idle poll, as a program stuck in a loop would.
void Spin() {
  Start();
  for (;;) pc::PortIn(0x60);
}

// Waits, polling the keyboard, for a byte from the MIDI interface and shows it on row 1.
void AwaitMidiByte() {
  Start();
  while (pc::PortIn(pc::Machine::MpuBasePort + 1) & pc::MpuNoByteWaiting) KeyWaiting();
  char text[16];
  std::snprintf(text, sizeof text, "midi %02X", pc::PortIn(pc::Machine::MpuBasePort));
  Write(1, 0, text);
  ReadKey();
}

std::string Hex(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// The next byte from the MIDI interface, else the next key's character after a "k"; empty when
// neither waits. The keyboard's poll may bring bytes that came before the key, so they are
// looked for after it.
std::string NextByteOrKey() {
  bool key = KeyWaiting();
  if (!(pc::PortIn(pc::Machine::MpuBasePort + 1) & pc::MpuNoByteWaiting)) return Hex(pc::PortIn(pc::Machine::MpuBasePort));
  if (key) return "k" + Hex(ReadKey().Character);
  return {};
}

// Logs each MIDI byte and key until Esc, on a graphics screen as a text over the dots (Enter
// starts the log afresh), then on a text screen on row 1.
void LogBytesAndKeys() {
  Start();
  pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
  int16_t driver = 0, mode = 0;
  pc::DetectGraph(driver, mode);
  pc::InitGraph(driver, mode, "");
  pc::SetColor(15);
  std::string log = "log:";
  for (std::string entry = "k0D"; entry != "k1B"; entry = NextByteOrKey()) {
    if (entry.empty()) continue;
    log = entry == "k0D" ? "log:" : log + " " + entry;
    pc::ClearDevice();
    pc::OutTextXY(0, 0, log);
  }
  pc::CloseGraph();
  Write(0, 0, "text again");
  log = "log:";
  for (std::string entry; entry != "k1B";) {
    entry = NextByteOrKey();
    if (entry.empty()) continue;
    log += " " + entry;
    Write(1, 0, log);
  }
}

struct Ended {
  int ExitCode = -1;  // when the child exited
  int Signal = 0;     // when a signal ended it
};

// A child process running a body under the terminal host on a fresh pseudo-terminal.
class PtyHost {
 public:
  static constexpr auto Patience = 5s;

  PtyHost(void (*body)(), host::HostOptions options, int columns = 80, int rows = 25,
          std::function<void()> inChild = {}, host::TerminalHostHooks hooks = {})
      : Screen(std::max(columns, 80), std::max(rows, 25)) {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    std::string name = ptsname(Master);
    SetSize(columns, rows);
    // The test's own hold on the terminal: its modes stay readable after the child ends.
    Terminal = open(name.c_str(), O_RDWR | O_NOCTTY);
    tcgetattr(Terminal, &Before);
    Child = fork();
    if (Child == 0) {
      setsid();
      int fd = open(name.c_str(), O_RDWR);
      ioctl(fd, TIOCSCTTY, 0);
      dup2(fd, 0), dup2(fd, 1), dup2(fd, 2);
      close(fd), close(Master), close(Terminal);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (inChild) inChild();
      _exit(host::RunTerminalHost(options, body, hooks));
    }
    fcntl(Master, F_SETFL, O_NONBLOCK);
  }

  ~PtyHost() {
    if (Child > 0 && !Reaped) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    }
    if (Terminal >= 0) close(Terminal);
    if (Master >= 0) close(Master);
  }

  bool Started() const { return Child > 0 && Terminal >= 0; }

  void Send(std::string_view bytes) { [[maybe_unused]] ssize_t n = write(Master, bytes.data(), bytes.size()); }
  void SetSize(int columns, int rows) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(Master, TIOCSWINSZ, &size);
  }
  void Signal(int signal) { kill(Child, signal); }

  // Reads what the host draws until the screen satisfies `done`.
  bool WaitUntil(const std::function<bool(const VtModel&)>& done) {
    auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!done(Screen)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Read(10);
    }
    return true;
  }
  bool WaitForRow(int row, const std::string& text) {
    return WaitUntil([&](const VtModel& screen) { return screen.Row(row) == text; });
  }

  // Waits for the child to end, reading all it wrote.
  Ended Finish() {
    Ended ended;
    auto deadline = std::chrono::steady_clock::now() + Patience;
    int status = 0;
    while (waitpid(Child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return ended;
      Read(10);
    }
    Reaped = true;
    while (Read(0)) {
    }
    if (WIFEXITED(status)) ended.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.Signal = WTERMSIG(status);
    tcgetattr(Terminal, &After);
    return ended;
  }

  VtModel Screen;
  std::string Output;
  termios Before{}, After{};

 private:
  bool Read(int waitMs) {
    pollfd ready{Master, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return false;
    char buffer[4096];
    ssize_t count = read(Master, buffer, sizeof buffer);
    if (count <= 0) return false;
    Output.append(buffer, static_cast<size_t>(count));
    Screen.Feed({buffer, static_cast<size_t>(count)});
    return true;
  }

  int Master = -1, Terminal = -1;
  pid_t Child = -1;
  bool Reaped = false;
};

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "clavimar-terminal-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { fs::remove_all(Path); }
  fs::path Path;
};

host::HostOptions OnDrive(const fs::path& folder) {
  host::HostOptions options;
  options.DriveC = folder.string();
  options.MidiApi = "none";
  options.Synth = host::SynthMode::Off;
  return options;
}

void ExpectGivenBack(const PtyHost& pty) {
  EXPECT_EQ(pty.After.c_lflag, pty.Before.c_lflag);
  EXPECT_EQ(pty.After.c_iflag, pty.Before.c_iflag);
  EXPECT_EQ(pty.After.c_oflag, pty.Before.c_oflag);
  EXPECT_EQ(pty.After.c_cc[VQUIT], pty.Before.c_cc[VQUIT]);
  EXPECT_EQ(pty.After.c_cc[VSUSP], pty.Before.c_cc[VSUSP]);
  EXPECT_FALSE(pty.Screen.OnAlternateScreen());
  EXPECT_TRUE(pty.Screen.CursorVisible);
  for (int mode : {1000, 1003, 1006}) EXPECT_EQ(pty.Screen.PrivateModes.count(mode), 0u) << mode;
}

TEST(TerminalHost, GivenKeysTypedWhenProgramEndsWithEscThenPairsArrivedAndTerminalGivenBackWithLastScreenBelow) {
  TemporaryFolder config;
  host::HostOptions noMidi;
  noMidi.MidiApi = "none";
  noMidi.Synth = host::SynthMode::Off;
  PtyHost pty(&EchoKeys, noMidi, 80, 25, [&] { setenv("XDG_CONFIG_HOME", config.Path.c_str(), 1); });
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "ready"));
  EXPECT_TRUE(pty.Screen.OnAlternateScreen());
  EXPECT_EQ(pty.Screen.PrivateModes.count(1006), 1u);

  pty.Send("a");
  pty.Send("\x1b[A");
  pty.Send("\x1b[1;5D");
  pty.Send("\x1bOP");
  pty.Send("\x7f");
  ASSERT_TRUE(pty.WaitForRow(1, "61/1E 00/48 00/73 00/3B 08/0E"));
  pty.Send("\x1b");  // alone: Esc once the timeout has passed
  Ended ended = pty.Finish();

  EXPECT_EQ(ended.ExitCode, 0);
  ExpectGivenBack(pty);
  EXPECT_EQ(pty.Screen.Row(0), "ready");
  EXPECT_EQ(pty.Screen.Row(1), "61/1E 00/48 00/73 00/3B 08/0E");
  EXPECT_EQ(pty.Screen.Row(2), "");
  EXPECT_EQ(pty.Screen.Row(3), "Bye");
  EXPECT_TRUE(fs::is_directory(config.Path / "clavimar"));
}

// Questions answered right first time, as the question cycle tells the history and the score.
void AnswerRightFirstTime(std::initializer_list<uint8_t> notes) {
  for (uint8_t note : notes) {
    NoteQuestionDrawn();
    NoteRightAnswer(note, false, 1);
    ++SessionScore.Asked;
    ++SessionScore.RightFirstTime;
    SessionScore.LongestStreak = ++SessionScore.Streak;
  }
}

// The program's own saves as a practice ends: its history, then its settings.
void SaveHistoryAndSettings() {
  // A practice of its own, whatever a test before left in the program.
  ResetProgramState();
  Start();
  FindHomeDirectory();
  AnswerRightFirstTime({60});
  SavePracticeHistory();
  SaveSettings(SettingsFilePath());
}

// The DOS date as YYYY-MM-DD on row 1.
void ShowDosDate() {
  Start();
  pc::Registers regs;
  regs.SetAH(0x2A);
  pc::Intr(0x21, regs);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", regs.CX, regs.DH(), regs.DL());
  Write(1, 0, text);
}

std::string LocalDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

TEST(TerminalHost, GivenProgramReadsDosDateThenTheComputersLocalDate) {
  TemporaryFolder drive;
  const std::string before = LocalDate();
  PtyHost pty(&ShowDosDate, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());

  Ended ended = pty.Finish();
  const std::string after = LocalDate();

  EXPECT_EQ(ended.ExitCode, 0);
  // Midnight may pass while it runs.
  EXPECT_TRUE(pty.Screen.Row(1) == before || pty.Screen.Row(1) == after) << pty.Screen.Row(1);
}

// Folders standing where the settings' new file and the history would be refuse them even to
// root, for whom a folder's permissions refuse nothing.
TEST(TerminalHost, GivenFolderThatRefusesTheFilesWhenProgramEndsThenALineForEachThingLostAndExitStaysZero) {
  TemporaryFolder drive;
  fs::create_directory(drive.Path / "Clavimar.new");
  fs::create_directory(drive.Path / "History.csv");
  PtyHost pty(&SaveHistoryAndSettings, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());

  Ended ended = pty.Finish();

  EXPECT_EQ(ended.ExitCode, 0);
  EXPECT_NE(pty.Output.find("clavimar: the settings were not saved: " + (drive.Path / "Clavimar.ini").string() +
                            ": cannot create Clavimar.new: something other than a file stands there\r\n"
                            "clavimar: this practice was not added to the history: " +
                            (drive.Path / "History.csv").string() +
                            ": cannot open History.csv for writing: something other than a file stands there\r\n"),
            std::string::npos)
      << pty.Output;
  EXPECT_EQ(pty.Output.find("kept in the history"), std::string::npos) << pty.Output;
}

// A practice's start without a question answered: nothing to keep.
void StartWithoutAnAnswer() {
  ResetProgramState();
  Start();
  FindHomeDirectory();
  InstallExitHandler();
  NoteQuestionDrawn();
}

struct KeptCase {
  const char* Name;
  void (*Body)();
  bool Kept;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.Name; }

class TerminalHostKept : public testing::TestWithParam<KeptCase> {};

TEST_P(TerminalHostKept, GivenHowThePracticeWentWhenTheProgramEndsThenALineSaysItIsKeptAndHowToSeeIt) {
  TemporaryFolder drive;
  PtyHost pty(GetParam().Body, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());

  EXPECT_EQ(pty.Finish().ExitCode, 0);

  const std::string line = "clavimar: this practice is kept in the history; clavimar --history --drive-c=" +
                           drive.Path.string() + " shows it\r\n";
  EXPECT_EQ(pty.Output.find(line) != std::string::npos, GetParam().Kept) << pty.Output;
  EXPECT_EQ(pty.Output.find("kept in the history") != std::string::npos, GetParam().Kept) << pty.Output;
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalHostKept,
                         testing::Values(KeptCase{"AtItsReport", &SaveHistoryAndSettings, true},
                                         KeptCase{"NothingAnswered", &StartWithoutAnAnswer, false}),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.Name); });

struct SignalCase {
  const char* Name;
  int Signal;  // 0: Ctrl-C typed
  int ExitCode;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.Name; }

class TerminalHostSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminalHostSignals, GivenWaitingProgramWhenSignalledThenExitChainRunsAndTerminalGivenBack) {
  TemporaryFolder drive;
  PtyHost pty(&EchoKeys, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "ready"));
  pty.Signal(GetParam().Signal);
  Ended ended = pty.Finish();
  EXPECT_EQ(ended.ExitCode, GetParam().ExitCode);
  ExpectGivenBack(pty);
  EXPECT_EQ(pty.Screen.Row(3), "Bye");
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalHostSignals,
                         testing::Values(SignalCase{"Interrupt", SIGINT, 130}, SignalCase{"Terminate", SIGTERM, 143},
                                         SignalCase{"HangUp", SIGHUP, 129}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.Name); });

// Two questions answered right, then the next one waits, with the practice's own exit handler in
// the chain.
void AnswerTwoThenWait() {
  // A practice of its own, whatever a test before left in the program.
  ResetProgramState();
  FindHomeDirectory();
  InstallExitHandler();
  AnswerRightFirstTime({65, 67});
  NoteQuestionDrawn();
  Write(0, 0, "ready");
  for (;;) ReadKey();
}

class TerminalHostEndedEarly : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminalHostEndedEarly, GivenTwoRightAnswersWhenEndedWithoutTheReportThenBothKeptAndMarkedEndedEarly) {
  TemporaryFolder drive;
  PtyHost pty(&AnswerTwoThenWait, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "ready"));
  if (GetParam().Signal != 0) pty.Signal(GetParam().Signal);
  else pty.Send("\x03");

  EXPECT_EQ(pty.Finish().ExitCode, GetParam().ExitCode);
  EXPECT_NE(pty.Output.find("clavimar: this practice is kept in the history, as ended early; clavimar --history "
                            "--drive-c=" + drive.Path.string() + " shows it\r\n"),
            std::string::npos)
      << pty.Output;

  std::vector<SessionRecord> sessions = ReadSessions(pc_test::ReadHostFile(drive.Path / "History.csv"));
  std::vector<QuestionRecord> questions = ReadQuestions(pc_test::ReadHostFile(drive.Path / "Questions.csv"));
  ASSERT_EQ(sessions.size(), 1U);
  EXPECT_TRUE(sessions[0].EndedEarly);
  EXPECT_EQ(sessions[0].Asked, 2);
  EXPECT_EQ(sessions[0].RightFirstTime, 2);
  EXPECT_EQ(sessions[0].LongestStreak, 2);
  ASSERT_EQ(questions.size(), 2U);
  EXPECT_EQ(questions[0].NoteName, "F4");
  EXPECT_EQ(questions[1].NoteName, "G4");
  EXPECT_EQ(questions[1].Started, sessions[0].Started);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalHostEndedEarly,
                         testing::Values(SignalCase{"Interrupt", SIGINT, 130}, SignalCase{"CtrlCTyped", 0, 130},
                                         SignalCase{"Terminate", SIGTERM, 143}, SignalCase{"HangUp", SIGHUP, 129}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.Name); });

TEST(TerminalHost, GivenCtrlCTypedWhenProgramWaitsThenItEndsThroughExitChainWith130) {
  TemporaryFolder drive;
  PtyHost pty(&EchoKeys, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "ready"));
  pty.Send("\x03");
  Ended ended = pty.Finish();
  EXPECT_EQ(ended.ExitCode, 130);
  ExpectGivenBack(pty);
  EXPECT_EQ(pty.Screen.Row(3), "Bye");
}

TEST(TerminalHost, GivenProgramCrashesWhenRunningThenTerminalGivenBackBeforeItDies) {
  TemporaryFolder drive;
  PtyHost pty(&EchoKeys, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "ready"));
  pty.Send("c");
  Ended ended = pty.Finish();
  EXPECT_EQ(ended.Signal, SIGABRT);
  ExpectGivenBack(pty);
}

TEST(TerminalHost, GivenTerminalSmallerThan80x25WhenRunningThenNoteUntilResizedAndProgramGoesOn) {
  TemporaryFolder drive;
  PtyHost pty(&EchoKeys, OnDrive(drive.Path), 79, 25);
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "Clavimar needs a terminal of at least 80 x 25 characters"));
  pty.Send("a");
  pty.SetSize(80, 25);
  ASSERT_TRUE(pty.WaitForRow(1, "61/1E"));
  EXPECT_EQ(pty.Screen.Row(0), "ready");
  pty.SetSize(30, 10);
  ASSERT_TRUE(pty.WaitForRow(0, "Clavimar needs a terminal of a"));
  pty.Send("\x1b");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
}

TEST(TerminalHost, GivenSgrMouseReportsWhenProgramPollsMouseThenButtonsAndRowMotion) {
  TemporaryFolder drive;
  PtyHost pty(&WatchMouse, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(1, "buttons 0 motion 0"));
  pty.Send("\x1b[<0;10;5M");
  ASSERT_TRUE(pty.WaitForRow(1, "buttons 1 motion 0"));
  pty.Send("\x1b[<32;10;9M");
  ASSERT_TRUE(pty.WaitForRow(1, "buttons 1 motion 4"));
  pty.Send("\x1b[<0;10;7m\x1b[<65;10;7M");
  ASSERT_TRUE(pty.WaitForRow(1, "buttons 0 motion 3"));
  pty.Send("q");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
}

TEST(TerminalHost, GivenNoMouseWhenRunningThenNoMouseReportsAsked) {
  TemporaryFolder drive;
  host::HostOptions options = OnDrive(drive.Path);
  options.Mouse = false;
  PtyHost pty(&EchoKeys, options);
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(0, "ready"));
  pty.Send("\x1b");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
  EXPECT_EQ(pty.Output.find("\x1b[?1000h"), std::string::npos);
}

TEST(TerminalHost, GivenProgramNotPollingWhenInterruptedTwiceThenItEndsAtOnceWithTerminalGivenBack) {
  TemporaryFolder drive;
  PtyHost pty(&Spin, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitUntil([](const VtModel& screen) { return screen.OnAlternateScreen(); }));
  std::this_thread::sleep_for(50ms);
  pty.Signal(SIGINT);
  std::this_thread::sleep_for(50ms);
  pty.Signal(SIGINT);
  Ended ended = pty.Finish();
  EXPECT_EQ(ended.Signal, SIGINT);
  ExpectGivenBack(pty);
}

TEST(TerminalHost, GivenHooksWhenStartedThenConfigurationUsedAndOtherThreadsHandBytesAndWake) {
  TemporaryFolder drive;
  host::TerminalHostHooks hooks;
  hooks.Configure = [](pc::MachineConfig& config) { config.MpuPresent = true; };
  hooks.Started = [](pc::Machine& machine, host::WakeFunction wake) {
    std::thread([&machine, wake] {
      std::this_thread::sleep_for(50ms);
      machine.Mpu->Receive(0x90);
      wake();
    }).detach();
  };
  host::HostOptions options = OnDrive(drive.Path);
  options.PianoKeys = host::PianoKeysMode::Off;
  PtyHost pty(&AwaitMidiByte, options, 80, 25, {}, hooks);
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitForRow(1, "midi 90"));
  pty.Send(" ");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
}

bool HasBraille(const VtModel& screen) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      if (char32_t glyph = screen.At(row, column).Glyph; glyph > 0x2800 && glyph <= 0x28FF) return true;
  return false;
}

TEST(TerminalHost, GivenGraphicsScreenWhenShownThenBrailleUntilTextModeComesBack) {
  TemporaryFolder drive;
  PtyHost pty(&ShowGraphics, OnDrive(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitUntil(HasBraille));
  EXPECT_FALSE(pty.Screen.CursorVisible);
  pty.Send(" ");
  ASSERT_TRUE(pty.WaitForRow(0, "text again"));
  EXPECT_FALSE(HasBraille(pty.Screen));
  pty.Send(" ");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
}

TEST(TerminalHost, GivenNoTerminalWhenStartedThenOneLineMessageAndExitCode2) {
  pid_t child = fork();
  if (child == 0) {
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0), dup2(nothing, 1), dup2(nothing, 2);
    _exit(host::RunTerminalHost({}, &EchoKeys));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), host::ExitCannotStart);
}

}  // namespace

namespace {

// The row of the log a LogBytesAndKeys body shows, or empty.
// The text screen's first row and column in a terminal of this many rows or columns: the screen
// stands in its middle.
int TextTop(int rows) { return std::max(0, (rows - pc::TextRows) / 2); }
int TextLeft(int columns) { return std::max(0, (columns - pc::TextColumns) / 2); }

std::string LogShown(const VtModel& screen, int rows) {
  for (int row = 0; row < rows; ++row)
    if (std::string text = screen.Row(row); text.find_first_not_of(' ') != std::string::npos &&
                                             text.compare(text.find_first_not_of(' '), 4, "log:") == 0)
      return text.substr(text.find_first_not_of(' '));
  return {};
}

constexpr const char* PgUp = "\x1b[5~";
constexpr const char* PgDn = "\x1b[6~";
constexpr const char* F12 = "\x1b[24~";

// In an 80 x 40 terminal the picture fills 30 rows, so the last row is free for the status line.
TEST(TerminalHostPianoKeys, GivenInterfaceAndNoInputDeviceWhenLetterRowsTypedOnGraphicsScreenThenNotesInsteadOfKeys) {
  TemporaryFolder drive;
  host::TerminalHostHooks hooks;
  hooks.Configure = [](pc::MachineConfig& config) { config.MpuPresent = true; };
  PtyHost pty(&LogBytesAndKeys, OnDrive(drive.Path), 80, 40, {}, hooks);
  ASSERT_TRUE(pty.Started());
  auto logIs = [&](const std::string& text) {
    return pty.WaitUntil([&](const VtModel& screen) { return LogShown(screen, 40) == text; });
  };
  // The row as the piano keys' state, what plays the answers and the 80 columns make it.
  const std::string sound = host::HostMidi(OnDrive(drive.Path)).SoundState();
  auto row = [&](bool on, const char* octave) {
    return host::StripRowLine({true, on, std::string("Z is ") + octave, false, sound, {}}, 80);
  };
  ASSERT_TRUE(pty.WaitForRow(39, row(true, "C3")));
  ASSERT_TRUE(logIs("log:"));

  // A held key's repeats: one note-on, its note-off once its time is up.
  pty.Send("zzz");
  ASSERT_TRUE(logIs("log: 90 30 40 80 30 40")) << LogShown(pty.Screen, 40);

  // The rows an octave up; the next piano key ends the note before.
  pty.Send("\r");
  ASSERT_TRUE(logIs("log:"));
  pty.Send(PgUp);
  ASSERT_TRUE(pty.WaitForRow(39, row(true, "C4")));
  pty.Send("xQ");
  ASSERT_TRUE(logIs("log: 90 3E 40 80 3E 40 90 48 40 80 48 40")) << LogShown(pty.Screen, 40);

  // F12 ends the note at once, before the key after it, which the program gets.
  pty.Send("\r");
  ASSERT_TRUE(logIs("log:"));
  pty.Send(std::string("c") + F12 + "v");
  ASSERT_TRUE(logIs("log: 90 40 40 80 40 40 k76")) << LogShown(pty.Screen, 40);
  ASSERT_TRUE(pty.WaitForRow(39, row(false, "C4")));

  // Leaving the graphics screen ends the note at once; on the text screen keys are the program's.
  pty.Send("\r");
  ASSERT_TRUE(logIs("log:"));
  pty.Send(F12);
  ASSERT_TRUE(pty.WaitForRow(39, row(true, "C4")));
  pty.Send("b");
  ASSERT_TRUE(logIs("log: 90 43 40"));
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitForRow(TextTop(40), "text again"));
  EXPECT_EQ(pty.Screen.Row(39), "");
  pty.Send(std::string("z") + PgDn);
  ASSERT_TRUE(pty.WaitForRow(TextTop(40) + 1, "log: 80 43 40 k7A k00"));
  pty.Send("\x1b");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
}

// No MIDI system and a synth that cannot play: the soundfont is missing, which needs no audio device.
host::HostOptions SilentSynth(const fs::path& folder) {
  host::HostOptions options = OnDrive(folder);
  options.Synth = host::SynthMode::Auto;
  options.SoundFont = "/nonexistent/font.sf2";
  return options;
}

constexpr std::string_view SilenceLine = "nothing plays the answers: the built-in synth cannot play: no soundfont file";
constexpr std::string_view KeyToStart = "Press a key to start";
constexpr std::string_view EnterScreen = "\x1b[?1049h";

size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct SilentCase {
  const char* Name;
  int Rows;
  bool ToldBefore;  // else below the last screen
  int Columns = 80;
};

class TerminalHostSilentSynth : public testing::TestWithParam<SilentCase> {};

// 80 x 25 has no row below the picture for the sound's state, 80 x 40 has one, 100 x 32 none.
TEST_P(TerminalHostSilentSynth, GivenASynthThatCannotPlayThenLettersStillAnswerAndTheLineComesOnceWhereItIsRead) {
  const SilentCase& c = GetParam();
  TemporaryFolder drive;
  PtyHost pty(&LogBytesAndKeys, SilentSynth(drive.Path), c.Columns, c.Rows);
  ASSERT_TRUE(pty.Started());
  // At 80 x 25 the picture, narrower than the terminal, stands in its middle.
  auto logShown = [&](const VtModel& screen) {
    for (int row = 0; row < c.Rows; ++row)
      if (std::string text = screen.Row(row); text.find("log:") != std::string::npos)
        return text.substr(text.find("log:"));
    return std::string();
  };
  auto logIs = [&](const std::string& text) {
    return pty.WaitUntil([&](const VtModel& screen) { return logShown(screen) == text; });
  };
  if (c.ToldBefore) {
    ASSERT_TRUE(pty.WaitUntil([&](const VtModel&) { return pty.Output.find(KeyToStart) != std::string::npos; }))
        << pty.Output;
    EXPECT_EQ(pty.Output.find(EnterScreen), std::string::npos) << "the program started without a key";
    // The key that starts it is the pause's, not the program's.
    pty.Send("x");
  }
  ASSERT_TRUE(logIs("log:"));
  pty.Send("z");
  ASSERT_TRUE(logIs("log: 90 30 40 80 30 40")) << logShown(pty.Screen);
  pty.Send("\x1b");
  const std::string indent(static_cast<size_t>(TextLeft(c.Columns)), ' ');
  ASSERT_TRUE(pty.WaitForRow(TextTop(c.Rows), indent + "text again"));
  pty.Send("\x1b");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
  EXPECT_EQ(Count(pty.Output, SilenceLine), 1u) << pty.Output;
  EXPECT_EQ(pty.Output.find(SilenceLine) < pty.Output.find(EnterScreen), c.ToldBefore) << pty.Output;
  EXPECT_EQ(pty.Output.find(KeyToStart) != std::string::npos, c.ToldBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalHostSilentSynth,
                         testing::Values(SilentCase{"NoStatusRowSaysItBeforeTheStart", 25, true},
                                         SilentCase{"AStatusRowLeavesItBelowTheLastScreen", 40, false},
                                         // Wider than the picture: it takes every row.
                                         SilentCase{"AWideTerminalHasNoStatusRowEither", 32, true, 100}),
                         [](const testing::TestParamInfo<SilentCase>& info) { return info.param.Name; });

TEST(TerminalHostSilentSynth, GivenTheLineBeforeTheStartWhenCtrlCTypedThenClavimarEndsWithTheTerminalGivenBack) {
  TemporaryFolder drive;
  PtyHost pty(&LogBytesAndKeys, SilentSynth(drive.Path));
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitUntil([&](const VtModel&) { return pty.Output.find(KeyToStart) != std::string::npos; }));
  pty.Send("\x03");
  Ended ended = pty.Finish();
  EXPECT_EQ(ended.Signal, SIGINT);
  ExpectGivenBack(pty);
  EXPECT_EQ(pty.Output.find(EnterScreen), std::string::npos);
}

constexpr std::string_view PianoKeysLine = "clavimar: in the practice the letter rows are piano keys; F12 turns them off";

struct PianoToldCase {
  const char* Name;
  int Rows;
  host::PianoKeysMode PianoKeys;
  bool ToldBefore;  // the data folder was told at an earlier start
  bool Told;
};

class TerminalHostPianoKeysTold : public testing::TestWithParam<PianoToldCase> {};

// 80 x 25 has no status row to say what the letter rows do, 80 x 40 has one.
TEST_P(TerminalHostPianoKeysTold, GivenTheLetterRowsArePianoKeysWhenNoRowSaysSoThenTheDataFolderIsToldOnceBeforeTheStart) {
  const PianoToldCase& c = GetParam();
  TemporaryFolder drive;
  if (c.ToldBefore) std::ofstream(drive.Path / ".piano-keys-told") << "told\n";
  host::TerminalHostHooks hooks;
  hooks.Configure = [](pc::MachineConfig& config) { config.MpuPresent = true; };
  host::HostOptions options = OnDrive(drive.Path);
  options.PianoKeys = c.PianoKeys;
  PtyHost pty(&LogBytesAndKeys, options, 80, c.Rows, {}, hooks);
  ASSERT_TRUE(pty.Started());
  if (c.Told) {
    ASSERT_TRUE(pty.WaitUntil([&](const VtModel&) { return pty.Output.find(KeyToStart) != std::string::npos; }))
        << pty.Output;
    EXPECT_EQ(pty.Output.find(EnterScreen), std::string::npos) << "the program started without a key";
    pty.Send("q");
  }
  ASSERT_TRUE(pty.WaitUntil([&](const VtModel& screen) { return LogShown(screen, c.Rows) == "log:"; }));
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitForRow(TextTop(c.Rows), "text again"));
  pty.Send("\x1b");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
  EXPECT_EQ(Count(pty.Output, PianoKeysLine), c.Told ? 1u : 0u) << pty.Output;
  EXPECT_EQ(pty.Output.find(KeyToStart) != std::string::npos, c.Told) << pty.Output;
  EXPECT_EQ(fs::exists(drive.Path / ".piano-keys-told"), c.Told || c.ToldBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalHostPianoKeysTold,
    testing::Values(PianoToldCase{"FirstStartAt80x25", 25, host::PianoKeysMode::Auto, false, true},
                    PianoToldCase{"FolderToldBeforeStartsAtOnce", 25, host::PianoKeysMode::Auto, true, false},
                    PianoToldCase{"AStatusRowSaysItInstead", 40, host::PianoKeysMode::Auto, false, false},
                    PianoToldCase{"PianoKeysOffNeedNoWord", 25, host::PianoKeysMode::Off, false, false}),
    [](const testing::TestParamInfo<PianoToldCase>& info) { return info.param.Name; });

TEST(TerminalHostPianoKeys, GivenNoMidiInterfaceWhenLetterTypedOnGraphicsScreenThenKeyReachesProgramAndTheStatusLineSaysWhy) {
  TemporaryFolder drive;
  host::HostOptions options = OnDrive(drive.Path);
  options.PianoKeys = host::PianoKeysMode::On;
  PtyHost pty(&LogBytesAndKeys, options, 80, 40);
  ASSERT_TRUE(pty.Started());
  ASSERT_TRUE(pty.WaitUntil([](const VtModel& screen) { return LogShown(screen, 40) == "log:"; }));
  pty.Send(std::string(F12) + "z");
  ASSERT_TRUE(pty.WaitUntil([](const VtModel& screen) { return LogShown(screen, 40) == "log: k7A"; }));
  EXPECT_EQ(pty.Screen.Row(39), "no MIDI interface: piano keys cannot answer \u00B7 silent: synth off (--synth=off)");
  pty.Send("\x1b");
  ASSERT_TRUE(pty.WaitForRow(TextTop(40), "text again"));
  pty.Send("\x1b");
  EXPECT_EQ(pty.Finish().ExitCode, 0);
}

}  // namespace
