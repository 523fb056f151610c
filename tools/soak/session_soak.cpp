// Random whole sessions of the program under the script host, several at a time, each from
// (seed, run number) alone; every run must end with one of the contract's exit codes, in time,
// with no sanitizer report. A failed run's folder is kept, with how to run it again.
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "soak/run_verdict.h"
#include "soak/session_plan.h"

// Runs planned sessions as child processes, several at once, from a single thread. Soak fills free
// job slots through Start, collects ended children with waitpid and kills those over the time
// limit. Each live run is one Running record keyed by its child's pid; Finish judges an ended
// step, and either the same record goes back in for its next step or the run is closed and its
// folder removed or kept. Results gather in one Tally, which decides the exit code. With --show,
// main prints the plan and starts nothing.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int ExitUsage = 2;
// The wait for children does not block, so this pause bounds how late an ended child or a passed
// time limit is noticed.
constexpr auto PollPause = std::chrono::milliseconds(2);
constexpr mode_t OutputMode = 0644;

struct SoakOptions {
  fs::path Clavimar;
  fs::path Self = "session_soak";  // this program, for the line that runs a failed session again
  uint32_t Seed = 1;
  uint32_t Runs = 300;
  int Jobs = 8;
  fs::path Keep = "soak-failures";
  // When empty, Soak makes a temporary folder and removes it at the end; a folder given here
  // stays.
  fs::path Work;
  fs::path Suppressions;
  // When set, this run alone is played and Runs is ignored, so the number may lie beyond Runs.
  std::optional<uint32_t> Only;
  // Counts for each step on its own, since StartStep resets the clock.
  double TimeLimitSeconds = 30;
  bool Show = false;
  bool Verbose = false;
  bool KeepAll = false;  // every run's folder stays under --keep, to see how deep the sessions go
};

const char* Usage =
    "usage: session_soak --clavimar=PATH [--seed=N] [--runs=N] [--jobs=N] [--keep=DIR] [--work=DIR]\n"
    "                    [--suppressions=FILE] [--time-limit=SECONDS] [--only=K [--show]] [--verbose]\n"
    "                    [--keep-all]\n";

// Splits each word at its first '=': "--seed=7" gives the name "--seed" and the value "7". An
// unknown name or an unreadable number returns false, and main then prints the usage.
bool ParseArgs(int argc, char** argv, SoakOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t equals = arg.find('=');
    // Without an '=' the position is npos, so substr takes the whole word as the name.
    std::string name = arg.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    try {
      if (name == "--clavimar") options.Clavimar = value;
      else if (name == "--seed") options.Seed = static_cast<uint32_t>(std::stoul(value));
      else if (name == "--runs") options.Runs = static_cast<uint32_t>(std::stoul(value));
      else if (name == "--jobs") options.Jobs = std::max(1, std::stoi(value));
      else if (name == "--keep") options.Keep = value;
      else if (name == "--work") options.Work = value;
      else if (name == "--suppressions") options.Suppressions = value;
      else if (name == "--only") options.Only = static_cast<uint32_t>(std::stoul(value));
      else if (name == "--time-limit") options.TimeLimitSeconds = std::stod(value);
      else if (name == "--show") options.Show = true;
      else if (name == "--verbose") options.Verbose = true;
      else if (name == "--keep-all") options.KeepAll = true;
      else return false;
    } catch (const std::exception&) {
      // The number parsers throw on text that is no number, an empty value included, and on one
      // out of range.
      return false;
    }
  }
  // Showing a plan needs a run number but no program; playing sessions needs the program's path.
  return options.Show ? options.Only.has_value() : !options.Clavimar.empty();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, so RecordsAdded finds no records in a missing one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

// The records the program added after a file's first `before` bytes: its lines there that are
// neither blank nor the header.
int RecordsAdded(const fs::path& path, size_t before) {
  std::string text = ReadFile(path);
  std::istringstream added(text.size() > before ? text.substr(before) : std::string());
  int records = 0;
  for (std::string line; std::getline(added, line);)
    records += line.size() > 1 && line.rfind("started,", 0) != 0;
  return records;
}

// A missing file counts as 0 bytes, so whatever the program later writes there is new in full.
size_t FileSize(const fs::path& path) {
  std::error_code error;
  size_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

void WriteDrive(const soak::RunPlan& plan, const fs::path& folder) {
  fs::create_directories(folder);
  for (const soak::DriveFile& file : plan.Drive) WriteFile(folder / file.Name, file.Bytes);
}

// Single quotes keep the shell from reading anything inside. A quote in the word closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string QuotedForShell(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The sanitizers' settings: a code of their own, leaks checked, the first error fatal.
std::vector<std::string> ChildEnvironment(const SoakOptions& options, const fs::path& folder) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text = *entry;
    bool ours = false;
    // Inherited values of these four are dropped, so the ones added below are the only ones the
    // child sees. The '=' in each name keeps longer names with the same beginning from matching.
    for (std::string_view name : {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS=", "TMPDIR="})
      ours = ours || text.substr(0, name.size()) == name;
    if (!ours) env.emplace_back(text);
  }
  // The same code goes to all three sanitizers, so one value marks a report from any of them.
  std::string code = std::to_string(soak::SanitizerExitCode);
  env.push_back("ASAN_OPTIONS=exitcode=" + code + ":detect_leaks=1:abort_on_error=0");
  std::string leaks = "LSAN_OPTIONS=exitcode=" + code;
  if (!options.Suppressions.empty()) leaks += ":suppressions=" + options.Suppressions.string();
  env.push_back(leaks);
  env.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=" + code);
  // A run without --drive-c makes its temporary drive C: inside its own folder.
  env.push_back("TMPDIR=" + folder.string());
  return env;
}

// One run with its live child. Pid, Started and TimedOut are renewed for every step; the plan, the
// folder and the two sizes last for the whole run.
struct Running {
  uint32_t Run = 0;
  size_t Step = 0;
  pid_t Pid = -1;
  SteadyClock::time_point Started;
  bool TimedOut = false;
  soak::RunPlan Plan;
  fs::path Folder;
  // Taken once, before the first step, so records the plan itself put on the drive are not counted
  // as the program's.
  size_t QuestionsSizeBefore = 0, HistorySizeBefore = 0;
};

// Ends and Slowest go by step, while Failures, Reports and QuestionsSaved are added when a run
// closes.
struct Tally {
  std::map<std::string, int> Ends;  // by exit code or signal, of every start of the program
  int Failures = 0;
  int Reports = 0;          // practices that reached the report and were saved
  int QuestionsSaved = 0;   // questions answered right in them
  double Slowest = 0;
  uint32_t SlowestRun = 0;
};

// The pointers reach into the given strings, which must stay alive and unchanged while the result
// is used. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A step's own names for what it writes: the first one plain, the later ones numbered.
std::string StepFile(size_t step, const std::string& name) {
  // Step 0 writes "stdout.txt" and step 1 "2-stdout.txt", so a later step does not overwrite an
  // earlier one's output.
  return step == 0 ? name : std::to_string(step + 1) + "-" + name;
}

// Starts the run's next step in its folder.
void StartStep(const SoakOptions& options, Running& running) {
  const soak::RunStep& step = running.Plan.Steps[running.Step];
  if (!step.ScriptName.empty()) WriteFile(running.Folder / step.ScriptName, step.Script);
  // The program's path must be absolute, as main makes it, because the child changes its folder
  // before the program is started.
  std::vector<std::string> argv{options.Clavimar.string()};
  argv.insert(argv.end(), step.Args.begin(), step.Args.end());
  std::string command;
  for (const std::string& word : argv) command += QuotedForShell(word) + " ";
  WriteFile(running.Folder / StepFile(running.Step, "command.txt"), command + "\n");
  std::vector<std::string> env = ChildEnvironment(options, running.Folder);
  std::vector<char*> argPointers = Pointers(argv), envPointers = Pointers(env);
  std::string folder = running.Folder.string();
  std::string out = (running.Folder / StepFile(running.Step, "stdout.txt")).string();
  std::string err = (running.Folder / StepFile(running.Step, "stderr.txt")).string();

  // posix_spawn rather than fork: a sanitized soak's fork copies the sanitizer's large maps.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A read from standard input meets end of file at once instead of waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, OutputMode);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, OutputMode);
  // Changes the folder in the child alone; the parent's working folder is shared by every job and
  // must stay put.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  running.Started = SteadyClock::now();
  // The record may come from an earlier step, so the flag is cleared along with the clock.
  running.TimedOut = false;
  pid_t pid = -1;
  int error = posix_spawn(&pid, argPointers[0], &actions, nullptr, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, hence strerror on the result rather than on errno.
  if (error != 0) {
    std::fprintf(stderr, "session_soak: cannot start %s: %s\n", argPointers[0], std::strerror(error));
    std::exit(1);
  }
  running.Pid = pid;
}

// Starts one run in its own fresh folder.
Running Start(const SoakOptions& options, const fs::path& work, uint32_t run) {
  Running running;
  running.Run = run;
  running.Plan = soak::MakeRunPlan(options.Seed, run);
  running.Folder = work / ("run-" + std::to_string(run));
  // Clears what an earlier soak may have left in a reused --work folder.
  fs::remove_all(running.Folder);
  fs::create_directories(running.Folder);
  if (running.Plan.DriveGiven) WriteDrive(running.Plan, running.Folder / soak::DriveFolderName);
  fs::path drive = running.Folder / soak::DriveFolderName;
  // Measured after the drive is written and before the program starts. Without a given drive both
  // sizes are 0.
  running.QuestionsSizeBefore = FileSize(drive / "Questions.csv");
  running.HistorySizeBefore = FileSize(drive / "History.csv");
  StartStep(options, running);
  return running;
}

// The seed and run number are enough to rebuild the plan; the time limit is added only when it
// differs from the default.
std::string RerunLine(const SoakOptions& options, uint32_t run) {
  std::string line = QuotedForShell(options.Self.string()) + " --clavimar=" + QuotedForShell(options.Clavimar.string()) +
                     " --seed=" + std::to_string(options.Seed) + " --only=" + std::to_string(run);
  if (!options.Suppressions.empty()) line += " --suppressions=" + QuotedForShell(options.Suppressions.string());
  if (options.TimeLimitSeconds != SoakOptions().TimeLimitSeconds)
    line += " --time-limit=" + std::to_string(options.TimeLimitSeconds);
  return line;
}

// Judges the step that ended; true when the run goes on with its next step.
bool Finish(const SoakOptions& options, Running& running, int status, Tally& tally) {
  double seconds = std::chrono::duration<double>(SteadyClock::now() - running.Started).count();
  if (seconds > tally.Slowest) tally.Slowest = seconds, tally.SlowestRun = running.Run;
  std::string errors = ReadFile(running.Folder / StepFile(running.Step, "stderr.txt"));
  // The exit status means something only for a child that exited, the signal number only for one
  // that was killed, so Code holds whichever applies.
  soak::RunEnd end{.Exited = WIFEXITED(status) != 0,
                   .Code = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status),
                   .TimedOut = running.TimedOut,
                   .Expected = running.Plan.Steps[running.Step].Expected,
                   .Errors = errors,
                   .Refusal = running.Plan.Steps[running.Step].Refusal};
  // An empty answer means the step passed.
  std::string why = soak::JudgeRun(end);
  // The time limit comes first, or a child killed for it would be listed as "signal 9".
  std::string endName = running.TimedOut ? "timeout" : end.Exited ? std::to_string(end.Code) : "signal " + std::to_string(end.Code);
  ++tally.Ends[endName];
  if (options.Verbose)
    std::cout << "run " << running.Run << " step " << running.Step + 1 << ": " << endName << ", " << seconds << " s"
              << (why.empty() ? "" : ", " + why) << "\n";
  // A failed step ends the run, so its later steps never start. On true, the caller must call
  // StartStep for the new step number.
  if (why.empty() && running.Step + 1 < running.Plan.Steps.size()) {
    ++running.Step;
    return true;
  }

  fs::path drive = running.Folder / soak::DriveFolderName;
  // Counted once, when the run closes, because the sizes before it cover all steps: counting after
  // each step would add the first step's records again.
  tally.Reports += RecordsAdded(drive / "History.csv", running.HistorySizeBefore);
  tally.QuestionsSaved += RecordsAdded(drive / "Questions.csv", running.QuestionsSizeBefore);
  // A passed run leaves nothing behind unless --keep-all is set; with it, passed runs take the
  // path below too.
  if (why.empty() && !options.KeepAll) {
    fs::remove_all(running.Folder);
    return false;
  }
  if (!why.empty()) ++tally.Failures;
  fs::path kept = options.Keep / ("run-" + std::to_string(running.Run));
  // A folder kept by an earlier soak must go first, since the copy fails on files that already
  // exist.
  fs::remove_all(kept);
  fs::create_directories(options.Keep);
  // A copy also works when the two folders are on different file systems, where a rename would
  // fail.
  fs::copy(running.Folder, kept, fs::copy_options::recursive);
  // The drive in the kept folder is as the program left it, so the starting files are written
  // again from the plan beside it.
  if (running.Plan.DriveGiven) WriteDrive(running.Plan, kept / "drive_c_before");
  std::string rerun = RerunLine(options, running.Run);
  std::string where = " (step " + std::to_string(running.Step + 1) + " of " + std::to_string(running.Plan.Steps.size()) + ")";
  WriteFile(kept / "why.txt", (why.empty() ? "passed" : why + where) + "\nrerun: " + rerun +
                                  "\nor by hand in a copy of this folder with drive_c_before as " + soak::DriveFolderName +
                                  ": see command.txt\n");
  fs::remove_all(running.Folder);
  if (!why.empty())
    std::cout << "session_soak: run " << running.Run << " failed (" << why << where << "); kept in " << kept.string()
              << "; rerun: " << rerun << std::endl;
  return false;
}

int Soak(const SoakOptions& options) {
  bool ownWork = options.Work.empty();
  fs::path work = options.Work;
  if (ownWork) {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds the
    // new folder's name afterwards.
    std::string pattern = (fs::temp_directory_path() / "session-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("session_soak: mkdtemp");
      return 1;
    }
    work = pattern;
  }
  fs::create_directories(work);
  // The folder becomes part of TMPDIR and of the output paths, which must not depend on the
  // child's working folder.
  work = fs::absolute(work);

  std::vector<uint32_t> runs;
  if (options.Only) runs.push_back(*options.Only);
  else
    for (uint32_t run = 0; run < options.Runs; ++run) runs.push_back(run);

  auto started = SteadyClock::now();
  auto limit = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(options.TimeLimitSeconds));
  Tally tally;
  // A pid is not given out again until waitpid has collected its child, so it is a unique key
  // here.
  std::map<pid_t, Running> running;
  size_t next = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && static_cast<int>(running.size()) < options.Jobs) {
      Running one = Start(options, work, runs[next++]);
      running.emplace(one.Pid, std::move(one));
    }
    int status = 0;
    // Gives 0 at once when children are running but none has ended; the loop then goes on to the
    // time limits.
    pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      auto found = running.find(pid);
      if (found == running.end()) continue;
      // Moved out before the erase, which destroys the entry; a next step comes back under its new
      // pid and keeps the run's job slot.
      Running one = std::move(found->second);
      running.erase(found);
      if (Finish(options, one, status, tally)) {
        StartStep(options, one);
        running.emplace(one.Pid, std::move(one));
      }
      // Goes straight on to the next ended child or free slot; the loop sleeps only when nothing
      // was waiting.
      continue;
    }
    auto now = SteadyClock::now();
    // The killed child stays in the map until waitpid reports its end, so Finish handles it like
    // any other. The flag keeps it from being killed twice.
    for (auto& [childPid, one] : running)
      if (!one.TimedOut && now - one.Started > limit) {
        one.TimedOut = true;
        kill(childPid, SIGKILL);
      }
    std::this_thread::sleep_for(PollPause);
  }
  // Folders worth keeping have been copied out by now.
  if (ownWork) fs::remove_all(work);

  double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
  std::printf("session_soak: seed %u, %zu runs in %.1f s (slowest: run %u, %.2f s); ends:", options.Seed, runs.size(),
              seconds, tally.SlowestRun, tally.Slowest);
  for (const auto& [end, count] : tally.Ends) std::printf(" %s: %d,", end.c_str(), count);
  std::printf(" reports saved: %d, with %d questions answered; failures: %d\n", tally.Reports, tally.QuestionsSaved,
              tally.Failures);
  return tally.Failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions options;
  if (!ParseArgs(argc, argv, options)) {
    std::cerr << Usage;
    return ExitUsage;
  }
  // Comes before the path checks, since showing a plan needs no program.
  if (options.Show) {
    soak::RunPlan plan = soak::MakeRunPlan(options.Seed, *options.Only);
    for (const soak::RunStep& step : plan.Steps) {
      std::cout << "# args:";
      for (const std::string& arg : step.Args) std::cout << " " << arg;
      // A script without a final newline gets one, so the next step's heading starts on its own
      // line.
      std::cout << "\n" << step.Script << (step.Script.empty() || step.Script.back() == '\n' ? "" : "\n");
    }
    for (const soak::DriveFile& file : plan.Drive) std::cout << "# drive C: " << file.Name << ", " << file.Bytes.size() << " bytes\n";
    return 0;
  }
  options.Clavimar = fs::absolute(options.Clavimar);
  std::error_code error;
  // If the link cannot be read, the default name stays in the rerun line.
  if (fs::path self = fs::read_symlink("/proc/self/exe", error); !error) options.Self = self;
  if (!fs::exists(options.Clavimar)) {
    std::cerr << "session_soak: no program at " << options.Clavimar.string() << "\n";
    return ExitUsage;
  }
  // Made absolute because the child reads it from the run's folder. An empty path stays empty,
  // which leaves the setting out of LSAN_OPTIONS.
  if (!options.Suppressions.empty()) options.Suppressions = fs::absolute(options.Suppressions);
  options.Keep = fs::absolute(options.Keep);
  return Soak(options);
}
