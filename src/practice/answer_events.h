#pragma once
// The MIDI messages that let the student hear the verdict on an answer, and the start-up
// program change and volume, sent byte by byte to the interface.
#include <cstdint>

// Program change and channel volume on a channel numbered 1 to 16; a channel outside that
// sends nothing, and a program or volume of 128 or more leaves out just its own message.
void SendProgramAndVolume(uint16_t channel, uint8_t program, uint8_t volume);
// Neither sends anything for a note of 128 or more; the channel and velocity are not checked.
void SendNoteOn(uint8_t channel, uint8_t note, uint8_t velocity);
// A note-on with velocity 0.
void SendNoteOff(uint8_t channel, uint8_t note);
// UART mode, then controller 123 value 0 under the running status of the last message sent.
void SendAllNotesOff();

void PlayRightAnswerEvent();
void PlayWrongAnswerEvent();
