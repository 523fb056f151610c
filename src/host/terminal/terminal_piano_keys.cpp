/*
 * Plays letter keys typed in a terminal as MIDI notes, one at a time, although no release ever
 * arrives. Take starts or prolongs a note and sets its end time, Deadline gives that time, and
 * Settle, called from then on, sends the note-off. HeldKey outlives Sounding, so a late repeat of
 * a held key is not taken for a new note.
 */
#include "host/terminal/terminal_piano_keys.h"

#include <array>
#include <cctype>
#include <utility>

#include "host/keyboard/strip_row.h"
#include "host/shared/pc_keys.h"

namespace host {

namespace {

constexpr uint8_t NoteOn = 0x90, NoteOff = 0x80;
// A computer's key tells no strength: every note is played half way.
constexpr uint8_t Velocity = 0x40;

}  // namespace

TerminalPianoKeys::TerminalPianoKeys(bool on, Player play) : Play(std::move(play)) { Keys.On = on; }

void TerminalPianoKeys::Send(uint8_t status, uint8_t note) {
  std::array<uint8_t, 3> message{status, note, Velocity};
  Play(message);
}

void TerminalPianoKeys::EndNote() {
  if (!Sounding) return;
  Send(NoteOff, *Sounding);
  Sounding.reset();
}

void TerminalPianoKeys::Toggle() {
  Keys.On = !Keys.On;
  if (!Keys.On) {
    EndNote();
    HeldKey = 0;
  }
  ++Changed;
}

bool TerminalPianoKeys::Take(pc::Keystroke key, bool graphics, int64_t now) {
  if (!Keys.On || !graphics) return false;
  static const pc::Keystroke PgUp = *KeyForName("PgUp"), PgDn = *KeyForName("PgDn");
  if (key == PgUp || key == PgDn) {
    if (key == PgUp ? Keys.OctaveUp() : Keys.OctaveDown()) ++Changed;
    return true;
  }
  std::optional<uint8_t> note = Keys.NoteOf(static_cast<char>(key.Character));
  if (!note) return false;
  char which = static_cast<char>(std::tolower(key.Character));
  // With a first byte at 0 ms and a repeat at 500 ms, the note may have ended at 300, but
  // HeldUntil is 700, so no second note-on goes out and HeldUntil moves to 1200. The note is
  // compared too, so the same key sounds anew after an octave change.
  if (which == HeldKey && *note == HeldNote && now < HeldUntil) {
    HeldUntil = now + HeldTime;
    if (Sounding) SoundsUntil = now + NoteTime;
    return true;
  }
  EndNote();
  Send(NoteOn, *note);
  Sounding = note;
  SoundsUntil = now + NoteTime;
  HeldKey = which;
  HeldNote = *note;
  HeldUntil = now + HeldTime;
  return true;
}

void TerminalPianoKeys::Settle(bool graphics, int64_t now) {
  // Forgetting the key lets it sound at once when a graphics screen returns.
  if (!graphics) HeldKey = 0;
  if (Sounding && (!graphics || now >= SoundsUntil)) EndNote();
}

std::optional<int64_t> TerminalPianoKeys::Deadline() const {
  if (!Sounding) return std::nullopt;
  return SoundsUntil;
}

std::string TerminalPianoKeys::StatusLine(const std::string& sound, const std::vector<std::string>& words,
                                          int columns, const std::string& listening) const {
  StripRowFacts facts{true, Keys.On, "Z is " + NoteName(Keys.LowerC()), false, sound, words};
  facts.Listening = listening;
  return StripRowLine(facts, columns);
}

}  // namespace host
