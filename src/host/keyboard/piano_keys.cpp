#include "host/keyboard/piano_keys.h"

#include <cctype>
#include <string_view>

namespace host {

bool PianoKeysStartOn(PianoKeysMode mode, bool inputReachesDevice) {
  return mode == PianoKeysMode::On || (mode == PianoKeysMode::Auto && !inputReachesDevice);
}

namespace {

constexpr uint8_t NoteOff = 0x80, NoteOn = 0x90, ControlChange = 0xB0, SystemReset = 0xFF;
// All sounds off, and all notes off with the four mode messages after it, which end notes too.
constexpr uint8_t AllSoundsOff = 0x78, AllNotesOff = 0x7B;

// Each key's place: semitones above the lower row's C.
constexpr std::string_view LowerRow = "zsxdcvgbhnjm,";
constexpr std::string_view UpperRow = "q2w3er5t6y7ui9o0p";

}  // namespace

std::string NoteName(int note) {
  static constexpr const char* Names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return Names[note % 12] + std::to_string(note / 12 - 1);
}

std::optional<uint8_t> PianoKeys::NoteOf(char key) const {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  int offset = -1;
  if (size_t at = LowerRow.find(lower); at != std::string_view::npos) offset = static_cast<int>(at);
  else if (size_t up = UpperRow.find(lower); up != std::string_view::npos) offset = 12 + static_cast<int>(up);
  if (offset < 0 || Lower + offset > 127) return std::nullopt;
  return static_cast<uint8_t>(Lower + offset);
}

std::optional<char> PianoKeys::KeyOf(int note) const {
  int offset = note - Lower;
  std::string_view row = offset < static_cast<int>(LowerRow.size()) - 1 ? LowerRow : UpperRow;
  if (row == UpperRow) offset -= 12;
  if (offset < 0 || offset >= static_cast<int>(row.size())) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(row[static_cast<size_t>(offset)])));
}

bool PianoKeys::OctaveDown() {
  if (Lower <= LowestC) return false;
  Lower -= 12;
  return true;
}

bool PianoKeys::OctaveUp() {
  if (Lower >= HighestC) return false;
  Lower += 12;
  return true;
}

std::string PianoKeys::State() const { return On ? "piano keys on, Z is " + NoteName(Lower) : "piano keys off"; }

void SoundingNotes::Set(int channel, int note, bool on) {
  auto bit = static_cast<uint16_t>(1u << channel);
  std::atomic<uint16_t>& sounds = Channels[static_cast<size_t>(note)];
  uint16_t before = on ? sounds.fetch_or(bit) : sounds.fetch_and(static_cast<uint16_t>(~bit));
  if (((before & bit) != 0) != on) ++Changed;
}

void SoundingNotes::Clear(int channel) {
  for (int note = 0; note < 128; ++note) Set(channel, note, false);
}

void SoundingNotes::Take(std::span<const uint8_t> message) {
  if (message.empty()) return;
  uint8_t status = message[0];
  int channel = status & 0x0F;
  switch (status & 0xF0) {
    case NoteOn:
      if (message.size() == 3) Set(channel, message[1] & 0x7F, message[2] != 0);
      break;
    case NoteOff:
      if (message.size() == 3) Set(channel, message[1] & 0x7F, false);
      break;
    case ControlChange:
      if (message.size() == 3 && (message[1] == AllSoundsOff || message[1] >= AllNotesOff)) Clear(channel);
      break;
    default:
      if (status == SystemReset)
        for (int each = 0; each < 16; ++each) Clear(each);
      break;
  }
}

}  // namespace host
