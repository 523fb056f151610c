#include "host/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using host::MouseReport;
using host::TerminalEvent;
using host::TerminalInput;
using pc::Keystroke;

constexpr int64_t Settled = TerminalInput::EscTimeout;

// The PC's (character, scan code) pairs, as its BIOS gives them.
constexpr Keystroke Esc{27, 1}, Enter{13, 28}, Tab{9, 15}, Backspace{8, 14}, ShiftTab{0, 15};
constexpr Keystroke Up{0, 72}, Down{0, 80}, Left{0, 75}, Right{0, 77};
constexpr Keystroke Home{0, 71}, End{0, 79}, PgUp{0, 73}, PgDn{0, 81}, Ins{0, 82}, Del{0, 83};
constexpr Keystroke CtrlHome{0, 119}, CtrlEnd{0, 117}, CtrlPgUp{0, 132}, CtrlPgDn{0, 118};
constexpr Keystroke CtrlLeft{0, 115}, CtrlRight{0, 116};
constexpr Keystroke F1{0, 59}, F4{0, 62}, F5{0, 63}, F6{0, 64}, F10{0, 68};
constexpr Keystroke ShiftF1{0, 84}, ShiftF10{0, 93}, CtrlF1{0, 94}, CtrlF5{0, 98}, AltF1{0, 104}, AltF10{0, 113};

// Key pairs as text, "{character, scan}" each, so a failure shows them readably.
std::string Text(const std::vector<Keystroke>& keys) {
  std::string text;
  for (Keystroke key : keys) text += "{" + std::to_string(key.Character) + "," + std::to_string(key.ScanCode) + "}";
  return text;
}

std::string KeysOf(const std::vector<TerminalEvent>& events) {
  std::vector<Keystroke> keys;
  for (const TerminalEvent& event : events)
    if (event.Type == TerminalEvent::Kind::Key) keys.push_back(event.Key);
  return Text(keys);
}

// All the bytes at once, then enough quiet for anything waiting to settle.
std::vector<TerminalEvent> Parse(const std::string& bytes) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed(bytes, 0, events);
  input.Expire(Settled, events);
  return events;
}

struct KeyCase {
  const char* Name;
  std::string Bytes;
  std::vector<Keystroke> Keys;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }

class TerminalKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, GivenBytesFromTerminalWhenParsedThenPcKeyPairs) {
  EXPECT_EQ(KeysOf(Parse(GetParam().Bytes)), Text(GetParam().Keys));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalKeys,
    testing::Values(
        KeyCase{"Printable", "aA!~ 5", {{'a', 30}, {'A', 30}, {'!', 2}, {'~', 41}, {' ', 57}, {'5', 6}}},
        KeyCase{"EnterTab", "\r\t", {Enter, Tab}},
        KeyCase{"BackspaceBothCodes", "\x7f\x08", {Backspace, Backspace}},
        KeyCase{"CtrlLetters", "\x01\x1a\x0a", {{1, 30}, {26, 44}, {10, 36}}},
        KeyCase{"CtrlSigns", std::string("\x1c\x1d\x1e\x1f\x00", 5), {{28, 43}, {29, 27}, {30, 7}, {31, 12}, {0, 3}}},
        KeyCase{"CursorKeysCsi", "\x1b[A\x1b[B\x1b[C\x1b[D", {Up, Down, Right, Left}},
        KeyCase{"CursorKeysSs3", "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", {Up, Down, Right, Left, Home, End}},
        KeyCase{"HomeEndForms", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {Home, End, Home, End, Home, End}},
        KeyCase{"EditingBlock", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ins, Del, PgUp, PgDn}},
        KeyCase{"FunctionKeys", "\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~", {F1, F4, F5, F6, F10}},
        KeyCase{"LinuxConsoleF1F5", "\x1b[[A\x1b[[E", {F1, F5}},
        KeyCase{"ShiftF", "\x1b[1;2P\x1b[21;2~", {ShiftF1, ShiftF10}},
        KeyCase{"CtrlF", "\x1b[1;5P\x1b[15;5~", {CtrlF1, CtrlF5}},
        KeyCase{"AltF", "\x1b[1;3P\x1b[21;3~", {AltF1, AltF10}},
        KeyCase{"OldSs3Modifier", "\x1bO5P", {CtrlF1}},
        KeyCase{"CtrlCursorBlock", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~\x1b[1;5D\x1b[1;5C",
                {CtrlHome, CtrlEnd, CtrlPgUp, CtrlPgDn, CtrlLeft, CtrlRight}},
        KeyCase{"RxvtCtrlSuffix", "\x1b[5^\x1b[7^", {CtrlPgUp, CtrlHome}},
        KeyCase{"ShiftTab", "\x1b[Z", {ShiftTab}},
        // Alt wins over Ctrl, Ctrl over Shift, as the PC's BIOS reads them.
        KeyCase{"CtrlShiftF1IsCtrlF1", "\x1b[1;6P", {CtrlF1}},
        KeyCase{"CtrlAltF1IsAltF1", "\x1b[1;7P", {AltF1}},
        KeyCase{"ShiftUpIsUp", "\x1b[1;2A\x1b[5;2~", {Up, PgUp}},
        KeyCase{"CtrlUpHasNoCode", "\x1b[1;5Ax", {{'x', 45}}},
        KeyCase{"AltLettersEitherCase", "\x1bq\x1bQ", {{0, 16}, {0, 16}}},
        KeyCase{"AltDigitsAndSigns", "\x1b" "1\x1b" "0\x1b-\x1b=", {{0, 120}, {0, 129}, {0, 130}, {0, 131}}},
        KeyCase{"AltWithoutPcCodeDropped", "\x1b,\x1b\x7f\x1b\r", {}},
        KeyCase{"LoneEscAfterTimeout", "\x1b", {Esc}},
        KeyCase{"EscEsc", "\x1b\x1b", {Esc, Esc}},
        KeyCase{"EscOAloneIsAltO", "\x1bO", {{0, 24}}},
        KeyCase{"HalfCsiDropped", "\x1b[1;5", {}},
        KeyCase{"BareCsiDropped", "\x1b[", {}},
        KeyCase{"HalfSequenceThenKey", "\x1b[1;\r", {Enter}},
        KeyCase{"HalfSequenceThenNewSequence", "\x1b[1;\x1b[B", {Down}},
        KeyCase{"UnknownTildeCodes", "\x1b[23~\x1b[99~\x1b[~", {}},
        KeyCase{"UnknownFinalsAndPrivate", "\x1b[I\x1b[O\x1b[?1;2c\x1b[>0u\x1b[200~", {}},
        KeyCase{"IntermediateBytesDropped", "\x1b[2 q\x1b[1$A", {}},
        KeyCase{"OverlongSequenceDroppedWhole",
                "\x1b[" + std::string(200, '1') + ";" + std::string(200, '2') + "A" + "z", {{'z', 44}}},
        KeyCase{"SgrMouseLeaksNothing", "a\x1b[<0;10;5Mb", {{'a', 30}, {'b', 48}}},
        KeyCase{"X10MouseLeaksNothing", "\x1b[M !!c", {{'c', 46}}},
        KeyCase{"Utf8ToPcCharacter", "\xc3\xa9\xe2\x94\x82\xc3\x87", {{0x82, 0}, {0xB3, 0}, {0x80, 0}}},
        KeyCase{"Utf8WithoutPcCharacterDropped", "\xe2\x82\xac", {}},
        KeyCase{"InvalidUtf8Dropped", "\xff\x80\xc3" "a", {{'a', 30}}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

TEST(TerminalInputTiming, GivenLoneEscWhenTimeoutNotYetPassedThenNothingUntilItHas) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed("\x1b", 1000, events);
  input.Expire(1000 + TerminalInput::EscTimeout - 1, events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(input.Waiting());
  input.Expire(1000 + TerminalInput::EscTimeout, events);
  EXPECT_EQ(KeysOf(events), Text({Esc}));
  EXPECT_FALSE(input.Waiting());
}

TEST(TerminalInputTiming, GivenSequenceSplitAcrossReadsWhenRestComesInTimeThenOneKey) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed("\x1b[1;", 0, events);
  input.Feed("5D", 10'000, events);
  input.Feed("\x1b", 20'000, events);
  input.Feed("x", 30'000, events);
  EXPECT_EQ(KeysOf(events), Text({CtrlLeft, {0, 45}}));
}

TEST(TerminalInputTiming, GivenEscWhenNextByteComesAfterTimeoutThenEscAndThatKeyApart) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed("\x1b", 0, events);
  input.Feed("[A", TerminalInput::EscTimeout + 5000, events);
  EXPECT_EQ(KeysOf(events), Text({Esc, {'[', 26}, {'A', 30}}));
}

TEST(TerminalInputTiming, GivenHalfSequenceWhenTimeoutPassesThenLaterBytesAreKeysAgain) {
  TerminalInput input;
  std::vector<TerminalEvent> events;
  input.Feed("\x1b[15;", 0, events);
  input.Expire(Settled, events);
  input.Feed("5~", Settled + 1, events);
  EXPECT_EQ(KeysOf(events), Text({{'5', 6}, {'~', 41}}));
}

TEST(TerminalHostKeys, GivenF11AndF12WithOrWithoutModifiersWhenParsedThenHostKeysAndNoPcKeys) {
  std::vector<TerminalEvent> events = Parse("\x1b[24~\x1b[24;5~\x1b[23~\x1b[24^z");
  std::vector<int> hostKeys;
  for (const TerminalEvent& event : events)
    if (event.Type == TerminalEvent::Kind::HostKey) hostKeys.push_back(event.FunctionKey);
  EXPECT_EQ(hostKeys, (std::vector<int>{12, 12, 11, 12}));
  EXPECT_EQ(KeysOf(events), Text({{'z', 44}}));
}

struct ReportCase {
  const char* Name;
  std::string Bytes;
  MouseReport Report;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.Name; }

class TerminalMouseReports : public testing::TestWithParam<ReportCase> {};

TEST_P(TerminalMouseReports, GivenReportBytesWhenParsedThenOneReport) {
  std::vector<TerminalEvent> events = Parse(GetParam().Bytes);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Type, TerminalEvent::Kind::Mouse);
  const MouseReport& got = events[0].Mouse;
  const MouseReport& want = GetParam().Report;
  EXPECT_EQ(got.Button, want.Button);
  EXPECT_EQ(got.Column, want.Column);
  EXPECT_EQ(got.Row, want.Row);
  EXPECT_EQ(got.Released, want.Released);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalMouseReports,
    testing::Values(ReportCase{"SgrPress", "\x1b[<0;10;5M", {0, 10, 5, false}},
                    ReportCase{"SgrRelease", "\x1b[<2;120;40m", {2, 120, 40, true}},
                    ReportCase{"SgrMotion", "\x1b[<35;1;300M", {35, 1, 300, false}},
                    ReportCase{"SgrWheel", "\x1b[<65;3;4M", {65, 3, 4, false}},
                    ReportCase{"X10Press", "\x1b[M !#", {0, 1, 3, false}},
                    ReportCase{"X10Release", "\x1b[M#!#", {3, 1, 3, true}}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.Name); });

TEST(TerminalMouseReports, GivenDamagedSgrReportsWhenParsedThenNoneAndNoKeys) {
  EXPECT_TRUE(Parse("\x1b[<0;10M\x1b[<0;1;2;3M\x1b[<0;1;2~\x1b[<0;10;5").empty());
}

// A mouse state fed with reports, read the way the mouse driver reads it.
class MouseFeed {
 public:
  void Report(int button, int row, bool released = false) { Reports.Apply({button, 1, row, released}, State); }
  int16_t Motion() { return State.TakeVerticalMotion(); }
  uint8_t Buttons() { return State.Buttons(); }

 private:
  host::TerminalMouse Reports;
  pc::MouseState State;
};

TEST(TerminalMouseState, GivenReportsOnDifferentRowsWhenReadThenRowDifferencesAsMotion) {
  MouseFeed mouse;
  mouse.Report(35, 10);
  EXPECT_EQ(mouse.Motion(), 0);  // the first report has nothing to differ from
  mouse.Report(35, 13);
  EXPECT_EQ(mouse.Motion(), 3);
  mouse.Report(35, 12);
  mouse.Report(35, 9);
  EXPECT_EQ(mouse.Motion(), -4);  // adds up until read
  EXPECT_EQ(mouse.Motion(), 0);
}

TEST(TerminalMouseState, GivenWheelNotchesWhenReadThenOneStepEachUpNegative) {
  MouseFeed mouse;
  mouse.Report(64, 5);
  EXPECT_EQ(mouse.Motion(), -1);
  mouse.Report(65, 5);
  mouse.Report(65, 5);
  EXPECT_EQ(mouse.Motion(), 2);
  mouse.Report(66, 5);  // sideways
  EXPECT_EQ(mouse.Motion(), 0);
  EXPECT_EQ(mouse.Buttons(), 0);
}

TEST(TerminalMouseState, GivenPressesAndReleasesWhenReadThenButtonsLeftMiddleRight) {
  MouseFeed mouse;
  mouse.Report(0, 1);
  EXPECT_EQ(mouse.Buttons(), pc::LeftButton);
  mouse.Report(2, 1);
  EXPECT_EQ(mouse.Buttons(), pc::LeftButton | pc::RightButton);
  mouse.Report(0, 1, true);
  EXPECT_EQ(mouse.Buttons(), pc::RightButton);
  mouse.Report(1, 1);
  EXPECT_EQ(mouse.Buttons(), pc::RightButton | pc::MiddleButton);
  mouse.Report(3, 1, true);  // X10 names no button in a release
  EXPECT_EQ(mouse.Buttons(), 0);
}

TEST(TerminalMouseState, GivenMotionReportsWhenTheyNameTheButtonHeldThenButtonsFollowThem) {
  MouseFeed mouse;
  mouse.Report(32, 4);  // dragging with the left button: its press was missed
  EXPECT_EQ(mouse.Buttons(), pc::LeftButton);
  mouse.Report(35, 6);  // moving with none: its release was missed
  EXPECT_EQ(mouse.Buttons(), 0);
  EXPECT_EQ(mouse.Motion(), 2);
}

}  // namespace
