#pragma once
// What the program's thread asks of the page (web/page.js): the canvas, the wait for an event,
// the MIDI output, the storage of drive C:, the status line and the end.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/picture_scaler.h"

namespace host::page {

// Where the page mounts the browser's storage as drive C: (page.js's driveFolder).
constexpr std::string_view DriveFolder = "/clavimar";

// The program runs on its machine: the page hands it events from now on, the canvas's size first.
void Started();
// Draws the canvas's pixels (RGBA, width x height) where `part` says.
void PutPixels(const uint8_t* rgba, int width, int height, PixelRect part);
// Gives the page's thread back to the browser until an event comes or `millis` pass; a negative
// `millis` waits for an event alone.
void WaitForEvent(int millis);
// The page turns the cursor's blink in `part` of the canvas itself, between the part's pixels
// `shown` and `other` (RGBA, row after row), first after `firstMillis` and then every
// `periodMillis`, until StopBlinking, which gives how many times it turned. False where the page
// cannot.
bool KeepBlinking(PixelRect part, const uint8_t* shown, const uint8_t* other, double firstMillis, double periodMillis);
int StopBlinking();
void SendMidi(std::span<const uint8_t> message);
// A message the student played reached the interface: the page may sound it.
void Heard(std::span<const uint8_t> message);
// Copies drive C: to the browser's storage; the page runs one copy at a time and one more after
// it when asked meanwhile. FinishStorage waits until every copy asked for is done.
void KeepStorage();
void FinishStorage();
// The page's line about the program: its start-up words, a file it could not keep.
void SayStatus(const std::string& line);
// A line about what the student played ("notes on channel 2 are not answers: ..."), among the
// bar's messages.
void SayMidiNotice(const std::string& line);
// The piano keys' state, "piano keys on, Z is C3", for the page's line about the keys.
void SayPianoKeys(const std::string& state);
// The kind of screen the program shows now ("menu", "form", "message", "question", "report",
// "other"), for the page's row of keys.
void SayScreenKind(const char* kind);
// The words on the PC's screen, line by line, for the page's screen readers, each time they
// change; `graphics` while a graphics screen is on show.
void SayScreen(const std::string& text, bool graphics);
// The verdict on an answer in a few words: "right", "wrong: E4".
void SayVerdict(const std::string& words);
// The canvas is to be placed again: the strip came or went, or another screen shows.
void PlaceCanvas();
// Why the strip of piano keys is hidden, in the student's words; empty while it shows or is off.
void SayStrip(const std::string& why);
// What plays the answers, for the strip's row: "answers on NAME", or why nothing does.
std::string SoundState();
// Whether the page's MIDI input reaches a keyboard now.
bool InputReachesDevice();
// The program ended with this code; `lost` says what it could not keep, line by line.
void ShowEnd(int code, const std::string& lost);

}  // namespace host::page
