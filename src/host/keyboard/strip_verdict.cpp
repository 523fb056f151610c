#include "host/keyboard/strip_verdict.h"

#include "host/keyboard/keyboard_strip.h"
#include "practice/answer_verdict.h"

namespace host {

namespace {

constexpr int SemitonesPerOctave = 12;

}  // namespace

void StripVerdict::Hear(const AnswerVerdict& verdict, Steady::time_point now) {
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

void StripVerdict::Mark(StripMarks& marks, bool practiceOnShow, Steady::time_point now) const {
  marks.Verdict.reset();
  marks.Hint.reset();
  if (!practiceOnShow) return;
  if (now < Until) marks.Verdict = Played;
  marks.VerdictRight = Right;
  marks.Hint = Hint;
}

void StripVerdict::Drawn(const StripMarks& marks, bool practiceOnShow) {
  Heard = false;
  VerdictDrawn = marks.Verdict.has_value();
  if (!practiceOnShow) Hint.reset();
}

bool StripVerdict::Due(Steady::time_point now) const { return Heard || (VerdictDrawn && now >= Until); }

std::optional<StripVerdict::Steady::time_point> StripVerdict::ChangeAt() const {
  if (!VerdictDrawn) return std::nullopt;
  return Until;
}

}  // namespace host
