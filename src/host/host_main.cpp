#include "host/host_main.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/script_host.h"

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
    std::cout << UsageText();
    return 0;
  }
  if (options.Version) {
    std::cout << "clavimar " << CLAVIMAR_VERSION << "\n";
    return 0;
  }
  if (options.Host != HostKind::Script) {
    std::cerr << "clavimar: this build runs only under a script (--script=FILE); "
                 "the window and terminal hosts are not built yet\n";
    return ExitBadOption;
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
