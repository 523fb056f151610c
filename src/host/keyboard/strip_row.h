#pragma once
// The line of help under the piano keys: the keys that steer them, what plays the answers and the
// practice words in force, shortened by one rule where the row is narrow.
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct StripRowFacts {
  bool PianoKeysUsable = false;  // there is an interface for them to play into; else the row says so
  bool PianoKeysOn = false;
  std::string Octave;            // "Z is C3", where no strip carries the letters; else empty
  bool StripKey = false;         // F11 shows and hides a strip here
  std::string Sound;             // what plays the answers, or why nothing does
  std::vector<std::string> Words;
  // The key that turns the piano keys on and off: the row says what it does ("F12: piano keys
  // off" while they are on). Where it is empty (a button does, and shows whether they are on),
  // the row says whether they are on.
  std::string PianoToggle = "F12";
  // A touch screen: the row names the on-screen key that ends the practice (End), and no keys
  // that move the octave.
  bool Touch = false;
  // What the microphone hears ("listening: C4", "too quiet"), where one listens; else empty.
  // It comes first and stays longest: it is how a student at an instrument sees they are heard.
  std::string Listening{};
};

// The line in UTF-8, its parts between " · ", at most `columns` characters. Where it is longer,
// the parts that matter least go first: F11, then Esc, the words, the octave, what plays; the key
// that turns the piano keys on or off stays longest. A part alone that is still too long keeps
// the words that fit.
std::string StripRowLine(const StripRowFacts& facts, int columns);

// Characters, not bytes, of UTF-8 text.
int Utf8Length(std::string_view text);

}  // namespace host
