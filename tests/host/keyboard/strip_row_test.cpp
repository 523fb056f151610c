// The line under the piano keys: its parts, and how it shortens where the row is narrow.
#include "host/keyboard/strip_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keyboard/piano_keys.h"

namespace {

using host::StripRowFacts;

const StripRowFacts WindowOn{.PianoKeysUsable = true, .PianoKeysOn = true, .Octave = {}, .StripKey = true,
                             .Sound = "answers on the built-in synth", .Words = {"FOCUS"}};

struct RowCase {
  const char* Name = "";
  StripRowFacts Facts;
  int Columns = 0;
  std::string Line;
};

class StripRow : public testing::TestWithParam<RowCase> {};

TEST_P(StripRow, GivenFactsAndAWidthWhenTheLineIsMadeThenTheLeastNeededPartsGoFirstAndNoneIsCut) {
  const RowCase& c = GetParam();
  std::string line = host::StripRowLine(c.Facts, c.Columns);
  EXPECT_EQ(line, c.Line);
  EXPECT_LE(host::Utf8Length(line), c.Columns);
}

const StripRowFacts TerminalOff{.PianoKeysUsable = true, .Octave = "Z is C3", .Sound = "silent: no output device", .Words = {}};
const StripRowFacts NoInterface{.Octave = {}, .Sound = "silent: the built-in synth is off (--synth=off)", .Words = {}};

INSTANTIATE_TEST_SUITE_P(
    Widths, StripRow,
    testing::Values(
        RowCase{"WholeAt101", WindowOn, 101,
                "F12: piano keys off · PgUp/PgDn octave · F11 strip · Esc ends · answers on the built-in synth · FOCUS"},
        RowCase{"F11GoesFirst", WindowOn, 100,
                "F12: piano keys off · PgUp/PgDn octave · Esc ends · answers on the built-in synth · FOCUS"},
        RowCase{"ThenEsc", WindowOn, 88, "F12: piano keys off · PgUp/PgDn octave · answers on the built-in synth · FOCUS"},
        RowCase{"ThenTheWords", WindowOn, 77, "F12: piano keys off · PgUp/PgDn octave · answers on the built-in synth"},
        RowCase{"ThenTheOctave", WindowOn, 69, "F12: piano keys off · answers on the built-in synth"},
        RowCase{"ThenWhatPlays", WindowOn, 50, "F12: piano keys off"},
        RowCase{"AlonePartCutBetweenWords", WindowOn, 16, "F12: piano keys"},
        RowCase{"AWordLongerThanTheRowCut", WindowOn, 2, "F1"},
        RowCase{"NoRoomAtAll", WindowOn, 0, ""},
        RowCase{"PianoKeysOffSaysHowToTurnThemOn", TerminalOff, 80, "F12: piano keys on · Esc ends · silent: no output device"},
        RowCase{"TheOctaveWhereNoStripShowsIt",
                StripRowFacts{.PianoKeysUsable = true, .PianoKeysOn = true, .Octave = "Z is C4", .Sound = {}, .Words = {}}, 80,
                "F12: piano keys off · PgUp/PgDn octave, Z is C4 · Esc ends"},
        // Without an interface the row says why no key answers, before all else.
        RowCase{"NoInterfaceSaysWhyNoKeyAnswers", NoInterface, 110,
                "no MIDI interface: piano keys cannot answer · Esc ends · silent: the built-in synth is off (--synth=off)"},
        RowCase{"NoInterfaceStaysLongest", NoInterface, 60, "no MIDI interface: piano keys cannot answer"},
        // The page's buttons turn the piano keys and the strip on and off: the row says which.
        RowCase{"AButtonForThePianoKeys",
                StripRowFacts{.PianoKeysUsable = true, .PianoKeysOn = true, .Octave = {}, .StripKey = false,
                              .Sound = "answers on Synth", .Words = {}, .PianoToggle = {}},
                80, "piano keys on · PgUp/PgDn octave · Esc ends · answers on Synth"},
        RowCase{"AButtonForThePianoKeysOff",
                StripRowFacts{.PianoKeysUsable = true, .PianoKeysOn = false, .Octave = {}, .StripKey = false,
                              .Sound = {}, .Words = {}, .PianoToggle = {}},
                80, "piano keys off · Esc ends"},
        // On a touch screen the on-screen End key ends the practice; no keys move the octave.
        RowCase{"ATouchScreenSaysWhatToTouch",
                StripRowFacts{.PianoKeysUsable = true, .PianoKeysOn = true, .Octave = {}, .StripKey = false,
                              .Sound = "answers on Synth", .Words = {}, .PianoToggle = {}, .Touch = true},
                80, "piano keys on · End ends · answers on Synth"},
        // A microphone's state comes first and goes last.
        RowCase{"ListeningFirst",
                StripRowFacts{.PianoKeysUsable = true, .PianoKeysOn = false, .Octave = {}, .Sound = "answers on the built-in synth",
                              .Words = {}, .Listening = "listening: C4"},
                80, "listening: C4 · F12: piano keys on · Esc ends · answers on the built-in synth"},
        RowCase{"ListeningStaysLongest",
                StripRowFacts{.PianoKeysUsable = true, .PianoKeysOn = false, .Octave = {}, .Sound = {}, .Words = {},
                              .Listening = "too quiet"},
                20, "too quiet"}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.Name); });

TEST(StripRow, GivenProgramWordsWhenThoseInForceAreTakenThenThePracticeWordsOnceInCapitals) {
  EXPECT_EQ(host::PracticeWordsInForce({"focus", "VGA", "Focus", "MAN"}), std::vector<std::string>{"FOCUS"});
  EXPECT_TRUE(host::PracticeWordsInForce({"VGA1", "FOCUSED"}).empty());
}

struct KeyOfCase {
  int OctavesUp = 0;
  int Note = 0;
  char Key = 0;  // 0: no key plays it
};

class PianoKeyOf : public testing::TestWithParam<KeyOfCase> {};

TEST_P(PianoKeyOf, GivenTheRowsAtAnOctaveWhenANotesKeyIsAskedThenTheLetterThatPlaysIt) {
  host::PianoKeys keys;
  for (int up = 0; up < GetParam().OctavesUp; ++up) keys.OctaveUp();
  std::optional<char> key = keys.KeyOf(GetParam().Note);
  EXPECT_EQ(key.value_or(0), GetParam().Key);
  if (key) {
    EXPECT_EQ(keys.NoteOf(*key), GetParam().Note);
  }
}

INSTANTIATE_TEST_SUITE_P(Notes, PianoKeyOf,
                         testing::Values(KeyOfCase{0, 48, 'Z'}, KeyOfCase{0, 49, 'S'}, KeyOfCase{0, 59, 'M'},
                                         // The upper row's C: Q, though the comma plays it too.
                                         KeyOfCase{0, 60, 'Q'}, KeyOfCase{0, 61, '2'}, KeyOfCase{0, 76, 'P'},
                                         KeyOfCase{0, 47, 0}, KeyOfCase{0, 77, 0}, KeyOfCase{1, 60, 'Z'},
                                         KeyOfCase{1, 88, 'P'}));

}  // namespace
