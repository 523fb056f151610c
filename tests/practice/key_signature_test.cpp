#include "practice/key_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphics_start.h"
#include "host/script/script_host.h"
#include "pc/pc.h"
#include "practice/answer_test_support.h"
#include "practice/answer_verdict.h"
#include "practice/grand_staff.h"
#include "practice/midi_start.h"
#include "practice/practice_range.h"
#include "practice/program_state.h"
#include "practice/question_cycle.h"
#include "practice/session_score.h"

namespace {

using answer_test::AllNotesOff;
using answer_test::Hex;
using answer_test::RightEvent;
using answer_test::Script;
using answer_test::WrongEvent;

// Steps by the notes they name on the staff: step 24 is middle C, each step one letter.
constexpr StaffStep F1 = 6, G2 = 14, A2 = 15, B2 = 16, B3 = 23, C4 = 24, D4 = 25, E4 = 26, F4 = 27, G4 = 28,
                    A4 = 29, B4 = 30, C5 = 31, F5 = 34;

uint8_t Key(const char* name) {
  std::optional<uint8_t> key = KeyByName(name);
  EXPECT_TRUE(key) << name;
  return key.value_or(KeyOfC);
}

// The program's words read as the program reads them at its start.
void ReadWords(std::vector<std::string> words) {
  pc::Machine machine({.ProgramWords = std::move(words)});
  pc::MachineScope scope(machine);
  ResetProgramState();
  CheckKeyWords();
}

// --- Key names ----------------------------------------------------------------------------------

struct WordsCase {
  const char* Name = "";
  std::vector<std::string> Words;
  KeyState Read;
};

class StartWords : public testing::TestWithParam<WordsCase> {};

TEST_P(StartWords, GivenProgramWordsWhenReadAtTheStartThenTheKeyAndSignsInForce) {
  ReadWords(GetParam().Words);

  EXPECT_EQ(PracticeKey.Given, GetParam().Read.Given);
  EXPECT_EQ(PracticeKey.Any, GetParam().Read.Any);
  EXPECT_EQ(MajorKeys[PracticeKey.Key].Name, MajorKeys[GetParam().Read.Key].Name);
  EXPECT_EQ(PracticeKey.Accidentals, GetParam().Read.Accidentals);
}

INSTANTIATE_TEST_SUITE_P(
    Words, StartWords,
    testing::Values(WordsCase{"None", {"VGA2", "FOCUS"}, {}},
                    WordsCase{"FlatKeyInSmallLetters", {"key=bb"}, {.Given = true, .Key = 9}},
                    WordsCase{"SharpKeyMixedCase", {"Key=f#", "vga2"}, {.Given = true, .Key = 6}},
                    WordsCase{"TheLastKeyCounts", {"KEY=G", "KEY=Cb"}, {.Given = true, .Key = 14}},
                    WordsCase{"AnyWaitsForItsDraw", {"KEY=any"}, {.Given = true, .Any = true}},
                    WordsCase{"AccidentalsAloneInC", {"accidentals"}, {.Accidentals = true}},
                    WordsCase{"KeyAndAccidentals", {"ACCIDENTALS", "KEY=Eb"}, {.Given = true, .Key = 10, .Accidentals = true}},
                    // The hosts refuse a key of no name before the start; the program passes it over.
                    WordsCase{"NoSuchKeyPassedOver", {"KEY=D", "KEY=H", "KEY=E#"}, {.Given = true, .Key = 2}},
                    WordsCase{"WordsLikeTheKeyWordPassedOver", {"KEY", "KEYS=G", "ACCIDENTAL"}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The note to play -------------------------------------------------------------------------

struct SoundingCase {
  const char* Name = "";
  const char* Key = "C";
  StaffStep Step = 0;
  Accidental Sign = Accidental::None;
  uint8_t Note = 0;
};

class NoteToPlay : public testing::TestWithParam<SoundingCase> {};

TEST_P(NoteToPlay, GivenKeyStepAndSignWhenAskedThenTheNoteAsItSounds) {
  EXPECT_EQ(SoundingNote(Key(GetParam().Key), GetParam().Step, GetParam().Sign), GetParam().Note);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NoteToPlay,
    testing::Values(SoundingCase{"CMajorF4", "C", F4, Accidental::None, 65},
                    SoundingCase{"GSharpensF4", "G", F4, Accidental::None, 66},
                    SoundingCase{"GSharpensF5OnTheTopLine", "G", F5, Accidental::None, 78},
                    SoundingCase{"GLeavesC4", "G", C4, Accidental::None, 60},
                    SoundingCase{"GNaturalOnF4", "G", F4, Accidental::Natural, 65},
                    SoundingCase{"EMajorD4", "E", D4, Accidental::None, 63},
                    SoundingCase{"EMajorNaturalOnD4", "E", D4, Accidental::Natural, 62},
                    SoundingCase{"ANaturalOnC4", "A", C4, Accidental::Natural, 60},
                    SoundingCase{"BbFlattensB3", "Bb", B3, Accidental::None, 58},
                    SoundingCase{"BbFlattensE4", "Bb", E4, Accidental::None, 63},
                    SoundingCase{"BbNaturalOnB3", "Bb", B3, Accidental::Natural, 59},
                    SoundingCase{"BbFlatOnD4", "Bb", D4, Accidental::Flat, 61},
                    SoundingCase{"FMajorB4", "F", B4, Accidental::None, 70},
                    SoundingCase{"FNaturalOnB4", "F", B4, Accidental::Natural, 71},
                    SoundingCase{"DbMajorG4IsGFlat", "Db", G4, Accidental::None, 66},
                    SoundingCase{"GbMajorC5IsCFlat", "Gb", C5, Accidental::None, 71},
                    SoundingCase{"GbMajorLeavesF4", "Gb", F4, Accidental::None, 65},
                    // Cb and Fb sound as B and E; B# and E# as C and F.
                    SoundingCase{"CbMajorC4IsB3", "Cb", C4, Accidental::None, 59},
                    SoundingCase{"CbMajorF1IsE1", "Cb", F1, Accidental::None, 28},
                    SoundingCase{"CSharpMajorB3IsC4", "C#", B3, Accidental::None, 60},
                    SoundingCase{"CSharpMajorE4IsF4", "C#", E4, Accidental::None, 65},
                    SoundingCase{"FSharpMajorE4IsF4", "F#", E4, Accidental::None, 65},
                    SoundingCase{"CFlatOnE4", "C", E4, Accidental::Flat, 63},
                    SoundingCase{"CSharpOnF4", "C", F4, Accidental::Sharp, 66},
                    SoundingCase{"CSharpOnG4", "C", G4, Accidental::Sharp, 68},
                    SoundingCase{"CFlatOnA4", "C", A4, Accidental::Flat, 68},
                    SoundingCase{"GSharpOnC4", "G", C4, Accidental::Sharp, 61}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each key's signature gives its own major scale: tone, tone, semitone, tone, tone, tone, semitone
// up from the letter of its name.
TEST(KeySignatures, GivenEachKeyWhenItsLettersAreReadUpFromTheTonicThenAMajorScale) {
  constexpr std::array<int, 7> MajorSteps{2, 2, 1, 2, 2, 2, 1};
  constexpr std::string_view Letters = "GABCDEF";  // step 0 is G
  for (uint8_t key = 0; key < MajorKeys.size(); ++key) {
    const StaffStep tonic = static_cast<StaffStep>(C4 - 3 + Letters.find(MajorKeys[key].Name[0]));
    for (size_t degree = 0; degree < MajorSteps.size(); ++degree) {
      const StaffStep step = static_cast<StaffStep>(tonic + degree);
      EXPECT_EQ(SoundingNote(key, static_cast<StaffStep>(step + 1), Accidental::None) -
                    SoundingNote(key, step, Accidental::None),
                MajorSteps[degree])
          << MajorKeys[key].Name << " degree " << degree + 1;
    }
  }
}

// --- Judged on the note as it sounds, with the octave rule ------------------------------------

struct JudgedCase {
  const char* Name = "";
  const char* Key = "C";
  StaffStep Step = 0;
  Accidental Sign = Accidental::None;
  int16_t Played = 0;
  bool Right = false;
};

class AlteredJudging : public testing::TestWithParam<JudgedCase> {};

TEST_P(AlteredJudging, GivenAnAlteredNoteWhenPlayedThenRightOnlyForItsPitchOrTheOctaveAboveALowOne) {
  ResetQuestionCycle();
  TargetNote = SoundingNote(Key(GetParam().Key), GetParam().Step, GetParam().Sign);
  ReceivedNote = GetParam().Played;

  EXPECT_EQ(IsRightAnswer(), GetParam().Right);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, AlteredJudging,
    testing::Values(JudgedCase{"UnalteredFInGIsWrong", "G", F4, Accidental::None, 65, false},
                    JudgedCase{"FSharpInGIsRight", "G", F4, Accidental::None, 66, true},
                    JudgedCase{"GSharp2InA", "A", G2, Accidental::None, 44, true},
                    JudgedCase{"GSharp2InAAnOctaveUp", "A", G2, Accidental::None, 56, true},
                    JudgedCase{"G2UnalteredInAAnOctaveUpIsWrong", "A", G2, Accidental::None, 55, false},
                    JudgedCase{"AFlat2InEbAnOctaveUp", "Eb", A2, Accidental::None, 56, true},
                    JudgedCase{"AFlat2ByASignAnOctaveUp", "C", A2, Accidental::Flat, 56, true},
                    JudgedCase{"GSharp2ByASignAnOctaveUp", "C", G2, Accidental::Sharp, 56, true},
                    // A#2 is above A2: no second octave.
                    JudgedCase{"ASharp2InB", "B", A2, Accidental::None, 46, true},
                    JudgedCase{"ASharp2InBAnOctaveUpIsWrong", "B", A2, Accidental::None, 58, false},
                    JudgedCase{"BFlat2InCbAnOctaveUpIsWrong", "Cb", B2, Accidental::None, 58, false},
                    JudgedCase{"FFlat1InCb", "Cb", F1, Accidental::None, 28, true},
                    JudgedCase{"FFlat1InCbAnOctaveUp", "Cb", F1, Accidental::None, 40, true},
                    JudgedCase{"F1UnalteredInCbAnOctaveUpIsWrong", "Cb", F1, Accidental::None, 41, false},
                    JudgedCase{"FFlat1InCbTwoOctavesUpIsWrong", "Cb", F1, Accidental::None, 52, false},
                    // A natural that lifts the note to A2 leaves it with one octave only.
                    JudgedCase{"NaturalA2InCbAnOctaveUpIsWrong", "Cb", A2, Accidental::Natural, 57, false},
                    JudgedCase{"NaturalA2InFSharpAnOctaveUpIsWrong", "F#", A2, Accidental::Natural, 57, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Judged in a practice, as a student plays ---------------------------------------------------

struct PracticeSetup {
  uint8_t Range = CPosition;
  uint32_t Seed = 0;
} PracticeAt;

// A practice in the setup's range from its seed, with the program's words of the run.
void PractiseInKey() {
  ResetProgramState();
  OpenMidiInterface();
  CheckKeyWords();
  PracticeRange = PracticeAt.Range;
  RandomSeed = PracticeAt.Seed;
  ChoosePracticeKey();
  StartGraphics();
  do {
    pc::ClearDevice();
    AskQuestion();
  } while (!IsQuitKey(AnswerKey));
}

// A seed whose first question in the range is the step with the sign, under the words: the
// program's own draws replayed in the order the practice makes them.
std::optional<uint32_t> SeedAsking(const std::vector<std::string>& words, uint8_t range, StaffStep step,
                                   Accidental sign) {
  ReadWords(words);
  PracticeRange = range;
  for (uint32_t seed = 1; seed < 100'000; ++seed) {
    RandomSeed = seed;
    ChoosePracticeKey();
    const StaffStep asked = ChooseStaffStep();
    ChooseClef(asked);
    if (asked == step && ChooseAccidental(asked) == sign) return seed;
  }
  return std::nullopt;
}

struct SessionCase {
  const char* Name = "";
  std::vector<std::string> Words;
  uint8_t Range = CPosition;
  StaffStep Step = 0;
  Accidental Sign = Accidental::None;
  uint8_t Target = 0;           // the note to play, worked out by hand
  std::vector<uint8_t> Played;  // every note but the last is wrong
};

class KeySessions : public testing::TestWithParam<SessionCase> {};

TEST_P(KeySessions, GivenAnAlteredNoteAskedWhenWrongNotesThenTheRightOneArePlayedThenEachEventHeard) {
  const SessionCase& c = GetParam();
  std::optional<uint32_t> seed = SeedAsking(c.Words, c.Range, c.Step, c.Sign);
  ASSERT_TRUE(seed) << "no seed asks this question first";
  PracticeAt = {.Range = c.Range, .Seed = *seed};
  const std::string off{AllNotesOff};
  std::vector<std::string> lines{"expect-midi-out " + off};
  std::string heard;
  for (size_t i = 0; i < c.Played.size(); ++i) {
    lines.push_back("midi 90 " + Hex(c.Played[i]) + " 40");
    heard += off + " " + std::string(i + 1 < c.Played.size() ? WrongEvent : RightEvent) + " ";
  }
  lines.push_back("key Esc");
  lines.push_back("expect-midi-out " + heard + off);
  host::HostOptions options;
  options.ProgramWords = c.Words;
  std::vector<AnswerVerdict> told;
  AnswerVerdictListener = [&](const AnswerVerdict& verdict) { told.push_back(verdict); };

  auto run = host::RunScript(Script(lines), &PractiseInKey, options);
  AnswerVerdictListener = nullptr;

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(told.size(), c.Played.size());
  EXPECT_EQ(told.front().Asked, c.Target);
  EXPECT_TRUE(told.back().Right);
  EXPECT_EQ(SessionScore.Asked, 1);
  EXPECT_EQ(SessionScore.RightFirstTime, c.Played.size() == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Practice, KeySessions,
    testing::Values(
        SessionCase{"FInGPlayedNaturalThenSharp", {"KEY=G"}, CPosition, F4, Accidental::None, 66, {65, 66}},
        SessionCase{"NaturalFInGPlayedSharpThenNatural",
                    {"KEY=G", "ACCIDENTALS"}, CPosition, F4, Accidental::Natural, 65, {66, 65}},
        SessionCase{"BInBbPlayedNaturalThenFlat", {"KEY=bb"}, MiddleCPosition, B3, Accidental::None, 58, {59, 58}},
        SessionCase{"CInCbPlayedAsCThenB", {"KEY=Cb"}, MiddleCPosition, C4, Accidental::None, 59, {60, 59}},
        SessionCase{"BInCSharpPlayedAsBThenC", {"KEY=C#"}, MiddleCPosition, B3, Accidental::None, 60, {59, 60}},
        SessionCase{"FlatEInCPlayedNaturalThenFlat",
                    {"ACCIDENTALS", "KEY=C"}, CPosition, E4, Accidental::Flat, 63, {64, 63}},
        SessionCase{"SharpCInDPlayedAtOnce", {"KEY=D"}, CPosition, C4, Accidental::None, 61, {61}},
        // Low notes: also right an octave higher, the altered octave only.
        SessionCase{"GSharp2InAPlayedUnalteredThenAnOctaveUp",
                    {"KEY=A"}, BelowStaff, G2, Accidental::None, 44, {55, 43, 56}},
        SessionCase{"AFlat2InEbAnOctaveUp", {"KEY=Eb"}, BassClefAndBelow, A2, Accidental::None, 44, {56}},
        SessionCase{"ASharp2InBNotAnOctaveUp", {"KEY=B"}, BassClefAndBelow, A2, Accidental::None, 46, {58, 46}},
        SessionCase{"FFlat1InCbPlayedAsFThenAnOctaveUp",
                    {"KEY=Cb"}, BelowStaff, F1, Accidental::None, 28, {41, 29, 40}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The draws ----------------------------------------------------------------------------------

constexpr uint32_t DrawSeed = 0x13579BDF;

struct Drawn {
  StaffStep Step = 0;
  Accidental Sign = Accidental::None;
};

// The questions a practice draws from the seed, as AskQuestion draws them; or the step and clef
// draws alone, as a practice drew them before there were signs.
std::vector<Drawn> Draw(uint8_t range, uint32_t seed, int count, bool withSigns = true) {
  PracticeRange = range;
  RandomSeed = seed;
  std::vector<Drawn> drawn;
  for (int i = 0; i < count; ++i) {
    const StaffStep step = ChooseStaffStep();
    ChooseClef(step);
    drawn.push_back({step, withSigns ? ChooseAccidental(step) : Accidental::None});
  }
  return drawn;
}

struct SameDrawsCase {
  const char* Name = "";
  std::vector<std::string> Words;
  uint8_t Range = CPosition;
};

class DrawsWithoutAccidentals : public testing::TestWithParam<SameDrawsCase> {};

TEST_P(DrawsWithoutAccidentals, GivenNoAccidentalsWordWhenQuestionsAreDrawnThenTheSameStepsAsWithoutWordsAndNoSigns) {
  ReadWords({});
  const std::vector<Drawn> plain = Draw(GetParam().Range, DrawSeed, 500, false);
  const uint32_t seedAfter = RandomSeed;
  ReadWords(GetParam().Words);
  const std::vector<Drawn> inKey = Draw(GetParam().Range, DrawSeed, 500);

  EXPECT_EQ(RandomSeed, seedAfter);
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(inKey[i].Step, plain[i].Step) << "question " << i + 1;
    EXPECT_EQ(inKey[i].Sign, Accidental::None) << "question " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Words, DrawsWithoutAccidentals,
                         testing::Values(SameDrawsCase{"NoWords", {}, CPosition},
                                         SameDrawsCase{"SharpKey", {"KEY=F#"}, AllNotes},
                                         SameDrawsCase{"FlatKeyWithMiddleCsClefDraw", {"KEY=Ab"}, MiddleCPosition},
                                         SameDrawsCase{"FocusAndKey", {"FOCUS", "KEY=Db"}, BassClefAndBelow}),
                         [](const auto& info) { return std::string(info.param.Name); });

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// KEY=C has no signature: the screen and the bytes are those of a practice without the word.
TEST(KeyOfC, GivenKeyOfCWordWhenPractisingThenThePicturesAndBytesOfAPracticeWithoutIt) {
  PracticeAt = {.Range = CPosition, .Seed = DrawSeed};
  const std::vector<uint8_t> notes = answer_test::NotesAsked(DrawSeed, CPosition, 2);
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "key-of-c";
  std::filesystem::create_directories(folder);
  auto runWith = [&](const std::string& name, std::vector<std::string> words) {
    host::HostOptions options;
    options.ProgramWords = std::move(words);
    options.MidiLog = (folder / (name + ".log")).string();
    const std::string first = (folder / (name + "-1.png")).string(), second = (folder / (name + "-2.png")).string();
    return host::RunScript(Script({"dump-png " + first, "midi 90 " + Hex(notes[0]) + " 40", "dump-png " + second,
                                   "midi 90 " + Hex(static_cast<uint8_t>(notes[1] + 1)) + " 40", "key Esc"}),
                           &PractiseInKey, options);
  };

  auto plain = runWith("plain", {});
  auto inC = runWith("in-c", {"key=c"});

  EXPECT_EQ(plain.ExitCode, 0) << plain.Errors;
  EXPECT_EQ(inC.ExitCode, 0) << inC.Errors;
  for (const char* file : {"-1.png", "-2.png", ".log"}) {
    EXPECT_FALSE(FileBytes(folder / (std::string("plain") + file)).empty()) << file;
    EXPECT_EQ(FileBytes(folder / (std::string("in-c") + file)), FileBytes(folder / (std::string("plain") + file)))
        << file;
  }
}

struct SignsCase {
  const char* Name = "";
  const char* Key = "C";
  uint8_t Range = CPosition;
  std::set<Accidental> Signs;  // the signs the key can give at all
};

class AccidentalDraws : public testing::TestWithParam<SignsCase> {};

// Pitch classes of the natural notes that a sharp or a flat may not be written on.
constexpr std::array<int, 2> NoSharpOn{4, 11};  // E, B: no E# or B#
constexpr std::array<int, 2> NoFlatOn{0, 5};    // C, F: no Cb or Fb

TEST_P(AccidentalDraws, GivenAccidentalsWhen10000QuestionsAreDrawnThenAboutOneInThreeSignedEachChangingThePitchBySemitone) {
  const SignsCase& c = GetParam();
  ReadWords({"KEY=" + std::string(c.Key), "ACCIDENTALS"});
  const uint8_t key = PracticeKey.Key;
  constexpr int Questions = 10'000;
  int signedCount = 0;
  std::set<Accidental> seen;
  for (const Drawn& q : Draw(c.Range, DrawSeed, Questions)) {
    if (q.Sign == Accidental::None) continue;
    ++signedCount;
    seen.insert(q.Sign);
    const int natural = StaffStepToMidiNote(q.Step);
    const int inKey = SoundingNote(key, q.Step, Accidental::None);
    const int written = SoundingNote(key, q.Step, q.Sign);
    ASSERT_NE(written, inKey) << "a sign that changes nothing at step " << int{q.Step};
    ASSERT_LE(std::abs(written - natural), 1) << "a double sign at step " << int{q.Step};
    if (q.Sign == Accidental::Sharp) {
      ASSERT_EQ(std::count(NoSharpOn.begin(), NoSharpOn.end(), natural % 12), 0) << "E# or B# at step " << int{q.Step};
    }
    if (q.Sign == Accidental::Flat) {
      ASSERT_EQ(std::count(NoFlatOn.begin(), NoFlatOn.end(), natural % 12), 0) << "Cb or Fb at step " << int{q.Step};
    }
    if (q.Sign == Accidental::Natural) {
      ASSERT_EQ(written, natural);
    }
  }

  EXPECT_GE(signedCount, Questions / 4);
  EXPECT_LE(signedCount, Questions * 2 / 5);
  EXPECT_EQ(seen, c.Signs);
}

INSTANTIATE_TEST_SUITE_P(
    KeysAndRanges, AccidentalDraws,
    testing::Values(SignsCase{"CPositionInC", "C", CPosition, {Accidental::Sharp, Accidental::Flat}},
                    SignsCase{"AllNotesInG", "G", AllNotes, {Accidental::Sharp, Accidental::Flat, Accidental::Natural}},
                    SignsCase{"BelowStaffInBb", "Bb", BelowStaff, {Accidental::Sharp, Accidental::Flat, Accidental::Natural}},
                    SignsCase{"TrebleAndAboveInE", "E", TrebleClefAndAbove,
                              {Accidental::Sharp, Accidental::Flat, Accidental::Natural}},
                    SignsCase{"MiddleCInAb", "Ab", MiddleCPosition,
                              {Accidental::Sharp, Accidental::Flat, Accidental::Natural}},
                    // Every letter altered: only naturals are left.
                    SignsCase{"OnStaffInCSharp", "C#", OnStaff, {Accidental::Natural}},
                    SignsCase{"BassAndBelowInCb", "Cb", BassClefAndBelow, {Accidental::Natural}}),
    [](const auto& info) { return std::string(info.param.Name); });

// KEY=ANY draws its key from the seed the start reads from the clock.
TEST(AnyKey, GivenKeyAnyWhenStarted300TimesAtDifferentMomentsThenEveryKeyIsDrawn) {
  std::map<std::string_view, int> drawn;
  for (int start = 0; start < 300; ++start) {
    pc::VirtualClock clock;
    // Starts a little over a minute apart through a day, each at its own hundredth.
    clock.SetTimeOfDay(start * 287'130'000LL + start % 100 * 10'000);
    pc::Machine machine({.ProgramWords = {"KEY=ANY"}, .Clock = &clock});
    pc::MachineScope scope(machine);
    ResetProgramState();
    CheckKeyWords();
    SeedRandomFromClock();
    ChoosePracticeKey();
    ASSERT_TRUE(PracticeKey.Any);
    ++drawn[MajorKeys[PracticeKey.Key].Name];
  }

  for (const MajorKey& key : MajorKeys) EXPECT_GT(drawn[key.Name], 0) << key.Name;
}

}  // namespace
