#pragma once
// The program words KEY=NAME and ACCIDENTALS: the practice's major key, whose signature stands
// after each clef and alters the notes of its letters, and a sharp, flat or natural sign before
// about one note in three. Without them every question is a natural note in C major, as always.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "practice/practice_range.h"

enum class Accidental : uint8_t { None, Sharp, Flat, Natural };

struct MajorKey {
  std::string_view Name;  // as musicians write it: F#, Bb
  int8_t Signs;           // sharps when above 0, flats when below
};

// The circle of fifths, sharps then flats; KEY=ANY draws one of these.
inline constexpr std::array<MajorKey, 15> MajorKeys{{{"C", 0},
                                                     {"G", 1},
                                                     {"D", 2},
                                                     {"A", 3},
                                                     {"E", 4},
                                                     {"B", 5},
                                                     {"F#", 6},
                                                     {"C#", 7},
                                                     {"F", -1},
                                                     {"Bb", -2},
                                                     {"Eb", -3},
                                                     {"Ab", -4},
                                                     {"Db", -5},
                                                     {"Gb", -6},
                                                     {"Cb", -7}}};
constexpr uint8_t KeyOfC = 0;
constexpr std::string_view KeyWordPrefix = "KEY=";
constexpr std::string_view AnyKeyName = "ANY";
constexpr std::string_view AccidentalsWord = "ACCIDENTALS";

struct KeyState {
  bool Given = false;        // a KEY= word stands among the program's words
  bool Any = false;          // ... and it is KEY=ANY
  uint8_t Key = KeyOfC;      // index into MajorKeys: the practice's key, once chosen
  bool Accidentals = false;  // the word ACCIDENTALS
};
inline KeyState PracticeKey;
inline void ResetPracticeKey() { PracticeKey = {}; }

// The key a name gives, in any case ("bb", "F#"); none for a name of no major key.
std::optional<uint8_t> KeyByName(std::string_view name);
// The word's key name when it is a KEY= word, in any case; none for any other word.
std::optional<std::string> KeyWordName(std::string_view word);
// Whether a KEY= word names a key, or ANY.
bool IsGoodKeyName(std::string_view name);
// "C G D A E B F# C# F Bb Eb Ab Db Gb Cb".
std::string KeyNamesText();

// Reads the last KEY= word and ACCIDENTALS among the program's words, at the start.
void CheckKeyWords();
// KEY=ANY draws the practice's key once, when the range has been chosen.
void ChoosePracticeKey();
// Whether the question screen draws a signature or signs: the note column then makes room.
bool KeyDrawsSigns();

// The signature's alteration of a step's letter in a key: +1 sharp, -1 flat, 0 none.
int KeyAlteration(uint8_t key, StaffStep step);
// How many signs the key's signature has, and the letter of its n-th (0 for G ... 6 for F).
int SignatureSize(uint8_t key);
int SignatureLetter(uint8_t key, int n);
// The steps of the signature's signs on a staff, at their usual places, in order.
std::array<StaffStep, 7> SignatureSteps(uint8_t key, bool bass);

// With ACCIDENTALS, one question in three draws a sign, after the question's own draws: a
// natural on a letter that the key alters, else a sharp or a flat; never one that makes E#, B#,
// Cb or Fb. None without the word, and then nothing is drawn.
Accidental ChooseAccidental(StaffStep step);
// The signs a step can carry in the practice's key, as ChooseAccidental draws among them.
int PossibleSigns(uint8_t key, StaffStep step, std::array<Accidental, 2>& signs);

// The note the student plays: the step's note as the key and the sign alter it.
uint8_t SoundingNote(uint8_t key, StaffStep step, Accidental sign);
// Whether a note asked with this sign in this key is named with flats (Bb) rather than sharps.
bool NamedWithFlats(uint8_t key, Accidental sign);
