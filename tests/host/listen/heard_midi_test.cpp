// Heard notes as a keyboard's messages, and the transposition of a keyboard's own.
#include "host/listen/heard_midi.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using host::HeardNote;

struct HeardCase {
  const char* Name;
  HeardNote Heard;
  int Transpose;
  std::vector<uint8_t> Message;  // empty: none
};

// GoogleTest finds this by the type of its argument and prints the case's name in a failure, in
// place of the raw bytes of the struct.
void PrintTo(const HeardCase& c, std::ostream* out) { *out << c.Name; }

class HeardMessages : public testing::TestWithParam<HeardCase> {};

TEST_P(HeardMessages, GivenAHeardNoteWhenMadeAMessageThenItIsChannelOnesMovedByTheTransposition) {
  // The result is optional: it holds no message when the moved note falls outside MIDI's 0 to 127.
  const auto message = host::HeardMessage(GetParam().Heard, GetParam().Transpose);

  // A missing message becomes an empty vector, so one comparison covers both the cases that send
  // bytes and those that must send none.
  EXPECT_EQ(message ? std::vector<uint8_t>(message->begin(), message->end()) : std::vector<uint8_t>{},
            GetParam().Message);
}

// The transposition is added to the heard note: 40 + 12 gives 52, and 62 - 2 gives 60. The last
// two rows leave the MIDI range, 10 - 24 = -14 and 120 + 12 = 132, and must give no message rather
// than a wrapped or clamped note.
INSTANTIATE_TEST_SUITE_P(
    Table, HeardMessages,
    testing::Values(HeardCase{"On", {HeardNote::Kind::On, 60, 0}, 0, {0x90, 60, host::HeardVelocity}},
                    HeardCase{"Off", {HeardNote::Kind::Off, 60, 0}, 0, {0x80, 60, 0}},
                    HeardCase{"GuitarSoundsAnOctaveBelow", {HeardNote::Kind::On, 40, 0}, 12, {0x90, 52, host::HeardVelocity}},
                    HeardCase{"OffMovedDown", {HeardNote::Kind::Off, 62, 0}, -2, {0x80, 60, 0}},
                    HeardCase{"BelowTheLowestNote", {HeardNote::Kind::On, 10, 0}, -24, {}},
                    HeardCase{"AboveTheHighestNote", {HeardNote::Kind::Off, 120, 0}, 12, {}}),
    [](const testing::TestParamInfo<HeardCase>& info) { return std::string(info.param.Name); });

struct TransposeCase {
  const char* Name;
  std::vector<uint8_t> Message;
  int Transpose;
  bool Kept;
  std::vector<uint8_t> After;
};

void PrintTo(const TransposeCase& c, std::ostream* out) { *out << c.Name; }

class KeyboardTransposition : public testing::TestWithParam<TransposeCase> {};

TEST_P(KeyboardTransposition, GivenAKeyboardsMessageWhenTransposedThenOnlyItsNoteMoves) {
  // A copy, because TransposeMessage changes the bytes in place and the test parameter is const.
  std::vector<uint8_t> message = GetParam().Message;

  EXPECT_EQ(host::TransposeMessage(message, GetParam().Transpose), GetParam().Kept);
  // Only the return value counts for a dropped message. Its bytes are left unchecked, which is why
  // those rows have an empty After.
  if (GetParam().Kept) {
    EXPECT_EQ(message, GetParam().After);
  }
}

// Note-on, note-off and key pressure carry a note in their second byte, so that byte moves and the
// status, with its channel, stays: 0x91, 60 by -2 is 0x91, 58. In a control or program change the
// second byte is a controller or program number, so 0xB0, 64 must stay 64 even with a
// transposition of 12. 120 + 12 and 5 - 12 fall outside 0 to 127 and are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyboardTransposition,
    testing::Values(TransposeCase{"NoteOn", {0x90, 60, 100}, 12, true, {0x90, 72, 100}},
                    TransposeCase{"NoteOnAsOffOnChannelTwo", {0x91, 60, 0}, -2, true, {0x91, 58, 0}},
                    TransposeCase{"KeyPressure", {0xA0, 60, 30}, 1, true, {0xA0, 61, 30}},
                    TransposeCase{"ControlChangeKept", {0xB0, 64, 127}, 12, true, {0xB0, 64, 127}},
                    TransposeCase{"ProgramChangeKept", {0xC0, 5}, 12, true, {0xC0, 5}},
                    TransposeCase{"OffTheTopDropped", {0x80, 120, 0}, 12, false, {}},
                    TransposeCase{"OffTheBottomDropped", {0x90, 5, 64}, -12, false, {}}),
    [](const testing::TestParamInfo<TransposeCase>& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

TEST(SentNote, GivenANoteSoundingWhenTheTranspositionChangesThenItEndsAtThePitchItBeganAt) {
  host::SentNote sent;
  std::vector<std::vector<uint8_t>> messages;
  // The bytes are copied out of the span, which owns nothing and may not outlive the call.
  const host::SentNote::Send send = [&](std::span<const uint8_t> m) { messages.emplace_back(m.begin(), m.end()); };

  EXPECT_EQ(sent.Hear({HeardNote::Kind::On, 60, 0}, 2, send), 62);
  // The transposition is now 0, yet the first note must end as 62, the pitch sent for it, and not
  // as 60. An off for 60 would leave 62 sounding.
  EXPECT_EQ(sent.Hear({HeardNote::Kind::On, 64, 0}, 0, send), 64);
  EXPECT_EQ(sent.Hear({HeardNote::Kind::On, 120, 0}, 12, send), std::nullopt);  // off the top
  sent.LetGo(send);

  // Each on is followed by its own off before the next on. The refused note, 120 + 12 = 132, adds
  // no message of its own, and 64 is ended exactly once although both that note and LetGo come
  // after it.
  EXPECT_EQ(messages, (std::vector<std::vector<uint8_t>>{{0x90, 62, host::HeardVelocity},
                                                         {0x80, 62, 0},
                                                         {0x90, 64, host::HeardVelocity},
                                                         {0x80, 64, 0}}));
}

}  // namespace
