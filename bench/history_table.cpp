// How soon `clavimar --history` answers on a long history: 1,000 practices and 50,000 questions
// on drive C:, the real program run each time, from its start to its end.
//
//   build/bench/bench_history_table [--clavimar=PATH]
//
// Goal: under 200 ms.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/keyboard/piano_keys.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string clavimar = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "clavimar").string();
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--clavimar=", 0) == 0) clavimar = argv[i] + 11;
  fs::path drive = fs::temp_directory_path() / ("clavimar-history-" + std::to_string(getpid()));
  fs::create_directories(drive);
  {
    std::ofstream history(drive / "History.csv", std::ios::binary), questions(drive / "Questions.csv", std::ios::binary);
    history << "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n";
    questions << "started,question,note,note_name,staff,tries,seconds\r\n";
    char started[32];
    for (int session = 0; session < 1000; ++session) {
      std::snprintf(started, sizeof started, "2026-%02d-%02d %02d:00:00", 1 + session / 90 % 12, 1 + session % 28,
                    8 + session % 12);
      history << started << "," << session % 15 << ",\"Notes on the staff and above and below the staff\",50,"
              << 30 + session % 20 << "," << session % 17 << ",300,6.00\r\n";
      for (int question = 1; question <= 50; ++question) {
        int note = 36 + (session * 7 + question * 5) % 48;
        questions << started << "," << question << "," << note << "," << host::NoteName(note) << ","
                  << (note < 60 ? "bass" : "treble") << "," << 1 + (note * question) % 3 << ",4.5\r\n";
      }
    }
  }
  std::array<double, 7> runs{};
  for (double& run : runs) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      if (!freopen("/dev/null", "w", stdout)) _exit(127);
      execl(clavimar.c_str(), clavimar.c_str(), "--history", ("--drive-c=" + drive.string()).c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("clavimar --history failed (%s)\n", clavimar.c_str());
      fs::remove_all(drive);
      return 1;
    }
  }
  fs::remove_all(drive);
  std::sort(runs.begin(), runs.end());
  std::printf("clavimar --history on 1,000 practices and 50,000 questions: best %.1f ms, median %.1f ms "
              "(goal: under 200 ms) %s\n",
              runs.front(), runs[runs.size() / 2], runs[runs.size() / 2] < 200 ? "ok" : "MISSED");
}
