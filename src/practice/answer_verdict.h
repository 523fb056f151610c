#pragma once
// The verdict on each answer, told to whoever listens: a host shows it beside the answer events
// that the student hears. The program's screens and bytes do not depend on it.
#include <cstdint>
#include <functional>
#include <optional>

struct AnswerVerdict {
  uint8_t Asked = 0;               // the note the question asks
  std::optional<uint8_t> Played;   // the note that answered; none when a key ended the wait
  bool Right = false;
  uint16_t Tries = 0;              // at this question, this answer among them
  bool operator==(const AnswerVerdict&) const = default;
};

// Set by a host; empty when none listens.
inline std::function<void(const AnswerVerdict&)> AnswerVerdictListener;

// The question cycle tells each answer it judged; a quit key is no answer.
void TellAnswerVerdict(const AnswerVerdict& verdict);
