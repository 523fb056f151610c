#pragma once
// What the two sides of tests/host/jack_midi_test.sh agree on: the test keyboard's JACK ports,
// the notes it plays and the messages Clavimar's side answers with. Each side is a test in this
// binary that runs only when the script sets JackTestVariable.
#include <cstdint>
#include <vector>

namespace midi_jack_test {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

constexpr const char* JackTestVariable = "CLAVIMAR_JACK_TEST";
constexpr const char* ReadyFileVariable = "CLAVIMAR_JACK_READY";  // the keyboard creates it once its ports are up

// JACK client names; each has one port named KeysPort.
constexpr const char* KeysOutClient = "Test Keys Out";
constexpr const char* KeysInClient = "Test Keys In";
constexpr const char* KeysPort = "keys";
// The second keyboard, plugged in after the first has gone for good.
constexpr const char* SecondKeysOutClient = "Second Keys Out";
constexpr const char* SecondKeysInClient = "Second Keys In";

constexpr uint8_t AnswerNote = 0x3C;  // answered with the right-answer event and all notes off
constexpr uint8_t CutNote = 0x3E;     // half a message goes out, the rest once the keyboard is gone
constexpr uint8_t EndNote = 0x30;     // Clavimar's side ends
constexpr uint8_t NoteVelocity = 0x40;

// 7B 00 at start-up has no status before it and goes nowhere.
const Bytes StartUpStream = {0x7B, 0x00, 0xC0, 0x00, 0xB0, 0x07, 0x7F};
const Messages StartUpMessages = {{0xC0, 0x00}, {0xB0, 0x07, 0x7F}};

const Bytes AnswerStream = {0xC9, 0x63, 0xB9, 0x07, 0x64, 0x99, 0x36, 0x64, 0x99,
                            0x36, 0x00, 0xC9, 0x01, 0xB9, 0x07, 0x64, 0x7B, 0x00};
const Messages AnswerMessages = {{0xC9, 0x63},       {0xB9, 0x07, 0x64}, {0x99, 0x36, 0x64}, {0x99, 0x36, 0x00},
                                 {0xC9, 0x01},       {0xB9, 0x07, 0x64}, {0xB9, 0x7B, 0x00}};

// What the keyboard plays first, and what the program takes of it: active sensing and a system
// exclusive message before the answered note, whose key is let go as a note-on of velocity 0 and
// taken as a note-off; then the note that cuts a message, taken as sent.
const Messages AnsweredPlay = {{0xFE}, {0xF0, 0x7D, 0x01, 0xF7}, {0x90, AnswerNote, NoteVelocity}, {0x90, AnswerNote, 0x00}};
const Messages AnsweredTaken = {{0xFE}, {0xF0, 0x7D, 0x01, 0xF7}, {0x90, AnswerNote, NoteVelocity}, {0x80, AnswerNote, 0x00}};
const Messages CutPlay = {{0x90, CutNote, NoteVelocity}, {0x80, CutNote, 0x00}};

const Bytes CutFirstHalf = {0x99, 0x36};
const Bytes CutSecondHalf = {0x64};

}  // namespace midi_jack_test
