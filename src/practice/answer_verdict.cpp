// Hands each judged answer to the host that listens, if any.
#include "practice/answer_verdict.h"

void TellAnswerVerdict(const AnswerVerdict& verdict) {
  if (AnswerVerdictListener) AnswerVerdictListener(verdict);
}
