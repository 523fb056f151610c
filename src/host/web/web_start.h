#pragma once
// A start the page's words refuse: the word that stopped it and what was wrong with it, said for
// a student rather than as the desktop's one line for a shell, so that the page can offer a start
// without that word.
#include <optional>
#include <string>
#include <vector>

namespace host {

struct StartRefusal {
  std::string Word;  // the first word that stops the start, as given
  std::string Said;  // "KEY=H names no key: the keys are C, G, ..., or ANY"
  bool operator==(const StartRefusal&) const = default;
};

// None when the host's options take every word.
std::optional<StartRefusal> RefusalOf(const std::vector<std::string>& words);

}  // namespace host
