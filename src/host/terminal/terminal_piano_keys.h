#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/keyboard/piano_keys.h"
#include "pc/bios_keyboard.h"

namespace host {

// The letter rows as piano keys in a terminal. They act while they are on and the practice's
// graphics screen is up: then a key of the rows plays its note and PgUp and PgDn move the rows,
// and the program sees none of these; every other key, and every key on a text screen, is the
// program's.
//
// A terminal tells no key's release, and sends a held key's character again and again. So a note
// ends NoteTime after its key's last byte, or at once at the next piano key, when F12 turns the
// keys off or when the graphics screen goes. A byte of the key played last, within HeldTime of
// that key's previous byte, is the key still held: it keeps a sounding note going and gives no
// note-on, which the program would judge as another answer.
class TerminalPianoKeys {
 public:
  static constexpr int64_t NoteTime = 300'000;  // microseconds
  // Longer than the wait before most terminals start repeating a held key.
  static constexpr int64_t HeldTime = 700'000;

  // Where the notes go, a whole MIDI message at a time.
  using Player = std::function<void(std::span<const uint8_t>)>;
  TerminalPianoKeys(bool on, Player play);

  bool On() const { return Keys.On; }
  // F12: on or off; off ends a sounding note.
  void Toggle();
  // A key from the terminal at `now` (microseconds): true when the piano keys took it, so that
  // the program never sees it.
  bool Take(pc::Keystroke key, bool graphics, int64_t now);
  // Ends the note whose time is up, and any note once the graphics screen is gone.
  void Settle(bool graphics, int64_t now);
  // When Settle has a note to end; none while nothing sounds.
  std::optional<int64_t> Deadline() const;

  // The line below the picture in `columns` characters: the keys that steer the piano keys and
  // where Z is, what plays the answers and the practice words in force, after what the
  // microphone hears where one listens.
  std::string StatusLine(const std::string& sound, const std::vector<std::string>& words, int columns,
                         const std::string& listening = "") const;
  // Counts the changes of the status line.
  uint64_t Changes() const { return Changed; }

 private:
  void EndNote();
  void Send(uint8_t status, uint8_t note);

  Player Play;
  PianoKeys Keys;
  std::optional<uint8_t> Sounding;
  int64_t SoundsUntil = 0;
  // The key played last, its note, and until when a byte of it is that key still held.
  char HeldKey = 0;
  uint8_t HeldNote = 0;
  int64_t HeldUntil = 0;
  uint64_t Changed = 0;
};

}  // namespace host
