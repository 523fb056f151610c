#include "host/midi/midi_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;
using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

Messages Cut(const Bytes& stream) {
  host::MidiStream parser;
  Messages messages;
  for (uint8_t byte : stream) {
    std::span<const uint8_t> message = parser.Put(byte);
    if (!message.empty()) messages.emplace_back(message.begin(), message.end());
  }
  return messages;
}

const Bytes StartUp = {0x7B, 0x00, 0xC0, 0x00, 0xB0, 0x07, 0x7F};
const Bytes RightAnswer = {0xC9, 0x63, 0xB9, 0x07, 0x64, 0x99, 0x36, 0x64,
                           0x99, 0x36, 0x00, 0xC9, 0x01, 0xB9, 0x07, 0x64};

Bytes Join(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct StreamCase {
  const char* Name;
  Bytes Stream;
  Messages Expected;
};

class MidiStreamCuts : public testing::TestWithParam<StreamCase> {};

TEST_P(MidiStreamCuts, GivenTheProgramsBytesThenWholeMessagesComeOut) {
  EXPECT_EQ(Cut(GetParam().Stream), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiStreamCuts,
    testing::Values(
        StreamCase{.Name = "StartUpDropsAllNotesOffBeforeAnyStatus",
                   .Stream = StartUp,
                   .Expected = {{0xC0, 0x00}, {0xB0, 0x07, 0x7F}}},
        StreamCase{.Name = "RightAnswerEventIsSixMessages",
                   .Stream = RightAnswer,
                   .Expected = {{0xC9, 0x63},
                                {0xB9, 0x07, 0x64},
                                {0x99, 0x36, 0x64},
                                {0x99, 0x36, 0x00},
                                {0xC9, 0x01},
                                {0xB9, 0x07, 0x64}}},
        StreamCase{.Name = "AllNotesOffAfterStartUpTakesItsControlChange",
                   .Stream = Join(StartUp, {0x7B, 0x00}),
                   .Expected = {{0xC0, 0x00}, {0xB0, 0x07, 0x7F}, {0xB0, 0x7B, 0x00}}},
        StreamCase{.Name = "AllNotesOffAfterAnEventTakesItsLastChannel",
                   .Stream = Join(Join(StartUp, RightAnswer), {0x7B, 0x00}),
                   .Expected = {{0xC0, 0x00},
                                {0xB0, 0x07, 0x7F},
                                {0xC9, 0x63},
                                {0xB9, 0x07, 0x64},
                                {0x99, 0x36, 0x64},
                                {0x99, 0x36, 0x00},
                                {0xC9, 0x01},
                                {0xB9, 0x07, 0x64},
                                {0xB9, 0x7B, 0x00}}},
        StreamCase{.Name = "RunningStatusNotes",
                   .Stream = {0x90, 0x3C, 0x40, 0x3E, 0x40, 0x3C, 0x00},
                   .Expected = {{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x40}, {0x90, 0x3C, 0x00}}},
        StreamCase{.Name = "RunningStatusTwoByteMessages",
                   .Stream = {0xC0, 0x01, 0x02, 0xD3, 0x40, 0x41},
                   .Expected = {{0xC0, 0x01}, {0xC0, 0x02}, {0xD3, 0x40}, {0xD3, 0x41}}},
        StreamCase{.Name = "EveryChannelMessageLength",
                   .Stream = {0x80, 0x3C, 0x00, 0xA1, 0x3C, 0x10, 0xB2, 0x07, 0x64, 0xC3, 0x05, 0xD4, 0x20, 0xE5,
                              0x00, 0x40},
                   .Expected = {{0x80, 0x3C, 0x00},
                                {0xA1, 0x3C, 0x10},
                                {0xB2, 0x07, 0x64},
                                {0xC3, 0x05},
                                {0xD4, 0x20},
                                {0xE5, 0x00, 0x40}}},
        StreamCase{.Name = "DataWithoutStatusDropped", .Stream = {0x3C, 0x40, 0x00}, .Expected = {}},
        StreamCase{.Name = "NewStatusDropsTheUnfinishedMessage",
                   .Stream = {0x90, 0x3C, 0x80, 0x3C, 0x00},
                   .Expected = {{0x80, 0x3C, 0x00}}},
        StreamCase{.Name = "RealTimeInsideAMessagePassesAtOnce",
                   .Stream = {0x90, 0xF8, 0x3C, 0xFE, 0x40},
                   .Expected = {{0xF8}, {0xFE}, {0x90, 0x3C, 0x40}}},
        StreamCase{.Name = "RealTimeKeepsRunningStatus",
                   .Stream = {0x90, 0x3C, 0x40, 0xFA, 0x3E, 0x40},
                   .Expected = {{0x90, 0x3C, 0x40}, {0xFA}, {0x90, 0x3E, 0x40}}},
        StreamCase{.Name = "EveryRealTimeByteAlone",
                   .Stream = {0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF},
                   .Expected = {{0xF8}, {0xF9}, {0xFA}, {0xFB}, {0xFC}, {0xFD}, {0xFE}, {0xFF}}},
        StreamCase{.Name = "SysexCollectedWithRealTimeInside",
                   .Stream = {0xF0, 0x43, 0xF8, 0x12, 0x00, 0xF7},
                   .Expected = {{0xF8}, {0xF0, 0x43, 0x12, 0x00, 0xF7}}},
        StreamCase{.Name = "SysexEndsRunningStatus",
                   .Stream = {0x90, 0x3C, 0x40, 0xF0, 0x7D, 0xF7, 0x3E, 0x40},
                   .Expected = {{0x90, 0x3C, 0x40}, {0xF0, 0x7D, 0xF7}}},
        StreamCase{.Name = "SysexCutShortByAStatusIsDropped",
                   .Stream = {0xF0, 0x7D, 0x01, 0x90, 0x3C, 0x40},
                   .Expected = {{0x90, 0x3C, 0x40}}},
        StreamCase{.Name = "StrayEndOfSysexDropped", .Stream = {0xF7, 0x3C, 0x40}, .Expected = {}},
        StreamCase{.Name = "SystemCommonLengths",
                   .Stream = {0xF1, 0x20, 0xF2, 0x10, 0x20, 0xF3, 0x05, 0xF6},
                   .Expected = {{0xF1, 0x20}, {0xF2, 0x10, 0x20}, {0xF3, 0x05}, {0xF6}}},
        StreamCase{.Name = "SystemCommonEndsRunningStatus",
                   .Stream = {0xB0, 0x07, 0x7F, 0xF6, 0x7B, 0x00},
                   .Expected = {{0xB0, 0x07, 0x7F}, {0xF6}}},
        StreamCase{.Name = "UndefinedSystemCommonDroppedWithItsData",
                   .Stream = {0xF4, 0x01, 0xF5, 0x02, 0x90, 0x3C, 0x40},
                   .Expected = {{0x90, 0x3C, 0x40}}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.Name); });

TEST(MidiStream, GivenSysexLongerThanTheLongestThenItIsDroppedAndTheNextMessagePasses) {
  Bytes stream = {0xF0};
  stream.insert(stream.end(), host::MidiStream::LongestSysex, 0x11);
  stream.insert(stream.end(), {0xF7, 0x90, 0x3C, 0x40});

  EXPECT_EQ(Cut(stream), (Messages{{0x90, 0x3C, 0x40}}));
}

TEST(MidiStream, GivenSysexOfTheLongestLengthThenItPassesWhole) {
  Bytes stream = {0xF0};
  stream.insert(stream.end(), host::MidiStream::LongestSysex - 2, 0x11);
  stream.push_back(0xF7);

  EXPECT_EQ(Cut(stream), (Messages{stream}));
}

}  // namespace
