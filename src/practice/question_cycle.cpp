#include "practice/question_cycle.h"

#include <algorithm>

#include "console/text_console.h"
#include "midi/mpu_port.h"
#include "practice/accidental_signs.h"
#include "practice/answer_events.h"
#include "practice/answer_verdict.h"
#include "practice/grand_staff.h"
#include "practice/key_signature.h"
#include "practice/practice_history.h"
#include "practice/practice_range.h"
#include "practice/session_clock.h"
#include "practice/session_score.h"

namespace {

constexpr uint8_t NoteOnChannel1 = 0x90;
constexpr int16_t HighestNoteNumber = 127;
constexpr int16_t QueueEmpty = -1;
constexpr uint8_t AnswerByNote = ' ';
// Targets below A2 may also be played an octave higher, for keyboards that do not reach them.
constexpr uint8_t LowestSingleOctaveNote = 45;
constexpr int SemitonesPerOctave = 12;

bool IsNoteNumber(int16_t value) { return value >= 0 && value <= HighestNoteNumber; }

// After an answer, so that the next one starts from an empty queue: switching to discarding
// before the reset and the flush keeps bytes from arriving while the queue is emptied.
void EndWait() {
  SendAllNotesOff();
  MpuDiscardInput();
  MpuReset();
  MpuFlushInput();
  MpuSendCommand(MpuCommandUartMode);
}

// The bytes after a 0x90 up to its note number; real-time bytes and an empty queue are skipped.
// False when a key was pressed while nothing was queued.
bool TakeNoteNumber() {
  for (;;) {
    int16_t value = MpuTakeByte();
    if (IsNoteNumber(value)) {
      ReceivedNote = value;
      return true;
    }
    // A keyboard unplugged after its status byte must not leave the program deaf to keys.
    if (value == QueueEmpty && KeyWaiting()) return false;
  }
}

}  // namespace

bool IsQuitKey(uint8_t key) { return std::find(QuitKeys.begin(), QuitKeys.end(), key) != QuitKeys.end(); }

void WaitForAnswer() {
  MpuQueueInput();
  MpuSendCommand(MpuCommandUartMode);
  ReceivedNote = 0;
  AnswerKey = AnswerByNote;
  bool noteArrived = false;
  // Only a note-on with its own status byte on channel 1 answers; other channels, running
  // status and every other message are skipped.
  while (!noteArrived && !KeyWaiting()) noteArrived = MpuTakeByte() == NoteOnChannel1 && TakeNoteNumber();
  EndWait();
  // An extended key gives 0 here and leaves its code for the next wait.
  if (!noteArrived) AnswerKey = ReadChar();
}

bool IsRightAnswer() {
  if (ReceivedNote == TargetNote) return true;
  return TargetNote < LowestSingleOctaveNote && ReceivedNote == TargetNote + SemitonesPerOctave;
}

void AskQuestion() {
  DrawScoreLines();
  StaffStep step = ChooseStaffStep();
  bool bass = ChooseClef(step);
  // After the question's own draws, so that without the word the notes asked stay the same.
  const Accidental sign = ChooseAccidental(step);
  DrawNote(step, bass);
  DrawAccidental(step, bass, sign);
  DrawKeySignature();
  // Last, so that the staff lines run through the flats' bowls as through the note head.
  DrawGrandStaff();
  NoteQuestionDrawn();
  TargetNote = SoundingNote(PracticeKey.Key, step, sign);
  ReceivedNote = 0;
  uint16_t tries = 0;
  bool right = false;
  do {
    WaitForAnswer();
    ++tries;
    right = IsRightAnswer();
    if (right) NoteRightAnswer(TargetNote, bass, tries, NamedWithFlats(PracticeKey.Key, sign));
    if (!IsQuitKey(AnswerKey)) {
      std::optional<uint8_t> played;
      if (AnswerKey == AnswerByNote) played = static_cast<uint8_t>(ReceivedNote);
      TellAnswerVerdict({TargetNote, played, right, tries});
    }
    if (!right && !IsQuitKey(AnswerKey)) PlayWrongAnswerEvent();
    if (right) PlayRightAnswerEvent();
    if (!IsQuitKey(AnswerKey)) {
      // The session time runs from the first answer to the latest.
      if (!SessionClock.ClockStarted) {
        MarkSessionStart();
        SessionClock.ClockStarted = true;
      }
      MarkSessionLatest();
    }
  } while (!right && !IsQuitKey(AnswerKey));
  if (IsQuitKey(AnswerKey)) return;
  ++SessionScore.Asked;
  if (tries == 1) {
    ++SessionScore.RightFirstTime;
    ++SessionScore.Streak;
    SessionScore.LongestStreak = std::max(SessionScore.LongestStreak, SessionScore.Streak);
  } else {
    SessionScore.Streak = 0;
  }
}

void ResetQuestionCycle() {
  TargetNote = 0;
  ReceivedNote = 0;
  AnswerKey = 0;
}
