/*
 * Checks the words a page starts the program with: the first bad one comes back together with a
 * sentence saying what is wrong, and good words give nothing. One test runs over a table of cases,
 * each comparing the word and the full sentence.
 */
#include "host/web/web_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct RefusalCase {
  const char* Name;
  std::vector<std::string> Words;
  // Empty when all the words are accepted.
  std::optional<host::StartRefusal> Refusal;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// contents.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class StartRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(StartRefusals, GivenThePagesWordsWhenTheStartIsCheckedThenTheFirstBadWordAndWhatIsWrongWithIt) {
  EXPECT_EQ(host::RefusalOf(GetParam().Words), GetParam().Refusal);
}

// The end of the sentence for a bad key. It has to match letter for letter, order included.
const std::string Keys = "C, G, D, A, E, B, F#, C#, F, Bb, Eb, Ab, Db, Gb, Cb, or ANY";

// A plain unknown word such as NOSUCHWORD passes, while an unknown word with dashes is refused.
// The order of the words decides which refusal is given: in TheFirstOfTwo, KEY=C is good, so
// --adapter=foo is reported and KEY=H after it is not. A value left out after "=" and one written
// as the next word get different sentences, the second quoting that next word in its advice.
INSTANTIATE_TEST_SUITE_P(
    Words, StartRefusals,
    testing::Values(
        RefusalCase{"None", {}, std::nullopt},
        RefusalCase{"AllGood", {"FOCUS", "KEY=Bb", "--keyboard-strip=off", "NOSUCHWORD"}, std::nullopt},
        RefusalCase{"NoSuchKey", {"FOCUS", "KEY=H"}, host::StartRefusal{"KEY=H", "KEY=H names no key: the keys are " + Keys}},
        RefusalCase{"UnknownOption", {"--frobnicate"}, host::StartRefusal{"--frobnicate", "--frobnicate is no word Clavimar knows"}},
        RefusalCase{"UnknownAdapter",
                    {"--adapter=foo"},
                    host::StartRefusal{"--adapter=foo", "--adapter=foo cannot be taken: unknown display adapter"}},
        RefusalCase{"StripNeitherOnNorOff",
                    {"--keyboard-strip=maybe"},
                    host::StartRefusal{"--keyboard-strip=maybe", "--keyboard-strip=maybe cannot be taken: the keyboard strip is on or off"}},
        RefusalCase{"FlagWithAValue", {"--no-mouse=yes"}, host::StartRefusal{"--no-mouse=yes", "--no-mouse=yes takes no value after \"=\""}},
        RefusalCase{"ValueMissing", {"--soundfont="}, host::StartRefusal{"--soundfont=", "--soundfont= needs a value after \"=\""}},
        RefusalCase{"ValueAsTheNextWord",
                    {"--midi-out", "fluid"},
                    host::StartRefusal{"--midi-out", "--midi-out needs its value after \"=\" (write --midi-out=fluid)"}},
        RefusalCase{"TheFirstOfTwo", {"KEY=C", "--adapter=foo", "KEY=H"},
                    host::StartRefusal{"--adapter=foo", "--adapter=foo cannot be taken: unknown display adapter"}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.Name); });

}  // namespace
