// Where Clavimar runs when no display can be reached: the program itself, started with the
// environment a user would have (no DISPLAY at all, or one left over from an ssh session).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

using namespace std::chrono_literals;
using pc_test::PrintTo;

struct Outcome {
  int Code = -1;  // -1: still running when the patience ran out, and killed
  std::string Errors;
};

// Runs the program with standard input and output away from any terminal, each variable of
// `environment` set (or, with no value, unset), and gives its exit code and standard error.
Outcome RunClavimar(const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
                    std::chrono::milliseconds patience = 10s) {
  int errors[2];
  if (pipe(errors) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    // SDL's D-Bus library keeps an allocation to the end, which a sanitizer build's leak check
    // would count as the program's.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + (sanitizer ? ":" : "") + "detect_leaks=0").c_str(), 1);
    for (const auto& [name, value] : environment) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(errors[1], 2);
    close(errors[0]);
    std::vector<char*> argv{const_cast<char*>(CLAVIMAR_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(CLAVIMAR_BINARY, argv.data());
    _exit(127);
  }
  close(errors[1]);
  Outcome outcome;
  auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    pollfd readable{errors[0], POLLIN, 0};
    int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (wait <= 0 || poll(&readable, 1, wait) <= 0) break;
    char buffer[512];
    ssize_t count = read(errors[0], buffer, sizeof buffer);
    if (count <= 0) break;
    outcome.Errors.append(buffer, static_cast<size_t>(count));
  }
  close(errors[0]);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    poll(nullptr, 0, 10);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return outcome;
  }
  outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

// A display number no server answers on.
constexpr const char* StaleDisplay = ":987";

struct ChoiceCase {
  const char* Name;
  std::vector<std::string> HostOption;
  std::optional<std::string> Display;
  std::string Message;  // the one line on standard error
};

class HostChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(HostChoice, GivenNoReachableDisplayWhenStartedThenOneLineAndExitTwoInsteadOfAnUnseenWindow) {
  pc_test::TempFolder drive;
  std::vector<std::string> args = GetParam().HostOption;
  args.insert(args.end(), {"--midi=none", "--synth=off", "--drive-c=" + drive.Path.string()});

  Outcome run = RunClavimar(args, {{"DISPLAY", GetParam().Display},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"SDL_VIDEODRIVER", std::nullopt}});

  EXPECT_EQ(run.Code, 2) << run.Errors;
  EXPECT_EQ(run.Errors, GetParam().Message + "\n");
}

const std::string TerminalRefusal = "clavimar: the terminal host needs a terminal on standard input and output";

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostChoice,
    testing::Values(
        ChoiceCase{"WindowWithoutDisplay", {"--host=window"}, std::nullopt,
                   "clavimar: cannot open a window: no display to open a window on (DISPLAY is not set); "
                   "--host=terminal runs Clavimar in the terminal"},
        ChoiceCase{"WindowWithStaleDisplay", {"--host=window"}, StaleDisplay,
                   "clavimar: cannot open a window: cannot reach the display :987 (x11 not available); "
                   "--host=terminal runs Clavimar in the terminal"},
        // The automatic choice goes to the terminal, which here is not one either.
        ChoiceCase{"AutomaticWithoutDisplay", {}, std::nullopt, TerminalRefusal},
        ChoiceCase{"AutomaticWithStaleDisplay", {}, StaleDisplay, TerminalRefusal}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(HostChoice, GivenOffScreenDriverAskedForByNameWhenStartedThenTheWindowHostRuns) {
  pc_test::TempFolder drive;

  Outcome run = RunClavimar({"--host=window", "--midi=none", "--synth=off", "--drive-c=" + drive.Path.string()},
                            {{"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "dummy"}}, 1500ms);

  EXPECT_EQ(run.Code, -1) << "it should still be running: " << run.Errors;
  EXPECT_EQ(run.Errors, "");
}

}  // namespace
