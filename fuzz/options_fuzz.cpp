// Any command line, one word a line: a refused one is refused in one line of text, and a key
// of no name is the first bad word, named in the line that lists the keys; a taken one passes
// every word that is no host option on to the program in order, each KEY= word among them a
// key or ANY, and the program reads from them the key, the signs and FOCUS that the start-up
// line says are in force.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "pc/pc.h"
#include "practice/focus_choice.h"
#include "practice/key_signature.h"
#include "practice/program_state.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

constexpr std::string_view RefusalStart = "clavimar: ";
constexpr std::string_view NoSuchKey = "clavimar: no such key: ";

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    size_t end = text.find('\n');
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return words;
}

// The host's options begin with --, and -h is --help.
bool IsHostOption(const std::string& word) { return word.rfind("--", 0) == 0 || word == "-h"; }

void CheckRefusal(const std::vector<std::string>& args, const std::string& error) {
  Require(error.starts_with(RefusalStart) && error.find('\n') == std::string::npos);
  if (!error.starts_with(NoSuchKey)) return;
  // The first word that is a KEY= word naming no key, and nothing refused before it.
  size_t at = 0;
  while (at < args.size() && (IsHostOption(args[at]) || !KeyWordName(args[at]) || IsGoodKeyName(*KeyWordName(args[at]))))
    ++at;
  Require(at < args.size());
  Require(error == std::string(NoSuchKey) + args[at] + " (keys: " + KeyNamesText() + ", or ANY)");
  host::HostOptions before;
  std::string beforeError;
  Require(host::ParseOptions(std::vector<std::string>(args.begin(), args.begin() + static_cast<long>(at)), before,
                             beforeError));
}

// What the program reads from its words against what the hosts say it reads.
void CheckProgramReading(const std::vector<std::string>& words) {
  const std::vector<std::string> inForce = host::PracticeWordsInForce(words);
  auto said = [&](std::string_view word) {
    for (const std::string& w : inForce)
      if (w == word) return true;
    return false;
  };
  std::optional<std::string> keyWord;
  for (const std::string& w : inForce)
    if (w.starts_with(KeyWordPrefix)) keyWord = w.substr(KeyWordPrefix.size());
  Require(host::WordsInForce(words).find('\n') == std::string::npos);

  pc::Machine machine({.ProgramWords = words});
  pc::MachineScope scope(machine);
  ResetProgramState();
  CheckKeyWords();
  CheckFocusWord();
  Require(PracticeKey.Accidentals == said(AccidentalsWord));
  Require(Focus.On == said("FOCUS"));
  Require(PracticeKey.Given == keyWord.has_value());
  if (!keyWord) return Require(PracticeKey.Key == KeyOfC && !PracticeKey.Any);
  Require(PracticeKey.Any == (*keyWord == AnyKeyName));
  if (!PracticeKey.Any) Require(MajorKeys[PracticeKey.Key].Name == *keyWord);
  ChoosePracticeKey();
  Require(PracticeKey.Key < MajorKeys.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Words(std::string_view(reinterpret_cast<const char*>(data), size));
  host::HostOptions options;
  std::string error;
  if (!host::ParseOptions(args, options, error)) return CheckRefusal(args, error), 0;
  Require(error.empty());

  std::vector<std::string> words;
  for (const std::string& arg : args)
    if (!IsHostOption(arg)) words.push_back(arg);
  Require(options.ProgramWords == words);
  for (const std::string& word : words)
    if (std::optional<std::string> name = KeyWordName(word)) Require(IsGoodKeyName(*name));
  CheckProgramReading(words);
  return 0;
}
