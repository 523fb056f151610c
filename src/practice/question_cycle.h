#pragma once
// One question: a note on the grand staff, answered on the MIDI keyboard until it is right or
// the student quits; every answer is judged at once and heard as an answer event.
#include <array>
#include <cstdint>

// The MIDI note the current question asks for.
inline uint8_t TargetNote = 0;
// The note of the latest answer, 0..127; 0 when the latest wait ended with a key.
inline int16_t ReceivedNote = 0;
// The character that ended the latest wait; a space when it ended with a note.
inline uint8_t AnswerKey = 0;

// Esc, Q and q end the practice.
inline constexpr std::array<uint8_t, 3> QuitKeys{27, 'Q', 'q'};
bool IsQuitKey(uint8_t key);

// Draws the question, then waits for answers until one is right or AnswerKey is a quit key;
// a question ended by a quit key is not counted.
void AskQuestion();
// Blocks until a note-on with its own status byte 0x90 (channel 1) arrives or a key is pressed.
void WaitForAnswer();
// The note asked, or for notes below A2 also the note an octave above.
bool IsRightAnswer();

void ResetQuestionCycle();
