#include "host/host_conf.h"

#include <fcntl.h>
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
        GoodCase{"ValueKeepsInnerSpaces", "--midi-out=USB MIDI Interface  \n", {"--midi-out=USB MIDI Interface"}}),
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

INSTANTIATE_TEST_SUITE_P(
    Table, HostConfBad,
    testing::Values(
        BadCase{"UnknownOptionAfterCommentAndBlank", "# mine\n\n--midi-ot=x\n", 3, "unknown option: --midi-ot=x (see --help)"},
        BadCase{"BadValueOnCrLfLine", "--midi=none\r\n--mpu-irq=4\r\n", 2,
                "the interrupt line must be 2, 3, 5 or 7: --mpu-irq=4 (see --help)"},
        BadCase{"FlagWithValue", "--no-mouse=yes\n", 1, "option takes no value: --no-mouse=yes (see --help)"},
        BadCase{"EmptyValue", "--midi-in=\n", 1, "option needs a value: --midi-in= (see --help)"},
        BadCase{"FirstOfTwoBadLines", "--midi=none\n--bad\n--worse\n", 2, "unknown option: --bad (see --help)"},
        BadCase{"ProgramWord", "--midi=none\n  VGA2\n", 2, "not a host option (program words go on the command line): VGA2"},
        BadCase{"SingleDash", "-midi=none\n", 1, "not a host option (program words go on the command line): -midi=none"},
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

const std::string SynthOff = "output: synth (the built-in synth is off: --synth=off)\n";
const std::string NoWinmm = "MIDI system: none (this build of RtMidi has no winmm support)\n" + SynthOff;
const std::string BadConf = "--midi=none\n\n--midi-ot=x\n";

INSTANTIATE_TEST_SUITE_P(
    Program, HostConfProgram,
    testing::Values(
        ProgramCase{"FileOptionTakesEffect", "# this PC\n--midi=winmm\n--synth=off\n", {"--list-midi"}, 0, NoWinmm, ""},
        ProgramCase{"InTheUsersDataFolder", "--midi=winmm\n--synth=off\n", {"--list-midi"}, 0, NoWinmm, "", true},
        ProgramCase{"CommandLineWins", "--midi=winmm\n--synth=off\n", {"--list-midi", "--midi=none"}, 0,
                    "MIDI system: none\n" + SynthOff, ""},
        ProgramCase{"BadLineStops", BadConf, {"--list-midi"}, 2, "",
                    "clavimar: {conf} line 3: unknown option: --midi-ot=x (see --help)\n"},
        ProgramCase{"FolderInPlaceOfTheFile", std::nullopt, {"--list-midi"}, 2, "",
                    "clavimar: cannot read {conf}: it is a folder\n"},
        ProgramCase{"HelpDoesNotReadIt", BadConf, {"--help"}, 0, std::nullopt, ""},
        // An empty script runs out at the first menu: exit 3, not the file's 2.
        ProgramCase{"ScriptHostDoesNotReadIt", BadConf, {"--script={home}/empty.script"}, 3,
                    std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.Name); });

}  // namespace
