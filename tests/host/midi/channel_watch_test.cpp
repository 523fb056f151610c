/*
 * Feeds raw MIDI bytes one at a time to a ChannelWatch and compares the lines it returns with
 * those expected. Each case starts with a new watch, so a channel already told in one case is told
 * afresh in another. The table covers the ways a note-on can be spread over the stream, as well as
 * the messages that must not count as one.
 */
#include "host/midi/channel_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using Bytes = std::vector<uint8_t>;

// A status byte's low four bits count channels from 0, so 0x91 is channel 2 and 0x9F is channel
// 16.
const std::string Channel2 = "notes on channel 2 are not answers: set the keyboard to channel 1";
const std::string Channel16 = "notes on channel 16 are not answers: set the keyboard to channel 1";

struct WatchCase {
  const char* Name;
  Bytes Stream;
  std::vector<std::string> Lines;
};

class ChannelWatchLines : public testing::TestWithParam<WatchCase> {};

TEST_P(ChannelWatchLines, GivenTheBytesIntoTheInterfaceThenNotesOnAnotherChannelAreToldOnce) {
  host::ChannelWatch watch;
  std::vector<std::string> lines;
  for (uint8_t byte : GetParam().Stream)
    if (std::optional<std::string> line = watch.Put(byte)) lines.push_back(*line);
  EXPECT_EQ(lines, GetParam().Lines);
}

// Under running status 0x91 still holds for the pairs after it. A note-on with velocity 0 is a
// release and earns no line. The clock byte 0xF8 may fall inside a message without breaking it,
// but a new status byte drops the unfinished one: 0x91, 0x3C followed by 0x90 never becomes a note
// on channel 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelWatchLines,
    testing::Values(
        WatchCase{"NotesOnChannel1", {0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00, 0x90, 0x3E, 0x40, 0x90, 0x3E, 0x00}, {}},
        WatchCase{"NotesOnChannel2ToldOnce", {0x91, 0x3C, 0x40, 0x81, 0x3C, 0x00, 0x91, 0x3E, 0x40}, {Channel2}},
        WatchCase{"UnderRunningStatus", {0x91, 0x3C, 0x40, 0x3C, 0x00, 0x3E, 0x40}, {Channel2}},
        WatchCase{"EachChannelOnce", {0x91, 0x3C, 0x40, 0x9F, 0x3C, 0x40, 0x91, 0x3E, 0x40, 0x9F, 0x3E, 0x40},
                  {Channel2, Channel16}},
        WatchCase{"ReleasesAreNoNotes", {0x91, 0x3C, 0x00, 0x81, 0x3C, 0x40}, {}},
        WatchCase{"OtherMessagesOnChannel2", {0xB1, 0x07, 0x64, 0xC1, 0x05, 0xE1, 0x00, 0x40, 0xA1, 0x3C, 0x40}, {}},
        WatchCase{"ClockInsideTheNote", {0x91, 0x3C, 0xF8, 0x40}, {Channel2}},
        WatchCase{"ANoteCutShortByTheNext", {0x91, 0x3C, 0x90, 0x3C, 0x40}, {}}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.Name); });

}  // namespace
