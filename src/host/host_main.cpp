#include "host/host_main.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/data_folder.h"
#include "host/host_conf.h"
#include "host/history/history_chart.h"
#include "host/history/history_table.h"
#include "host/midi/host_midi.h"
#include "host/midi/midi_ports.h"
#include "host/options.h"
#include "host/script/script_host.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "practice/practice_history.h"

namespace host {

namespace {
constexpr int ExitBadOption = 2;
}

int Main(int argc, char** argv, void (*body)()) {
  std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::cerr << error << "\n";
    return ExitBadOption;
  }
  if (options.Help) {
    std::cout << UsageText(options.DriveC.empty() ? UserDataFolder() : std::filesystem::path(options.DriveC));
    return 0;
  }
  if (options.Version) {
    std::cout << "clavimar " << CLAVIMAR_VERSION << "\n";
    return 0;
  }
  if (options.Host != HostKind::Script) {
    // The data folder's clavimar.conf comes first, so that the command line has the last word.
    std::vector<std::string> withConf;
    std::filesystem::path folder = options.DriveC.empty() ? UserDataFolder() : std::filesystem::path(options.DriveC);
    // These starts end before the practice, so its words are not theirs to refuse.
    const bool practice = !options.ListMidi && !options.History && options.HistoryChart.empty();
    if (!folder.empty() &&
        !LoadHostConf(folder, withConf, error, practice ? PracticeWords::Used : PracticeWords::Unused)) {
      std::cerr << error << "\n";
      return ExitBadOption;
    }
    if (!withConf.empty()) {
      withConf.insert(withConf.end(), args.begin(), args.end());
      options = HostOptions();
      if (!ParseOptions(withConf, options, error)) {
        std::cerr << error << "\n";
        return ExitBadOption;
      }
    }
  }
  if (options.ListMidi) {
    std::cout << ListMidi(options);
    return 0;
  }
  if (options.History || !options.HistoryChart.empty()) {
    // A chart it cannot draw is refused before the table is shown.
    if (!options.HistoryChart.empty() && !CheckChartFileName(options.HistoryChart, error)) {
      std::cerr << "clavimar: " << error << "\n";
      return ExitBadOption;
    }
    std::filesystem::path folder = options.DriveC.empty() ? UserDataFolder() : std::filesystem::path(options.DriveC);
    auto read = [&](std::string_view name) {
      std::ifstream file(folder / std::filesystem::path(name), std::ios::binary);
      std::stringstream text;
      if (file) text << file.rdbuf();
      return text.str();
    };
    std::string history = read(HistoryFileName), questions = read(QuestionsFileName);
    if (options.History) std::cout << HistoryTable(history, questions);
    if (!options.HistoryChart.empty()) {
      if (!DrawHistoryChart(history, questions, options.HistoryChart, error)) {
        std::cerr << "clavimar: " << error << "\n";
        return ExitBadOption;
      }
      std::cout << ChartWrittenLine(options.HistoryChart);
    }
    return 0;
  }
  if (options.Host != HostKind::Script)
    for (const std::string& line : PassedOverLines(options.ProgramWords)) std::cerr << "clavimar: " << line << "\n";
  if (options.Host == HostKind::Window) return RunWindowHost(options, body);
  if (options.Host == HostKind::Terminal) return RunTerminalHost(options, body);
  if (options.Host == HostKind::Auto) {
    // A window where a display can be reached, else the terminal.
    int code = RunWindowHost(options, body, true);
    return code == NoDisplay ? RunTerminalHost(options, body) : code;
  }
  std::ifstream file(options.ScriptFile, std::ios::binary);
  if (!file) {
    std::cerr << "clavimar: cannot read the script " << options.ScriptFile << "\n";
    return ExitBadScript;
  }
  std::stringstream text;
  text << file.rdbuf();
  ScriptRun run = RunScript(text.str(), body, options);
  std::cerr << run.Errors;
  return run.ExitCode;
}

}  // namespace host
