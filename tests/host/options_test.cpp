// The host's option reader: the hint for a value written after a space instead of "=", --help's
// program words and data folder, the words in force that the start-up line names, and the lines
// for the words passed over.
#include "host/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graphics_start.h"
#include "practice/key_signature.h"

namespace {

struct MistakeCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Error;
};

void PrintTo(const MistakeCase& c, std::ostream* out) { *out << c.Name; }

class OptionMistakes : public testing::TestWithParam<MistakeCase> {};

TEST_P(OptionMistakes, GivenABadOptionWhenParsedThenTheMessageSaysHowToWriteIt) {
  host::HostOptions options;
  std::string error;

  EXPECT_FALSE(host::ParseOptions(GetParam().Args, options, error));
  EXPECT_EQ(error, GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionMistakes,
    testing::Values(
        MistakeCase{"TwoWords", {"--midi-out", "fluid"},
                    "clavimar: the value goes after \"=\": --midi-out fluid (write --midi-out=fluid)"},
        MistakeCase{"TwoWordsAfterOthers", {"VGA2", "--no-mouse", "--synth", "on", "FOCUS"},
                    "clavimar: the value goes after \"=\": --synth on (write --synth=on)"},
        MistakeCase{"EqualsThenASpace", {"--midi-in=", "keystation"},
                    "clavimar: the value goes after \"=\": --midi-in= keystation (write --midi-in=keystation)"},
        MistakeCase{"OneQuotedWord", {"--midi-out fluid"},
                    "clavimar: the value goes after \"=\": --midi-out fluid (write --midi-out=fluid)"},
        MistakeCase{"SpacesAroundEquals", {"--midi-out = USB MIDI"},
                    "clavimar: the value goes after \"=\": --midi-out = USB MIDI (write --midi-out=USB MIDI)"},
        // No hint where "=" would not make the option good either.
        MistakeCase{"ValueTheOptionRefuses", {"--synth", "maybe"}, "clavimar: the synth is auto, on or off: --synth (see --help)"},
        MistakeCase{"NextIsAnOption", {"--midi-in", "--midi=none"}, "clavimar: option needs a value: --midi-in (see --help)"},
        MistakeCase{"LastWord", {"VGA", "--midi-in"}, "clavimar: option needs a value: --midi-in (see --help)"},
        MistakeCase{"FlagWithAWord", {"--no-mouse yes"}, "clavimar: unknown option: --no-mouse yes (see --help)"},
        MistakeCase{"UnknownOptionWithAWord", {"--colour", "red"}, "clavimar: unknown option: --colour (see --help)"}),
    [](const testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.Name); });

struct ListeningCase {
  const char* Name;
  std::string Arg;
  bool Good;
  double A4 = 440.0;
  int Transpose = 0;
};

void PrintTo(const ListeningCase& c, std::ostream* out) { *out << c.Name; }

class ListeningOptions : public testing::TestWithParam<ListeningCase> {};

TEST_P(ListeningOptions, GivenATuningOrTranspositionWhenParsedThenOnlyItsWholeRangeIsTaken) {
  host::HostOptions options;
  std::string error;

  EXPECT_EQ(host::ParseOptions({GetParam().Arg}, options, error), GetParam().Good) << error;
  EXPECT_EQ(options.A4, GetParam().A4);
  EXPECT_EQ(options.Transpose, GetParam().Transpose);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListeningOptions,
    testing::Values(ListeningCase{"BaroqueTuning", "--a4=415", true, 415.0},
                    ListeningCase{"FractionalTuning", "--a4=442.5", true, 442.5},
                    ListeningCase{"HighestTuning", "--a4=466", true, 466.0},
                    ListeningCase{"TuningTooLow", "--a4=414.9", false},
                    ListeningCase{"TuningNotANumber", "--a4=nan", false},
                    ListeningCase{"TuningWithUnit", "--a4=440Hz", false},
                    ListeningCase{"TuningEmpty", "--a4=", false},
                    ListeningCase{"GuitarOctave", "--transpose=12", true, 440.0, 12},
                    ListeningCase{"ClarinetWithPlus", "--transpose=+2", true, 440.0, 2},
                    ListeningCase{"DownTwoOctaves", "--transpose=-24", true, 440.0, -24},
                    ListeningCase{"TooFar", "--transpose=25", false},
                    ListeningCase{"NotWhole", "--transpose=1.5", false},
                    ListeningCase{"SignTwice", "--transpose=+-2", false}),
    [](const testing::TestParamInfo<ListeningCase>& info) { return std::string(info.param.Name); });

TEST(OptionWords, GivenAnAudioInputWhenParsedThenItIsKeptAsWrittenAndOffByDefault) {
  host::HostOptions options;
  std::string error;
  EXPECT_EQ(options.AudioIn, "off");

  ASSERT_TRUE(host::ParseOptions({"--audio-in=USB Audio"}, options, error)) << error;
  EXPECT_EQ(options.AudioIn, "USB Audio");
  EXPECT_FALSE(host::ParseOptions({"--audio-in="}, options, error));
}

struct HelpFolderCase {
  const char* Name;
  std::string Folder;
  std::string Line;
};

void PrintTo(const HelpFolderCase& c, std::ostream* out) { *out << c.Name; }

class HelpFolder : public testing::TestWithParam<HelpFolderCase> {};

TEST_P(HelpFolder, GivenTheDataFolderInUseThenHelpNamesItOnALineOfItsOwn) {
  std::istringstream usage(host::UsageText(GetParam().Folder));
  std::vector<std::string> lines;
  for (std::string line; std::getline(usage, line);) lines.push_back(line);

  EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().Line), lines.end()) << host::UsageText(GetParam().Folder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelpFolder,
    testing::Values(HelpFolderCase{"Known", "/home/ann/.config/clavimar",
                                   "The data folder (drive C:, clavimar.conf, the history): /home/ann/.config/clavimar"},
                    HelpFolderCase{"NoneKnown", "",
                                   "The data folder (drive C:, clavimar.conf, the history): none known (no home "
                                   "folder; give --drive-c=DIR)"}),
    [](const testing::TestParamInfo<HelpFolderCase>& info) { return std::string(info.param.Name); });

TEST(OptionWords, GivenShortHelpAmongWordsWhenParsedThenItIsHelpAndNoProgramWord) {
  host::HostOptions options;
  std::string error;

  ASSERT_TRUE(host::ParseOptions({"FOCUS", "-h"}, options, error)) << error;
  EXPECT_TRUE(options.Help);
  EXPECT_EQ(options.ProgramWords, (std::vector<std::string>{"FOCUS"}));
}

TEST(OptionWords, GivenAFlagBeforeAProgramWordWhenParsedThenBothStand) {
  host::HostOptions options;
  std::string error;

  ASSERT_TRUE(host::ParseOptions({"--no-mouse", "focus", "--list-midi", "VGA2"}, options, error)) << error;
  EXPECT_FALSE(options.Mouse);
  EXPECT_EQ(options.ProgramWords, (std::vector<std::string>{"focus", "VGA2"}));
}

TEST(OptionWords, GivenTheProgramsGraphicsWordsThenTheWordListHasTheSameAndThePracticeWords) {
  const std::set<std::string> practice{"FOCUS", "KEY=NAME", "ACCIDENTALS"};
  std::set<std::string> program = practice, listed;
  for (const GraphicsKeywordRecord& keyword : GraphicsKeywords) program.insert(std::string(keyword.Keyword));
  for (const host::ProgramWord& word : host::ProgramWordList()) {
    listed.insert(std::string(word.Word));
    EXPECT_EQ(word.Graphics, !practice.contains(std::string(word.Word))) << word.Word;
  }

  EXPECT_EQ(listed, program);
}

TEST(OptionWords, GivenHelpThenEachProgramWordHasALineOfItsOwnAfterTheOptions) {
  std::istringstream usage(host::UsageText("/home/ann/.config/clavimar"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(usage, line);) lines.push_back(line);
  auto options = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("  -h, --help"); });
  ASSERT_NE(options, lines.end());

  for (const host::ProgramWord& word : host::ProgramWordList()) {
    std::string start = "  " + std::string(word.Word) + " ";
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    ASSERT_NE(at, lines.end()) << word.Word;
    EXPECT_GT(at, options) << word.Word;
    EXPECT_NE(at->find(word.Does), std::string::npos) << *at;
    EXPECT_LT(at->size(), 80U) << *at;
  }
}

struct KeyWordCase {
  const char* Word;
  bool Taken;
};

class KeyWords : public testing::TestWithParam<KeyWordCase> {};

TEST_P(KeyWords, GivenKeyWordWhenParsedThenAKeyOrAnyTakenAndAnyOtherNameRefusedWithTheKeys) {
  host::HostOptions options;
  std::string error;

  const bool taken = host::ParseOptions({"focus", GetParam().Word}, options, error);

  EXPECT_EQ(taken, GetParam().Taken) << error;
  if (taken) {
    EXPECT_EQ(options.ProgramWords.back(), GetParam().Word);
  } else {
    EXPECT_EQ(error, "clavimar: no such key: " + std::string(GetParam().Word) +
                         " (keys: C G D A E B F# C# F Bb Eb Ab Db Gb Cb, or ANY)");
  }
}

INSTANTIATE_TEST_SUITE_P(Words, KeyWords,
                         testing::Values(KeyWordCase{"KEY=C", true}, KeyWordCase{"key=bb", true},
                                         KeyWordCase{"Key=F#", true}, KeyWordCase{"KEY=cB", true},
                                         KeyWordCase{"KEY=any", true}, KeyWordCase{"KEY=H", false},
                                         KeyWordCase{"KEY=", false}, KeyWordCase{"KEY=E#", false},
                                         KeyWordCase{"key=C major", false}, KeyWordCase{"KEY=G=", false}),
                         [](const testing::TestParamInfo<KeyWordCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.Word)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_" + std::to_string(info.index);
                         });

struct InForceCase {
  const char* Name;
  std::vector<std::string> Words;
  std::string Said;
};

void PrintTo(const InForceCase& c, std::ostream* out) { *out << c.Name; }

class WordsInForce : public testing::TestWithParam<InForceCase> {};

TEST_P(WordsInForce, GivenProgramWordsThenTheStartUpLineNamesThoseTheProgramTakes) {
  EXPECT_EQ(host::WordsInForce(GetParam().Words), GetParam().Said);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordsInForce,
    testing::Values(InForceCase{"None", {}, ""},
                    InForceCase{"FocusInAnyCase", {"focus"}, "program words FOCUS"},
                    InForceCase{"TheLastGraphicsWordCounts", {"VGA2", "Focus", "herc"}, "program words FOCUS, HERC"},
                    InForceCase{"ManualChoice", {"man"}, "program words MAN"},
                    InForceCase{"UnknownWordsLeftToTheirOwnLine", {"FOCSU", "VGA3"}, ""},
                    InForceCase{"BothKinds", {"cga", "-x"}, "program words CGA"},
                    InForceCase{"KeyAsMusiciansWriteIt", {"key=bb", "accidentals"}, "program words KEY=Bb, ACCIDENTALS"},
                    InForceCase{"TheLastKeyCounts", {"KEY=G", "vga2", "Key=any", "focus"},
                                "program words FOCUS, KEY=ANY, VGA2"},
                    InForceCase{"KeyWithoutItsNameLeftToTheirOwnLine", {"KEY", "ACCIDENTAL", "focus"}, "program words FOCUS"}),
    [](const testing::TestParamInfo<InForceCase>& info) { return std::string(info.param.Name); });

struct PassedOverCase {
  const char* Name;
  std::vector<std::string> Words;
  std::vector<std::string> Lines;
};

void PrintTo(const PassedOverCase& c, std::ostream* out) { *out << c.Name; }

class PassedOver : public testing::TestWithParam<PassedOverCase> {};

TEST_P(PassedOver, GivenWordsTheProgramPassesOverThenALineNamesThemAndEachNearMissSaysWhichWord) {
  EXPECT_EQ(host::PassedOverLines(GetParam().Words), GetParam().Lines);
}

const std::string NotAWord = " (not a program word; see --help)";

INSTANTIATE_TEST_SUITE_P(
    Table, PassedOver,
    testing::Values(
        PassedOverCase{"EveryWordCounts", {"focus", "KEY=Bb", "VGA2", "man"}, {}},
        PassedOverCase{"TheIssuesExample", {"foo", "ACCIDENTAL", "FOCUS"},
                       {"passed over: foo, ACCIDENTAL" + NotAWord, "ACCIDENTAL: did you mean ACCIDENTALS?"}},
        PassedOverCase{"NearMissInAnyCase", {"fokus"}, {"passed over: fokus" + NotAWord, "fokus: did you mean FOCUS?"}},
        PassedOverCase{"TwoLettersSwapped", {"ACCIDENTLAS"},
                       {"passed over: ACCIDENTLAS" + NotAWord, "ACCIDENTLAS: did you mean ACCIDENTALS?"}},
        PassedOverCase{"TwoEditsInALongWord", {"acidentalz"},
                       {"passed over: acidentalz" + NotAWord, "acidentalz: did you mean ACCIDENTALS?"}},
        PassedOverCase{"ThreeEditsTooMany", {"ACCIDENT"}, {"passed over: ACCIDENT" + NotAWord}},
        PassedOverCase{"ShortWordOneEditOnly", {"A", "VGB3"}, {"passed over: A, VGB3" + NotAWord}},
        PassedOverCase{"TheNearestFirstListed", {"VGA3"}, {"passed over: VGA3" + NotAWord, "VGA3: did you mean VGA?"}},
        PassedOverCase{"KeyNameKeepsItsValue", {"kye=G"}, {"passed over: kye=G" + NotAWord, "kye=G: did you mean KEY=G?"}},
        PassedOverCase{"KeyWithoutItsValue", {"KEY"}, {"passed over: KEY" + NotAWord, "KEY: did you mean KEY=NAME?"}},
        PassedOverCase{"ValueOnAWordWithout", {"FOCUS=1"}, {"passed over: FOCUS=1" + NotAWord, "FOCUS=1: did you mean FOCUS?"}},
        PassedOverCase{"NotAWordAtAll", {"-x"}, {"passed over: -x" + NotAWord}}),
    [](const testing::TestParamInfo<PassedOverCase>& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

struct ShownWordsCase {
  const char* Name;
  std::vector<std::string> InForce;
  bool Any;
  bool KeyDrawn;
  std::vector<std::string> Shown;
};

void PrintTo(const ShownWordsCase& c, std::ostream* out) { *out << c.Name; }

class PracticeWordsShown : public testing::TestWithParam<ShownWordsCase> {};

// KEY=ANY draws G here (the second key of the circle of fifths).
TEST_P(PracticeWordsShown, GivenTheWordsInForceWhenARowShowsThemThenKeyAnyNamesTheKeyItDrew) {
  const ShownWordsCase& c = GetParam();
  PracticeKey = {.Given = true, .Any = c.Any, .Key = 1, .Accidentals = false};
  EXPECT_EQ(host::PracticeWordsShown(c.InForce, c.KeyDrawn), c.Shown);
  ResetPracticeKey();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PracticeWordsShown,
    testing::Values(ShownWordsCase{"Drawn", {"FOCUS", "KEY=ANY", "ACCIDENTALS"}, true, true,
                                   {"FOCUS", "KEY=ANY: G", "ACCIDENTALS"}},
                    ShownWordsCase{"NotYetDrawn", {"KEY=ANY"}, true, false, {"KEY=ANY"}},
                    ShownWordsCase{"AKeyNamed", {"KEY=G"}, false, true, {"KEY=G"}},
                    ShownWordsCase{"NoKeyWord", {"FOCUS"}, false, true, {"FOCUS"}}),
    [](const testing::TestParamInfo<ShownWordsCase>& info) { return std::string(info.param.Name); });

}  // namespace
