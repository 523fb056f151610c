#include "host/keyboard/piano_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using host::PianoKeys;
using host::SoundingNotes;
using Bytes = std::vector<uint8_t>;

struct KeyCase {
  char Key;
  std::optional<int> Note;
};

class PianoKeyNotes : public testing::TestWithParam<KeyCase> {};

TEST_P(PianoKeyNotes, GivenTheRowsAtTheirStartThenEachKeyIsItsNote) {
  PianoKeys keys;
  std::optional<uint8_t> note = keys.NoteOf(GetParam().Key);
  if (GetParam().Note) {
    ASSERT_TRUE(note) << GetParam().Key;
    EXPECT_EQ(*note, *GetParam().Note) << GetParam().Key;
  } else {
    EXPECT_FALSE(note) << GetParam().Key;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PianoKeyNotes,
    testing::Values(KeyCase{'z', 48}, KeyCase{'Z', 48}, KeyCase{'s', 49}, KeyCase{'x', 50}, KeyCase{'m', 59},
                    KeyCase{',', 60}, KeyCase{'q', 60}, KeyCase{'2', 61}, KeyCase{'w', 62}, KeyCase{'u', 71},
                    KeyCase{'i', 72}, KeyCase{'0', 75}, KeyCase{'p', 76}, KeyCase{'a', std::nullopt},
                    KeyCase{'1', std::nullopt}, KeyCase{'4', std::nullopt}, KeyCase{' ', std::nullopt},
                    KeyCase{'.', std::nullopt}));

TEST(PianoKeys, GivenTheOctaveShiftedThenTheRowsMoveFromC1ToC7AndNoFurther) {
  PianoKeys keys;
  EXPECT_TRUE(keys.OctaveDown());
  EXPECT_TRUE(keys.OctaveDown());
  EXPECT_EQ(keys.NoteOf('z'), 24);
  EXPECT_FALSE(keys.OctaveDown());
  for (int up = 0; up < 6; ++up) EXPECT_TRUE(keys.OctaveUp());
  EXPECT_EQ(keys.NoteOf('z'), 96);
  EXPECT_EQ(keys.NoteOf('p'), 124);
  EXPECT_FALSE(keys.OctaveUp());
  keys.On = true;
  EXPECT_EQ(keys.State(), "piano keys on, Z is C7");
}

TEST(NoteNames, GivenMidiNotesThenMiddleCIsC4) {
  EXPECT_EQ(host::NoteName(60), "C4");
  EXPECT_EQ(host::NoteName(42), "F#2");
  EXPECT_EQ(host::NoteName(21), "A0");
  EXPECT_EQ(host::NoteName(127), "G9");
}

TEST(SoundingNotes, GivenNotesFromSeveralChannelsThenEachSoundsUntilItsOwnEnd) {
  SoundingNotes notes;
  notes.Take(Bytes{0x90, 60, 64});
  notes.Take(Bytes{0x91, 60, 64});
  notes.Take(Bytes{0x80, 60, 64});
  EXPECT_TRUE(notes.Sounds(60));  // still on channel 2
  notes.Take(Bytes{0x91, 60, 0});
  EXPECT_FALSE(notes.Sounds(60));
  uint64_t before = notes.Changes();
  notes.Take(Bytes{0x80, 60, 64});  // nothing to end
  EXPECT_EQ(notes.Changes(), before);
}

TEST(SoundingNotes, GivenAllNotesOffOrAResetThenNothingSounds) {
  SoundingNotes notes;
  for (const Bytes& end : {Bytes{0xB0, 0x7B, 0}, Bytes{0xB0, 0x78, 0}, Bytes{0xFF}}) {
    notes.Take(Bytes{0x90, 64, 64});
    notes.Take(Bytes{0x90, 67, 64});
    notes.Take(end);
    EXPECT_FALSE(notes.Sounds(64));
    EXPECT_FALSE(notes.Sounds(67));
  }
}

}  // namespace
