// The host's option reader: the hint for a value written after a space instead of "=", --help's
// program words, and the words in force that the start-up line names.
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
  std::istringstream usage(host::UsageText());
  std::vector<std::string> lines;
  for (std::string line; std::getline(usage, line);) lines.push_back(line);
  auto options = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("  --help"); });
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
                    InForceCase{"UnknownWordsPassedOver", {"FOCSU", "VGA3"}, "(passed over: FOCSU, VGA3)"},
                    InForceCase{"BothKinds", {"cga", "-x"}, "program words CGA (passed over: -x)"},
                    InForceCase{"KeyAsMusiciansWriteIt", {"key=bb", "accidentals"}, "program words KEY=Bb, ACCIDENTALS"},
                    InForceCase{"TheLastKeyCounts", {"KEY=G", "vga2", "Key=any", "focus"},
                                "program words FOCUS, KEY=ANY, VGA2"},
                    InForceCase{"KeyWithoutItsNamePassedOver", {"KEY", "ACCIDENTAL"}, "(passed over: KEY, ACCIDENTAL)"}),
    [](const testing::TestParamInfo<InForceCase>& info) { return std::string(info.param.Name); });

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
