#include "host/host_conf.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct GoodCase {
  const char* Name;
  const char* Text;
  std::vector<std::string> Args;
};

void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.Name; }

class HostConfGood : public testing::TestWithParam<GoodCase> {};

TEST_P(HostConfGood, GivenGoodLinesWhenReadThenTheOptionsInTheirOrder) {
  host::HostConf conf = host::ReadHostConf(GetParam().Text);

  EXPECT_EQ(conf.BadLine, 0) << conf.Reason;
  EXPECT_EQ(conf.Args, GetParam().Args);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfGood,
    testing::Values(
        GoodCase{"Empty", "", {}},
        GoodCase{"OptionsAndFlags", "--midi=none\n--no-mouse\n--adapter=ega\n", {"--midi=none", "--no-mouse", "--adapter=ega"}},
        GoodCase{"CommentsAndBlankLinesSkipped", "# my keyboard\n\n   \n\t# indented\n--midi-in=keystation\n#--midi=none\n",
                 {"--midi-in=keystation"}},
        GoodCase{"CrLfAndOuterBlanksDropped", " \t--midi=alsa \r\n--mpu-irq=5\r\n\r\n", {"--midi=alsa", "--mpu-irq=5"}},
        GoodCase{"LastLineWithoutNewline", "--host=terminal\n--midi-out=fluid", {"--host=terminal", "--midi-out=fluid"}},
        GoodCase{"ValueKeepsInnerSpaces", "--midi-out=USB MIDI Interface  \n", {"--midi-out=USB MIDI Interface"}},
        // Practice words keep their place among the options and their case, as the command line's do.
        GoodCase{"PracticeWordsAmongOptions", "--midi=none\nKEY=Bb\n  accidentals\t\nFocus\r\n--no-mouse\n",
                 {"--midi=none", "KEY=Bb", "accidentals", "Focus", "--no-mouse"}},
        GoodCase{"KeyInAnyCase", "key=f#\nKey=any\n", {"key=f#", "Key=any"}},
        GoodCase{"ListeningOptions", "--audio-in=USB Audio\n--a4=442.5\n--transpose=-12\n",
                 {"--audio-in=USB Audio", "--a4=442.5", "--transpose=-12"}}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.Name); });

struct BadCase {
  const char* Name;
  const char* Text;
  int Line;
  std::string Reason;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.Name; }

class HostConfBad : public testing::TestWithParam<BadCase> {};

TEST_P(HostConfBad, GivenABadLineWhenReadThenItsNumberAndWhy) {
  host::HostConf conf = host::ReadHostConf(GetParam().Text);

  EXPECT_EQ(conf.BadLine, GetParam().Line);
  EXPECT_EQ(conf.Reason, GetParam().Reason);
}

const std::string CommandLineOnly = "an option for the command line only: ";
const std::string GraphicsWord = "graphics words go on the command line only: ";
const std::string NeitherOptionNorWord = "neither a host option nor a practice word (FOCUS, KEY=NAME, ACCIDENTALS): ";
const std::string KeyList = " (keys: C G D A E B F# C# F Bb Eb Ab Db Gb Cb, or ANY)";

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfBad,
    testing::Values(
        BadCase{"UnknownOptionAfterCommentAndBlank", "# mine\n\n--midi-ot=x\n", 3, "unknown option: --midi-ot=x (see --help)"},
        BadCase{"BadValueOnCrLfLine", "--midi=none\r\n--mpu-irq=4\r\n", 2,
                "the interrupt line must be 2, 3, 5 or 7: --mpu-irq=4 (see --help)"},
        BadCase{"FlagWithValue", "--no-mouse=yes\n", 1, "option takes no value: --no-mouse=yes (see --help)"},
        BadCase{"EmptyValue", "--midi-in=\n", 1, "option needs a value: --midi-in= (see --help)"},
        BadCase{"FirstOfTwoBadLines", "--midi=none\n--bad\n--worse\n", 2, "unknown option: --bad (see --help)"},
        BadCase{"GraphicsWord", "--midi=none\n  VGA2\n", 2, GraphicsWord + "VGA2"},
        BadCase{"GraphicsWordInSmallLetters", "FOCUS\nman\n", 2, GraphicsWord + "man"},
        BadCase{"NoSuchKey", "FOCUS\nKEY=H\n", 2, "no such key: KEY=H" + KeyList},
        BadCase{"KeyWithoutName", "key=\n", 1, "no such key: key=" + KeyList},
        BadCase{"MinorKeyName", "KEY=Am\n", 1, "no such key: KEY=Am" + KeyList},
        BadCase{"MisspeltWord", "# my practice\nFOKUS\n", 2, NeitherOptionNorWord + "FOKUS"},
        BadCase{"WordWithATail", "ACCIDENTALSS\n", 1, NeitherOptionNorWord + "ACCIDENTALSS"},
        BadCase{"SingleDash", "-midi=none\n", 1, NeitherOptionNorWord + "-midi=none"},
        BadCase{"TwoWordsOnALine", "FOCUS ACCIDENTALS\n", 1, "one practice word a line: FOCUS ACCIDENTALS"},
        BadCase{"BlanksAroundEquals", "KEY = Bb\n", 1, "a practice word has no blanks: KEY = Bb (write KEY=Bb)"},
        BadCase{"BlankInTheKeyName", "KEY=F #\n", 1, "a practice word has no blanks: KEY=F # (write KEY=F#)"},
        BadCase{"DriveC", "--drive-c=/elsewhere\n", 1, CommandLineOnly + "--drive-c=/elsewhere"},
        BadCase{"DriveCWithoutValue", "--drive-c\n", 1, CommandLineOnly + "--drive-c"},
        BadCase{"Script", "\n--script=run.script\n", 2, CommandLineOnly + "--script=run.script"},
        BadCase{"Help", "--help\n", 1, CommandLineOnly + "--help"},
        BadCase{"Version", "--version\n", 1, CommandLineOnly + "--version"},
        BadCase{"ListMidi", "--list-midi\n", 1, CommandLineOnly + "--list-midi"},
        BadCase{"SpaceForEquals", "# my synth\n--midi-out fluid\n", 2,
                "the value goes after \"=\": --midi-out fluid (write --midi-out=fluid)"},
        BadCase{"TabAndSpacesAroundEquals", "--midi-in\t= USB Keyboard \r\n", 1,
                "the value goes after \"=\": --midi-in\t= USB Keyboard (write --midi-in=USB Keyboard)"},
        BadCase{"SpaceInACommandLineOption", "--drive-c /elsewhere\n", 1, CommandLineOnly + "--drive-c /elsewhere"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.Name); });

// The whole program, started on a data folder with a clavimar.conf in it.

struct Outcome {
  int Code = -1;  // -1: still running when the patience ran out, and killed
  std::string Output, Errors;
};

Outcome RunClavimar(const std::vector<std::string>& args, const std::optional<fs::path>& xdgConfigHome) {
  pc_test::TempFolder streams;
  fs::path outPath = streams.Path / "out", errPath = streams.Path / "err";
  pid_t child = fork();
  if (child == 0) {
    if (xdgConfigHome) setenv("XDG_CONFIG_HOME", xdgConfigHome->c_str(), 1);
    // No audio driver, so that a listing's audio inputs are none on any machine.
    setenv("SDL_AUDIODRIVER", "none", 1);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(CLAVIMAR_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(CLAVIMAR_BINARY, argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  pid_t ended = 0;
  auto end = std::chrono::steady_clock::now() + 20s;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    poll(nullptr, 0, 10);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  } else {
    outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  outcome.Output = pc_test::ReadHostFile(outPath);
  outcome.Errors = pc_test::ReadHostFile(errPath);
  return outcome;
}

constexpr const char* ConfPlace = "{conf}";  // stands for the file's path in the expected text

struct ProgramCase {
  const char* Name;
  std::optional<std::string> Conf;  // no value: a folder named clavimar.conf
  std::vector<std::string> Args;
  int Code;
  std::optional<std::string> Output;
  std::optional<std::string> Errors;
  bool InUserDataFolder = false;  // else in the --drive-c folder
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.Name; }

class HostConfProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(HostConfProgram, GivenClavimarConfInTheDataFolderWhenStartedThenItCountsBeforeTheCommandLine) {
  const ProgramCase& c = GetParam();
  pc_test::TempFolder home;
  fs::path folder = c.InUserDataFolder ? home.Path / "clavimar" : home.Path;
  fs::create_directories(folder);
  fs::path conf = folder / host::HostConfName;
  if (c.Conf) pc_test::WriteHostFile(conf, *c.Conf);
  else fs::create_directory(conf);
  pc_test::WriteHostFile(home.Path / "empty.script", "");
  std::vector<std::string> args;
  for (std::string arg : c.Args) {
    if (size_t at = arg.find("{home}"); at != std::string::npos) arg.replace(at, 6, home.Path.string());
    args.push_back(arg);
  }
  if (!c.InUserDataFolder) args.push_back("--drive-c=" + folder.string());

  Outcome run = RunClavimar(args, c.InUserDataFolder ? std::optional<fs::path>(home.Path) : std::nullopt);

  EXPECT_EQ(run.Code, c.Code) << run.Errors;
  if (c.Output) {
    EXPECT_EQ(run.Output, *c.Output);
  }
  if (c.Errors) {
    std::string errors = *c.Errors;
    if (size_t at = errors.find(ConfPlace); at != std::string::npos) errors.replace(at, 6, conf.string());
    EXPECT_EQ(run.Errors, errors);
  }
}

const std::string SynthOffNoInputs = "output: synth (the built-in synth is off: --synth=off)\n"
                             "Audio inputs: none (plug in a microphone, or answer from a recording: --audio-in=FILE.wav)\n";
const std::string NoWinmm = "MIDI system: none (this build of RtMidi has no winmm support)\n" + SynthOffNoInputs;
const std::string BadConf = "--midi=none\n\n--midi-ot=x\n";

INSTANTIATE_TEST_SUITE_P(
    Program, HostConfProgram,
    testing::Values(
        ProgramCase{"FileOptionTakesEffect", "# this PC\n--midi=winmm\n--synth=off\n", {"--list-midi"}, 0, NoWinmm, ""},
        ProgramCase{"InTheUsersDataFolder", "--midi=winmm\n--synth=off\n", {"--list-midi"}, 0, NoWinmm, "", true},
        ProgramCase{"CommandLineWins", "--midi=winmm\n--synth=off\n", {"--list-midi", "--midi=none"}, 0,
                    "MIDI system: none\n" + SynthOffNoInputs, ""},
        ProgramCase{"BadLineStops", BadConf, {"--list-midi"}, 2, "",
                    "clavimar: {conf} line 3: unknown option: --midi-ot=x (see --help)\n"},
        ProgramCase{"BadKeyStops", "FOCUS\nKEY=H\n", {"--host=terminal"}, 2, "",
                    "clavimar: {conf} line 2: no such key: KEY=H (keys: C G D A E B F# C# F Bb Eb Ab Db Gb Cb, or ANY)\n"},
        ProgramCase{"GraphicsWordStops", "vga2\n", {"--host=terminal"}, 2, "",
                    "clavimar: {conf} line 1: graphics words go on the command line only: vga2\n"},
        // These never practise, so the file's words are not theirs to refuse; its options still are.
        ProgramCase{"ListMidiPassesOverBadWords", "KEY=H\n--midi=winmm\nvga2\nFOCUS ACCIDENTALS\n--synth=off\nfoo\n",
                    {"--list-midi"}, 0, NoWinmm, ""},
        ProgramCase{"HistoryPassesOverBadWords", "KEY=H\nvga2\n", {"--history"}, 0, std::nullopt, ""},
        ProgramCase{"HistoryChartPassesOverBadWords", "KEY=H\n", {"--history-chart={home}/chart.png"}, 0,
                    std::nullopt, std::nullopt},
        ProgramCase{"HistoryStillStopsOnABadOption", "KEY=H\n--midi-ot=x\n", {"--history"}, 2, "",
                    "clavimar: {conf} line 2: unknown option: --midi-ot=x (see --help)\n"},
        ProgramCase{"ShortHelpDoesNotReadIt", BadConf, {"-h"}, 0, std::nullopt, ""},
        ProgramCase{"FolderInPlaceOfTheFile", std::nullopt, {"--list-midi"}, 2, "",
                    "clavimar: cannot read {conf}: it is a folder\n"},
        ProgramCase{"HelpDoesNotReadIt", BadConf, {"--help"}, 0, std::nullopt, ""},
        // An empty script runs out at the first menu: exit 3, not the file's 2.
        ProgramCase{"ScriptHostDoesNotReadIt", BadConf, {"--script={home}/empty.script"}, 3,
                    std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.Name); });

// A whole start in a terminal: with --midi=none the program says it finds no interface, Ctrl-C
// ends it there, and the start-up line names the words the program was started with.

constexpr char CtrlC = 0x03;
constexpr unsigned short StartRows = 30;  // more than 25: the start-up line waits for the end

struct StartCase {
  const char* Name;
  std::string Conf;
  std::vector<std::string> Args;
  std::string Words;  // as the start-up line names them
  std::string PassedOver = "";  // the lines for the words passed over, ahead of it
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

// Runs clavimar on a pseudo-terminal of 80 x StartRows until `until` shows, types Ctrl-C and waits
// for the end; gives its exit code and standard error.
Outcome RunInTerminal(const std::vector<std::string>& args, const std::string& until) {
  Outcome outcome;
  pc_test::TempFolder streams;
  fs::path errPath = streams.Path / "err";
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return outcome;
  std::string name = ptsname(master);
  winsize size{StartRows, 80, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int terminal = open(name.c_str(), O_RDWR);
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, 0), dup2(terminal, 1);
    dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    close(terminal), close(master);
    std::vector<char*> argv{const_cast<char*>(CLAVIMAR_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(CLAVIMAR_BINARY, argv.data());
    _exit(127);
  }
  std::string shown;
  bool typed = false;
  int status = 0;
  pid_t ended = 0;
  auto end = std::chrono::steady_clock::now() + 20s;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10) > 0) {
      char buffer[4096];
      ssize_t count = read(master, buffer, sizeof buffer);
      if (count > 0) shown.append(buffer, static_cast<size_t>(count));
    }
    if (!typed && shown.find(until) != std::string::npos) {
      typed = write(master, &CtrlC, 1) == 1;
    }
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  } else {
    outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(master);
  outcome.Output = shown;
  outcome.Errors = pc_test::ReadHostFile(errPath);
  return outcome;
}

class HostConfStart : public testing::TestWithParam<StartCase> {};

TEST_P(HostConfStart, GivenPracticeWordsInClavimarConfWhenStartedThenTheProgramHasThemBeforeTheCommandLines) {
  const StartCase& c = GetParam();
  pc_test::TempFolder folder;
  pc_test::WriteHostFile(folder.Path / host::HostConfName, c.Conf);
  std::vector<std::string> args{"--host=terminal", "--midi=none", "--synth=off", "--drive-c=" + folder.Path.string()};
  args.insert(args.end(), c.Args.begin(), c.Args.end());

  Outcome run = RunInTerminal(args, "Unable to determine IRQ level.");

  EXPECT_EQ(run.Code, 130) << run.Errors;
  EXPECT_EQ(run.Errors, c.PassedOver + "clavimar: program words " + c.Words + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfStart,
    testing::Values(StartCase{"WordsOfTheFileAlone", "# my practice\nkey=bb\nFocus\n", {}, "FOCUS, KEY=Bb"},
                    StartCase{"CommandLinesKeyWinsAndBothWordsHold", "KEY=Bb\n--no-mouse\nACCIDENTALS\n", {"key=G", "FOCUS"},
                              "FOCUS, KEY=G, ACCIDENTALS"},
                    StartCase{"FilesKeyBesideAGraphicsWord", "KEY=any\n", {"VGA2"}, "KEY=ANY, VGA2"},
                    StartCase{"WordsPassedOverOnLinesOfTheirOwn", "FOCUS\n", {"foo", "ACCIDENTAL", "vga2"}, "FOCUS, VGA2",
                              "clavimar: passed over: foo, ACCIDENTAL (not a program word; see --help)\n"
                              "clavimar: ACCIDENTAL: did you mean ACCIDENTALS?\n"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.Name); });

// --help names the data folder the same start would use.

struct HelpCase {
  const char* Name;
  std::vector<std::string> Args;  // {home} stands for a fresh folder, also $XDG_CONFIG_HOME
  std::string Folder;             // as the help names it, {home} likewise
};

void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.Name; }

class HelpDataFolder : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpDataFolder, GivenHelpThenItNamesTheDataFolderInUse) {
  pc_test::TempFolder home;
  auto placed = [&](std::string text) {
    if (size_t at = text.find("{home}"); at != std::string::npos) text.replace(at, 6, home.Path.string());
    return text;
  };
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().Args) args.push_back(placed(arg));

  Outcome run = RunClavimar(args, home.Path);

  EXPECT_EQ(run.Code, 0) << run.Errors;
  EXPECT_NE(run.Output.find("\nThe data folder (drive C:, clavimar.conf, the history): " + placed(GetParam().Folder) + "\n"),
            std::string::npos)
      << run.Output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelpDataFolder,
    testing::Values(HelpCase{"TheUsersOwn", {"--help"}, "{home}/clavimar"},
                    HelpCase{"ShortHelp", {"-h"}, "{home}/clavimar"},
                    HelpCase{"DriveC", {"--drive-c={home}/elsewhere", "--help"}, "{home}/elsewhere"}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.Name); });

}  // namespace
