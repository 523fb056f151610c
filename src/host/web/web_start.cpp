#include "host/web/web_start.h"

#include <string_view>

#include "host/options.h"
#include "practice/key_signature.h"

namespace host {

namespace {

constexpr std::string_view ErrorPrefix = "clavimar: ";

bool Refused(const std::vector<std::string>& words, std::string& error) {
  HostOptions options;
  return !ParseOptions(words, options, error);
}

// "C, G, D, ..., Cb".
std::string KeyList() {
  std::string list;
  for (char c : KeyNamesText()) list += c == ' ' ? std::string(", ") : std::string(1, c);
  return list;
}

// The part of the one line in brackets at its end: "(write --midi-out=fluid)".
std::string Bracketed(std::string_view error) {
  const size_t open = error.rfind(" (");
  return open == std::string_view::npos ? std::string() : std::string(error.substr(open));
}

std::string Said(const std::string& word, std::string_view error) {
  if (error.starts_with(ErrorPrefix)) error.remove_prefix(ErrorPrefix.size());
  const std::string_view why = error.substr(0, error.find(": "));
  if (why == "no such key") return word + " names no key: the keys are " + KeyList() + ", or ANY";
  if (why == "unknown option") return word + " is no word Clavimar knows";
  if (why == "option takes no value") return word + " takes no value after \"=\"";
  if (why == "option needs a value") return word + " needs a value after \"=\"";
  if (why == "the value goes after \"=\"") return word + " needs its value after \"=\"" + Bracketed(error);
  // The others say what the option takes: "the keyboard strip is on or off".
  return word + " cannot be taken: " + std::string(why);
}

}  // namespace

std::optional<StartRefusal> RefusalOf(const std::vector<std::string>& words) {
  std::string error;
  if (!Refused(words, error)) return std::nullopt;
  // The words are read in order: the first that the words up to it refuse is the one.
  size_t at = 0;
  for (std::string ignored; at + 1 < words.size(); ++at)
    if (Refused(std::vector<std::string>(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at) + 1), ignored)) break;
  return StartRefusal{.Word = words[at], .Said = Said(words[at], error)};
}

}  // namespace host
