// Any clavimar.conf: the options taken are whole host options and practice words, trimmed, one a
// line, that the command-line reader takes together, none of which only the command line may
// give, and whose program words are practice words the program takes; a bad
// line is a line of the file, refused in one line of text, and the options before it are those
// the file up to it gives; the options taken, written one a line, read back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_conf.h"
#include "host/options.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

bool Trimmed(const std::string& option) {
  constexpr std::string_view Blanks = " \t\r";
  return !option.empty() && Blanks.find(option.front()) == std::string_view::npos &&
         Blanks.find(option.back()) == std::string_view::npos;
}

// Where line `number` (from 1) starts.
size_t LineStart(std::string_view text, int number) {
  size_t at = 0;
  for (int line = 1; line < number; ++line) at = text.find('\n', at) + 1;
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::HostConf conf = host::ReadHostConf(text);

  std::string written;
  std::vector<std::string> words;
  for (const std::string& option : conf.Args) {
    Require(Trimmed(option) && option.find('\n') == std::string::npos);
    if (option.rfind("--", 0) != 0) words.push_back(option);
    written += option + "\n";
  }
  host::HostOptions options;
  std::string error;
  Require(host::ParseOptions(conf.Args, options, error));
  Require(options.ProgramWords == words && options.ScriptFile.empty() && options.DriveC.empty() &&
          options.HistoryChart.empty() && !options.Help && !options.Version && !options.ListMidi && !options.History);
  // Every word taken is a practice word: the program takes it (it is named in force) and it is
  // no graphics word.
  for (const std::string& word : words) {
    std::string said = host::WordsInForce({word});
    Require(said.starts_with("program words ") && said.find("passed over") == std::string::npos);
    Require(host::PracticeWordsInForce({word}).size() == 1);
  }

  host::HostConf again = host::ReadHostConf(written);
  Require(again.BadLine == 0 && again.Args == conf.Args);

  if (conf.BadLine == 0) return Require(conf.Reason.empty()), 0;
  Require(!conf.Reason.empty() && conf.Reason.find('\n') == std::string::npos);
  int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  Require(conf.BadLine <= lines);
  host::HostConf before = host::ReadHostConf(text.substr(0, LineStart(text, conf.BadLine)));
  Require(before.BadLine == 0 && before.Args == conf.Args);
  return 0;
}
