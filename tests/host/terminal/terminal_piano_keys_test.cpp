#include "host/terminal/terminal_piano_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::TerminalPianoKeys;
using pc::Keystroke;
using Message = std::vector<uint8_t>;
using MessageList = std::vector<Message>;

constexpr int64_t NoteTime = TerminalPianoKeys::NoteTime, HeldTime = TerminalPianoKeys::HeldTime;
constexpr Keystroke PgUp{0, 73}, PgDn{0, 81}, CtrlPgUp{0, 132}, Esc{27, 1}, Enter{13, 28}, Space{' ', 57};
constexpr Keystroke Up{0, 72}, AltQ{0, 16};

Keystroke Key(char character) { return {static_cast<uint8_t>(character), 0}; }
Message On(uint8_t note) { return {0x90, note, 0x40}; }
Message Off(uint8_t note) { return {0x80, note, 0x40}; }

// The piano keys with every message they play kept, as the host would play them.
struct Played {
  MessageList Messages;
  TerminalPianoKeys Keys{true, [this](std::span<const uint8_t> message) {
                           Messages.emplace_back(message.begin(), message.end());
                         }};

  // A key as the host hands it over at `now`: the note due to end first ends.
  bool Press(Keystroke key, int64_t now, bool graphics = true) {
    Keys.Settle(graphics, now);
    return Keys.Take(key, graphics, now);
  }
};

struct KeyCase {
  const char* Name;
  Keystroke Key;
  bool Graphics;
  MessageList Messages;  // none: the key is the program's
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }

class TerminalPianoKey : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalPianoKey, GivenPianoKeysOnWhenKeyTypedThenNoteOnTakenOrKeyLeftForProgram) {
  Played played;
  bool taken = played.Press(GetParam().Key, 0, GetParam().Graphics);
  EXPECT_EQ(taken, !GetParam().Messages.empty());
  EXPECT_EQ(played.Messages, GetParam().Messages);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalPianoKey,
    testing::Values(KeyCase{"LowerRowC", Key('z'), true, {On(48)}}, KeyCase{"CapitalSameNote", Key('Z'), true, {On(48)}},
                    KeyCase{"LowerRowB", Key('m'), true, {On(59)}}, KeyCase{"Comma", Key(','), true, {On(60)}},
                    KeyCase{"UpperRowC", Key('Q'), true, {On(60)}}, KeyCase{"UpperRowDigit", Key('2'), true, {On(61)}},
                    KeyCase{"UpperRowE", Key('p'), true, {On(76)}}, KeyCase{"NotARowKey", Key('a'), true, {}},
                    KeyCase{"DigitOffTheRow", Key('4'), true, {}}, KeyCase{"Esc", Esc, true, {}},
                    KeyCase{"Enter", Enter, true, {}}, KeyCase{"Space", Space, true, {}},
                    KeyCase{"CursorKey", Up, true, {}}, KeyCase{"AltQ", AltQ, true, {}},
                    KeyCase{"CtrlPgUp", CtrlPgUp, true, {}}, KeyCase{"TextScreenLetter", Key('z'), false, {}},
                    KeyCase{"TextScreenQ", Key('q'), false, {}}, KeyCase{"TextScreenPgUp", PgUp, false, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

TEST(TerminalPianoKeys, GivenNoteSoundingWhenItsTimeIsUpThenNoteOffAndNoDeadline) {
  Played played;
  played.Press(Key('c'), 1000);
  EXPECT_EQ(played.Keys.Deadline(), 1000 + NoteTime);
  played.Keys.Settle(true, 1000 + NoteTime - 1);
  EXPECT_EQ(played.Messages, (MessageList{On(52)}));
  played.Keys.Settle(true, 1000 + NoteTime);
  EXPECT_EQ(played.Messages, (MessageList{On(52), Off(52)}));
  EXPECT_FALSE(played.Keys.Deadline());
}

struct TypingCase {
  const char* Name;
  std::vector<std::pair<int64_t, char>> Bytes;  // when each byte comes, and its key
  int64_t End;                                  // when the last look is taken
  MessageList Messages;
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.Name; }

class TerminalPianoTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(TerminalPianoTyping, GivenBytesOverTimeWhenTakenThenOneNoteOnForEachKeyPressed) {
  Played played;
  for (auto [when, key] : GetParam().Bytes) played.Press(Key(key), when);
  played.Keys.Settle(true, GetParam().End);
  EXPECT_EQ(played.Messages, GetParam().Messages);
}

// A held key repeats after a wait of 250 to 660 ms in most terminals, then every 30 to 50 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalPianoTyping,
    testing::Values(
        TypingCase{"NextKeyEndsNoteAtOnce", {{0, 'z'}, {1000, 'x'}}, 2000, {On(48), Off(48), On(50)}},
        TypingCase{"RepeatsKeepNoteSounding",
                   {{0, 'v'}, {250'000, 'v'}, {280'000, 'v'}, {310'000, 'v'}},
                   310'000 + NoteTime - 1,
                   {On(53)}},
        TypingCase{"NoteEndsAfterLastRepeat", {{0, 'v'}, {250'000, 'v'}}, 250'000 + NoteTime, {On(53), Off(53)}},
        TypingCase{"RepeatsAfterALongWaitGiveNoNoteOn",
                   {{0, 'v'}, {600'000, 'v'}, {640'000, 'v'}, {680'000, 'v'}},
                   680'000 + HeldTime,
                   {On(53), Off(53)}},
        TypingCase{"CapitalOfTheHeldKeyIsItStill", {{0, 'v'}, {200'000, 'V'}}, 200'000, {On(53)}},
        TypingCase{"PressedAgainOnceReleased", {{0, 'v'}, {HeldTime, 'v'}}, HeldTime, {On(53), Off(53), On(53)}},
        TypingCase{"SameNoteOtherKeyIsANewNote", {{0, ','}, {1000, 'q'}}, 1000, {On(60), Off(60), On(60)}}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.Name); });

TEST(TerminalPianoKeys, GivenNoteSoundingWhenTurnedOffThenNoteEndsAtOnceAndKeysAreTheProgramsUntilOnAgain) {
  Played played;
  played.Press(Key('b'), 0);
  uint64_t changes = played.Keys.Changes();
  played.Keys.Toggle();
  EXPECT_EQ(played.Messages, (MessageList{On(55), Off(55)}));
  EXPECT_FALSE(played.Keys.Deadline());
  EXPECT_NE(played.Keys.Changes(), changes);
  EXPECT_EQ(played.Keys.StatusLine("", {}, 80), "F12: piano keys on \u00B7 Esc ends");
  EXPECT_FALSE(played.Press(Key('b'), 1000));
  EXPECT_FALSE(played.Press(PgUp, 2000));

  played.Keys.Toggle();
  EXPECT_TRUE(played.Press(Key('b'), 3000));  // not the held key any more
  EXPECT_EQ(played.Messages, (MessageList{On(55), Off(55), On(55)}));
}

TEST(TerminalPianoKeys, GivenNoteSoundingWhenGraphicsScreenGoesThenNoteEndsBeforeItsTime) {
  Played played;
  played.Press(Key('w'), 0);
  played.Keys.Settle(false, 1000);
  EXPECT_EQ(played.Messages, (MessageList{On(62), Off(62)}));
  EXPECT_FALSE(played.Keys.Deadline());
}

TEST(TerminalPianoKeys, GivenOctaveShiftedThenRowsMoveAndHeldKeyGivesItsNewNote) {
  Played played;
  EXPECT_EQ(played.Keys.StatusLine("", {}, 80), "F12: piano keys off \u00B7 PgUp/PgDn octave, Z is C3 \u00B7 Esc ends");
  played.Press(Key('z'), 0);
  uint64_t changes = played.Keys.Changes();
  EXPECT_TRUE(played.Press(PgUp, 1000));
  EXPECT_NE(played.Keys.Changes(), changes);
  EXPECT_EQ(played.Keys.StatusLine("", {}, 80), "F12: piano keys off \u00B7 PgUp/PgDn octave, Z is C4 \u00B7 Esc ends");
  played.Press(Key('z'), 2000);
  EXPECT_EQ(played.Messages, (MessageList{On(48), Off(48), On(60)}));

  for (int down = 0; down < 3; ++down) EXPECT_TRUE(played.Press(PgDn, 3000));
  changes = played.Keys.Changes();
  EXPECT_TRUE(played.Press(PgDn, 4000));  // C1 is the lowest: taken, nothing changes
  EXPECT_EQ(played.Keys.Changes(), changes);
  played.Press(Key('x'), 5000);
  EXPECT_EQ(played.Messages.back(), On(26));
}

}  // namespace
