#include "host/keyboard/strip_verdict.h"

#include "host/keyboard/keyboard_strip.h"
#include "practice/answer_verdict.h"

namespace host {

namespace {

constexpr int SemitonesPerOctave = 12;

}  // namespace

void StripVerdict::Hear(const AnswerVerdict& verdict, Steady::time_point now, uint64_t screen) {
  HeardOn = screen;
  Played.reset();
  if (verdict.Played) Played = *verdict.Played;
  Right = verdict.Right;
  Until = now + Lit;
  Hint.reset();
  if (!verdict.Right && HintAfter > 0 && verdict.Tries >= HintAfter) {
    // Below the strip, the octave above is right too.
    int asked = verdict.Asked;
    while (asked < KeyboardStrip::WindowSpan.Lowest) asked += SemitonesPerOctave;
    Hint = asked;
  }
  Heard = true;
}

void StripVerdict::Mark(StripMarks& marks, bool practiceOnShow, uint64_t screen, Steady::time_point now) const {
  marks.Verdict.reset();
  marks.Hint.reset();
  if (!practiceOnShow) return;
  const bool sameQuestion = screen == HeardOn;
  const bool nextQuestion = Right && screen == HeardOn + 1;
  if (now < Until && (sameQuestion || nextQuestion)) marks.Verdict = Played;
  marks.VerdictRight = Right;
  if (sameQuestion) marks.Hint = Hint;
}

void StripVerdict::Drawn(const StripMarks& marks, bool practiceOnShow, uint64_t screen) {
  Heard = false;
  VerdictDrawn = marks.Verdict.has_value();
  HintDrawn = marks.Hint.has_value();
  DrawnOn = screen;
  if (!practiceOnShow || screen != HeardOn) Hint.reset();
}

bool StripVerdict::Due(Steady::time_point now, uint64_t screen) const {
  return Heard || (VerdictDrawn && now >= Until) || ((VerdictDrawn || HintDrawn) && screen != DrawnOn);
}

std::optional<StripVerdict::Steady::time_point> StripVerdict::ChangeAt() const {
  if (!VerdictDrawn) return std::nullopt;
  return Until;
}

}  // namespace host
