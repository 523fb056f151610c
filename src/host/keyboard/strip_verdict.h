#pragma once
// The practice's verdict on the strip: the key played lights green or red for a moment, and the
// key asked lights yellow after enough wrong tries, until an answer is right or the practice's
// screen goes.
#include <chrono>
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

  void Hear(const AnswerVerdict& verdict, Steady::time_point now);
  // The verdict and the hint on the strip now; both belong to the practice's screen alone.
  void Mark(StripMarks& marks, bool practiceOnShow, Steady::time_point now) const;
  // The strip was drawn with these marks; a hint drawn off the practice's screen is over.
  void Drawn(const StripMarks& marks, bool practiceOnShow);
  // A verdict came, or the one drawn has ended, since the strip was drawn.
  bool Due(Steady::time_point now) const;
  // When the verdict drawn ends; none while none is drawn.
  std::optional<Steady::time_point> ChangeAt() const;

 private:
  int HintAfter = 0;
  std::optional<int> Played, Hint;
  bool Right = false, Heard = false, VerdictDrawn = false;
  Steady::time_point Until{};
};

}  // namespace host
