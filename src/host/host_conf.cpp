#include "host/host_conf.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "host/options.h"

namespace host {

namespace {

// --drive-c says where the file is; kept in the file, the others would take the place of every
// ordinary start.
constexpr std::string_view CommandLineOnly[] = {"--drive-c", "--script", "--help", "--version", "--list-midi", "--history", "--history-chart"};

std::string_view Trimmed(std::string_view line) {
  constexpr std::string_view blanks = " \t\r";
  size_t start = line.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return line.substr(start, line.find_last_not_of(blanks) + 1 - start);
}

// ParseOptions's refusal of `args`, without the program's name; empty when it takes them.
std::string ParseRefusal(const std::vector<std::string>& args) {
  HostOptions scratch;
  std::string error;
  if (ParseOptions(args, scratch, error)) return {};
  constexpr std::string_view prefix = "clavimar: ";
  return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

// Whether `word` is a practice word the program takes.
bool IsPracticeWord(std::string_view word) { return !PracticeWordsInForce({std::string(word)}).empty(); }

std::string PracticeWordNames() {
  std::string names;
  for (const ProgramWord& known : ProgramWordList())
    if (!known.Graphics) names += (names.empty() ? "" : ", ") + std::string(known.Word);
  return names;
}

// Empty when the program word `word` may stand in the file: the practice words, which a student
// keeps from one practice to the next. A graphics word chooses one start's display, and stays on
// the command line.
std::string WordRefusal(const std::string& word) {
  constexpr std::string_view blanks = " \t";
  if (word.find_first_of(blanks) != std::string::npos) {
    std::string joined;
    std::vector<std::string> pieces;
    for (size_t at = word.find_first_not_of(blanks); at != std::string::npos;) {
      size_t end = std::min(word.size(), word.find_first_of(blanks, at));
      pieces.push_back(word.substr(at, end - at));
      joined += pieces.back();
      at = word.find_first_not_of(blanks, end);
    }
    if (IsPracticeWord(joined)) return "a practice word has no blanks: " + word + " (write " + joined + ")";
    if (std::all_of(pieces.begin(), pieces.end(), [](const std::string& piece) { return IsPracticeWord(piece); }))
      return "one practice word a line: " + word;
  }
  if (const ProgramWord* known = FindProgramWord(word)) {
    if (known->Graphics) return "graphics words go on the command line only: " + word;
    return ParseRefusal({word});
  }
  return "neither a host option nor a practice word (" + PracticeWordNames() + "): " + word;
}

// Empty when `option`, a host option or a program word, may stand in the file.
std::string Refusal(const std::string& option) {
  if (option.rfind("--", 0) != 0) return WordRefusal(option);
  std::string_view name = std::string_view(option).substr(0, option.find_first_of("= \t"));
  for (std::string_view only : CommandLineOnly)
    if (name == only) return "an option for the command line only: " + option;
  return ParseRefusal({option});
}

}  // namespace

HostConf ReadHostConf(std::string_view text, PracticeWords words) {
  HostConf conf;
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (words == PracticeWords::Unused && !line.starts_with("--")) continue;
    std::string option(line);
    std::string reason = Refusal(option);
    if (!reason.empty()) {
      conf.BadLine = number;
      conf.Reason = reason;
      return conf;
    }
    conf.Args.push_back(option);
  }
  return conf;
}

bool LoadHostConf(const std::filesystem::path& folder, std::vector<std::string>& args, std::string& error,
                  PracticeWords words) {
  std::filesystem::path path = folder / HostConfName;
  std::error_code status;
  std::filesystem::file_type type = std::filesystem::status(path, status).type();
  if (type == std::filesystem::file_type::not_found) return true;
  auto cannotRead = [&](const std::string& why) {
    error = "clavimar: cannot read " + path.string() + ": " + why;
    return false;
  };
  if (status) return cannotRead(status.message());
  if (type == std::filesystem::file_type::directory) return cannotRead("it is a folder");
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) return cannotRead(errno ? std::strerror(errno) : "cannot open it");
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return cannotRead("the reading failed");
  HostConf conf = ReadHostConf(text, words);
  if (conf.BadLine != 0) {
    error = "clavimar: " + path.string() + " line " + std::to_string(conf.BadLine) + ": " + conf.Reason;
    return false;
  }
  args.insert(args.end(), conf.Args.begin(), conf.Args.end());
  return true;
}

}  // namespace host
