#pragma once
// The letter rows' keys held down as piano keys, by their place on the computer's keyboard, and
// the note each one plays: a held key's repeats play nothing more, and its release ends the note
// it started, wherever the octave has moved since.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace host {

template <typename Place>
class HeldPianoKeys {
 public:
  // True when the press starts its note: not a repeat, nor a key already down.
  bool Press(const Place& place, uint8_t note, bool repeat) {
    if (repeat || Held.count(place)) return false;
    Held[place] = note;
    return true;
  }
  // The note a key let go had started; none for a key that held none.
  std::optional<uint8_t> Release(const Place& place) {
    auto held = Held.find(place);
    if (held == Held.end()) return std::nullopt;
    uint8_t note = held->second;
    Held.erase(held);
    return note;
  }
  // Every note held, the keys let go at once (the keyboard lost, the practice's screen gone).
  std::vector<uint8_t> ReleaseAll() {
    std::vector<uint8_t> notes;
    for (const auto& [place, note] : Held) notes.push_back(note);
    Held.clear();
    return notes;
  }
  bool Empty() const { return Held.empty(); }

 private:
  std::map<Place, uint8_t> Held;
};

}  // namespace host
