#pragma once
// The practice's verdict on the strip: the key played lights green or red for a moment, and the
// key asked lights yellow after enough wrong tries, until an answer is right or its question goes.
// A screen here counts the graphics screen's clears: the program clears it for each question and
// for the report.
#include <chrono>
#include <cstdint>
#include <optional>

#include "host/keyboard/strip_drawing.h"

struct AnswerVerdict;

namespace host {

class StripVerdict {
 public:
  using Steady = std::chrono::steady_clock;
  // Long enough to see after the key is let go, short enough to be gone before the next answer.
  static constexpr std::chrono::milliseconds Lit{1000};

  // The key asked shows after `hintAfter` wrong tries at a question; never at 0.
  explicit StripVerdict(int hintAfter) : HintAfter(hintAfter) {}

  // A verdict heard on the question's screen `screen`.
  void Hear(const AnswerVerdict& verdict, Steady::time_point now, uint64_t screen);
  // The verdict and the hint on the strip now, on the practice's screen alone. The hint goes with
  // its question's screen; a right verdict lasts its moment into the next question, which it
  // brought, and a wrong one none past its own question.
  void Mark(StripMarks& marks, bool practiceOnShow, uint64_t screen, Steady::time_point now) const;
  // The strip was drawn with these marks; a hint drawn off the practice's screen is over.
  void Drawn(const StripMarks& marks, bool practiceOnShow, uint64_t screen);
  // A verdict came, the one drawn has ended or a mark drawn lost its screen since the strip was
  // drawn.
  bool Due(Steady::time_point now, uint64_t screen) const;
  // When the verdict drawn ends; none while none is drawn.
  std::optional<Steady::time_point> ChangeAt() const;

 private:
  int HintAfter = 0;
  std::optional<int> Played, Hint;
  bool Right = false, Heard = false, VerdictDrawn = false, HintDrawn = false;
  uint64_t HeardOn = 0, DrawnOn = 0;
  Steady::time_point Until{};
};

}  // namespace host
