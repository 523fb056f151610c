#include "practice/key_signature.h"

#include <algorithm>
#include <cctype>

#include "pc/pc.h"

namespace {

constexpr int LettersPerOctave = 7;
// Letters by step: step 0 is G.
constexpr int LetterG = 0, LetterB = 2, LetterC = 3, LetterE = 5, LetterF = 6;
constexpr std::array<int, 7> SharpOrder{LetterF, LetterC, LetterG, 4, 1, LetterE, LetterB};
constexpr std::array<int, 7> FlatOrder{LetterB, LetterE, 1, 4, LetterG, LetterC, LetterF};
// Where each sign of a signature stands on the treble staff (F5 on the top line first for the
// sharps, B4 on the middle line first for the flats); the bass staff's are two octaves lower.
constexpr std::array<StaffStep, 7> TrebleSharpSteps{34, 31, 35, 32, 29, 33, 30};
constexpr std::array<StaffStep, 7> TrebleFlatSteps{30, 33, 29, 32, 28, 31, 27};
constexpr StaffStep TrebleToBass = 2 * LettersPerOctave;
// One question in this many carries a sign.
constexpr uint16_t SignEvery = 3;

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

int Alteration(Accidental sign) {
  switch (sign) {
    case Accidental::Sharp: return 1;
    case Accidental::Flat: return -1;
    default: return 0;
  }
}

}  // namespace

std::optional<uint8_t> KeyByName(std::string_view name) {
  for (size_t key = 0; key < MajorKeys.size(); ++key)
    if (Upper(MajorKeys[key].Name) == Upper(name)) return static_cast<uint8_t>(key);
  return std::nullopt;
}

std::optional<std::string> KeyWordName(std::string_view word) {
  if (word.size() < KeyWordPrefix.size() || Upper(word.substr(0, KeyWordPrefix.size())) != KeyWordPrefix)
    return std::nullopt;
  return std::string(word.substr(KeyWordPrefix.size()));
}

bool IsGoodKeyName(std::string_view name) { return KeyByName(name) || Upper(name) == AnyKeyName; }

std::string KeyNamesText() {
  std::string text;
  for (const MajorKey& key : MajorKeys) text += (text.empty() ? "" : " ") + std::string(key.Name);
  return text;
}

void CheckKeyWords() {
  PracticeKey = {};
  for (int i = 1; i <= pc::ParamCount(); ++i) {
    const std::string word = pc::ParamStr(i);
    if (Upper(word) == AccidentalsWord) PracticeKey.Accidentals = true;
    // The last KEY= word counts, as the last graphics word does; the hosts refuse a bad one.
    std::optional<std::string> name = KeyWordName(word);
    if (!name || !IsGoodKeyName(*name)) continue;
    PracticeKey.Given = true;
    PracticeKey.Any = !KeyByName(*name);
    PracticeKey.Key = PracticeKey.Any ? KeyOfC : *KeyByName(*name);
  }
}

void ChoosePracticeKey() {
  if (PracticeKey.Any) PracticeKey.Key = static_cast<uint8_t>(RandomBelow(static_cast<uint16_t>(MajorKeys.size())));
}

bool KeyDrawsSigns() { return PracticeKey.Accidentals || MajorKeys[PracticeKey.Key].Signs != 0; }

int SignatureSize(uint8_t key) { return std::abs(MajorKeys[key].Signs); }

int SignatureLetter(uint8_t key, int n) {
  return MajorKeys[key].Signs > 0 ? SharpOrder[static_cast<size_t>(n)] : FlatOrder[static_cast<size_t>(n)];
}

int KeyAlteration(uint8_t key, StaffStep step) {
  const int letter = step % LettersPerOctave;
  for (int n = 0; n < SignatureSize(key); ++n)
    if (SignatureLetter(key, n) == letter) return MajorKeys[key].Signs > 0 ? 1 : -1;
  return 0;
}

std::array<StaffStep, 7> SignatureSteps(uint8_t key, bool bass) {
  std::array<StaffStep, 7> steps = MajorKeys[key].Signs < 0 ? TrebleFlatSteps : TrebleSharpSteps;
  if (bass)
    for (StaffStep& step : steps) step = static_cast<StaffStep>(step - TrebleToBass);
  return steps;
}

int PossibleSigns(uint8_t key, StaffStep step, std::array<Accidental, 2>& signs) {
  // A natural only cancels what the key gives; a sharp or a flat only alters a letter the key
  // leaves, and never so far that the note would be named E#, B#, Cb or Fb.
  if (KeyAlteration(key, step) != 0) {
    signs[0] = Accidental::Natural;
    return 1;
  }
  const int letter = step % LettersPerOctave;
  int count = 0;
  if (letter != LetterE && letter != LetterB) signs[static_cast<size_t>(count++)] = Accidental::Sharp;
  if (letter != LetterC && letter != LetterF) signs[static_cast<size_t>(count++)] = Accidental::Flat;
  return count;
}

Accidental ChooseAccidental(StaffStep step) {
  if (!PracticeKey.Accidentals || RandomBelow(SignEvery) != 0) return Accidental::None;
  std::array<Accidental, 2> signs{};
  const int count = PossibleSigns(PracticeKey.Key, step, signs);
  return count == 1 ? signs[0] : signs[RandomBelow(static_cast<uint16_t>(count))];
}

uint8_t SoundingNote(uint8_t key, StaffStep step, Accidental sign) {
  const int alteration = sign == Accidental::None ? KeyAlteration(key, step) : Alteration(sign);
  return static_cast<uint8_t>(StaffStepToMidiNote(step) + alteration);
}

bool NamedWithFlats(uint8_t key, Accidental sign) {
  if (sign == Accidental::Flat) return true;
  if (sign == Accidental::Sharp) return false;
  return MajorKeys[key].Signs < 0;
}
