/*
 * Runs small program bodies, and the whole practice program, under RunScript and checks what
 * script lines do to them, with the exit code and error text that come back. Lines run while a
 * body polls or waits for the keyboard, so the order of a body's polls decides when each line
 * takes effect. A body returns nothing: it clears the shared Seen, fills it with what it saw, and
 * the test reads it after the run. Other tests give unreadable lines or command-line words, which
 * must be refused with a message.
 */
#include "host/script/script_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/clavimar_main.h"
#include "practice/program_state.h"

namespace {

using host::RunScript;
using pc::Registers;

// What the small program bodies below saw, for the test to read afterwards.
struct Observed {
  std::vector<pc::Keystroke> Keys;
  std::vector<int> WaitingAtRead;  // keys already in the buffer when each read began
  // What the numbers mean is up to the body: distances, times, dates, port bytes or flags.
  std::vector<int> Values;
};
Observed Seen;

// Column and row count from 0, while script lines count from 1: text at (9, 4) is found by
// "expect-cell 10 5". A cell is two bytes, the character and then its attribute, so that one
// starts at byte (4 * 80 + 9) * 2 = 658. Text past column 79 runs on into the next row.
void Write(int column, int row, std::string_view text, uint8_t attribute = 0x07) {
  uint8_t* cells = pc::TextMemory(0xB800);
  for (char c : text) {
    cells[(row * 80 + column) * 2] = static_cast<uint8_t>(c);
    cells[(row * 80 + column) * 2 + 1] = attribute;
    ++column;
  }
}

// Looks straight into the machine's key buffer and not through Int 16h, so counting takes no key.
int KeysWaiting() { return pc::CurrentMachine().Keyboard.Count(); }

// The zero flag is set when the buffer is empty. The key stays in the buffer, and the call is also
// a poll at which script lines can run.
bool KeyWaiting() {
  Registers regs;
  regs.SetAH(0x01);
  pc::Intr(0x16, regs);
  return !regs.Zero();
}

// Waits where a program would wait for the user: the first poll after work finds the program
// busy, the one after it settled, and the script's next lines run there.
void SettleAtKeyboard() {
  KeyWaiting();
  KeyWaiting();
}

// Waits for a key and takes it. AL holds the character and AH the scan code, the order that
// Keystroke uses.
pc::Keystroke ReadKey() {
  Registers regs;
  regs.SetAH(0x00);
  pc::Intr(0x16, regs);
  return {regs.AL(), regs.AH()};
}

// 23:59:59.50 becomes 8639950, the last values before the count starts again at 0 at midnight.
// Under a script each such read also moves virtual time on.
int DosHundredths() {
  Registers regs;
  regs.SetAH(0x2C);
  pc::Intr(0x21, regs);
  return ((regs.CH() * 60 + regs.CL()) * 60 + regs.DH()) * 100 + regs.DL();
}

// The registers go both ways: the answer in AX is returned, and callers read the buttons from BX
// or the distance from DX afterwards. Here function 0 resets, 3 reads the buttons and 11 reads the
// motion since its last call.
uint16_t MouseCall(uint16_t function, Registers& regs) {
  regs.AX = function;
  pc::Intr(0x33, regs);
  return regs.AX;
}

// Reads keys until Esc, echoing each character on row 1.
void EchoUntilEsc() {
  Seen = {};
  for (int column = 0;; ++column) {
    while (!KeyWaiting()) {}
    // Counted before the read, so the key about to be taken is included and the lowest count is 1.
    Seen.WaitingAtRead.push_back(KeysWaiting());
    pc::Keystroke key = ReadKey();
    Seen.Keys.push_back(key);
    // Esc is recorded before the return, so it is the last entry in Keys, but it is not echoed.
    if (key.Character == 27) return;
    Write(column, 0, std::string(1, static_cast<char>(key.Character)));
  }
}

// Has no way out of its own; the run ends when the host finds that the script has no more lines.
void WaitForever() {
  for (;;) ReadKey();
}

void Nothing() {}

std::string Script(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) (text += line) += '\n';
  return text;
}

// The counts 4, 3, 2, 1 show that a key line puts its keys into the buffer together, before the
// program reads the first.
TEST(ScriptKeys, GivenKeyLineWhenRunThenKeysAreTypedAheadTogether) {
  auto run = RunScript(Script({R"(key "ab" Enter Esc)"}), &EchoUntilEsc);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // Pairs of character and scan code. The scan code belongs to the key: Enter is 28 and Esc is 1.
  std::vector<pc::Keystroke> expected = {{'a', 30}, {'b', 48}, {13, 28}, {27, 1}};
  EXPECT_EQ(Seen.Keys, expected);
  EXPECT_EQ(Seen.WaitingAtRead, (std::vector<int>{4, 3, 2, 1}));
}

// The counts stay at 1 because a type line holds each key back until the one before it was taken.
// '!' has scan code 2, that of the 1 key.
TEST(ScriptKeys, GivenTypeLineWhenRunThenOneKeyPerIdlePoll) {
  auto run = RunScript(Script({R"(type "Hi!")", "key Esc"}), &EchoUntilEsc);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  std::vector<pc::Keystroke> expected = {{'H', 35}, {'i', 23}, {'!', 2}, {27, 1}};
  EXPECT_EQ(Seen.Keys, expected);
  EXPECT_EQ(Seen.WaitingAtRead, (std::vector<int>{1, 1, 1, 1}));
}

struct NamedKeyCase {
  // Goes into the script line as it stands, so it has to be a key name that the script knows.
  const char* Name;
  pc::Keystroke Key;
};
void PrintTo(const NamedKeyCase& c, std::ostream* os) { *os << c.Name; }

class ScriptKeyNames : public testing::TestWithParam<NamedKeyCase> {};

TEST_P(ScriptKeyNames, GivenNamedKeyWhenTypedThenThePcPairArrives) {
  auto run = RunScript(Script({std::string("key ") + GetParam().Name + " Esc"}), &EchoUntilEsc);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // The named key must give exactly one keystroke; the second is the Esc that ends the body.
  ASSERT_EQ(Seen.Keys.size(), 2u);
  EXPECT_EQ(Seen.Keys[0], GetParam().Key);
}

// Keys without a character arrive with character 0 and are told apart by scan code alone.
// Modifiers change that code: F1 is 59 plain and 84 with Shift. Ctrl+A and Shift+a keep scan code
// 30 and change the character, to 1 and 'A'.
INSTANTIATE_TEST_SUITE_P(
    PcKeyboard, ScriptKeyNames,
    testing::Values(NamedKeyCase{"Enter", {13, 28}}, NamedKeyCase{"Tab", {9, 15}},
                    NamedKeyCase{"Backspace", {8, 14}}, NamedKeyCase{"Space", {32, 57}},
                    NamedKeyCase{"Up", {0, 72}}, NamedKeyCase{"PgDn", {0, 81}}, NamedKeyCase{"Del", {0, 83}},
                    NamedKeyCase{"F1", {0, 59}}, NamedKeyCase{"F10", {0, 68}},
                    NamedKeyCase{"Shift+F1", {0, 84}}, NamedKeyCase{"Ctrl+F3", {0, 96}},
                    NamedKeyCase{"Alt+F10", {0, 113}}, NamedKeyCase{"Shift+Tab", {0, 15}},
                    NamedKeyCase{"Ctrl+End", {0, 117}}, NamedKeyCase{"Ctrl+Home", {0, 119}},
                    NamedKeyCase{"Ctrl+PgUp", {0, 132}}, NamedKeyCase{"Ctrl+Left", {0, 115}},
                    NamedKeyCase{"Alt+Q", {0, 16}}, NamedKeyCase{"Alt+M", {0, 50}},
                    NamedKeyCase{"Alt+1", {0, 120}}, NamedKeyCase{"Alt+0", {0, 129}},
                    NamedKeyCase{"Alt+=", {0, 131}}, NamedKeyCase{"Ctrl+A", {1, 30}},
                    NamedKeyCase{"Ctrl+2", {0, 3}}, NamedKeyCase{"Ctrl+PrtSc", {0, 114}},
                    NamedKeyCase{"Shift+a", {'A', 30}}, NamedKeyCase{"Shift+5", {'%', 6}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "Alt+=" becomes "Alt__". The
      // cast keeps isalnum from being given a negative value.
      std::string name;
      for (char c : std::string(info.param.Name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Draws on every pass, so that no poll of the keyboard is ever idle.
void DrawWhilePolling() {
  Seen = {};
  for (int frame = 0;; ++frame) {
    // The digit changes from frame to frame, so there is fresh drawing before every poll.
    Write(0, 0, std::string(1, static_cast<char>('0' + frame % 10)));
    if (!KeyWaiting()) continue;
    Seen.Keys.push_back(ReadKey());
    if (Seen.Keys.back().Character == 27) return;
    // Echoes on the second row, clear of the digit at the top left. The first key lands in column
    // 1, where the script's expect-text finds it.
    Write(static_cast<int>(Seen.Keys.size()), 1, std::string(1, static_cast<char>(Seen.Keys.back().Character)));
  }
}

// The host cannot hold its lines back until the program settles, as this one does not. The
// expectation in the middle also shows that 'a' was read and drawn before the next line ran.
TEST(ScriptIdle, GivenBodyThatNeverSettlesWhenScriptedThenLinesStillRunAndTheRunEnds) {
  auto run = RunScript(Script({R"(key "a")", R"(expect-text "a")", "key Esc"}), &DrawWhilePolling);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Keys, (std::vector<pc::Keystroke>{{'a', 30}, {27, 1}}));
}

// A character typed by its number on the keypad has no key of its own, hence scan code 0.
TEST(ScriptKeys, GivenAltnumWhenTypedThenCharacterWithScanCodeZero) {
  auto run = RunScript(Script({"altnum 129", "key Esc"}), &EchoUntilEsc);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Keys[0], (pc::Keystroke{129, 0}));
}

void CountMotion() {
  Seen = {};
  Registers regs;
  for (int poll = 0; poll < 5; ++poll) {
    MouseCall(11, regs);
    // The register is unsigned, so a move of -3 is read as 0xFFFD; the cast gives back the sign.
    Seen.Values.push_back(static_cast<int16_t>(regs.DX));
    if (poll == 0) KeyWaiting();  // the idle poll that runs the move line
  }
}

// The first read comes before the line has run and gives 0. The next three each give -3, one for
// each count of x3, and the fifth shows that the motion has stopped.
TEST(ScriptMouse, GivenMoveWithCountWhenPolledThenEachOfTheNextPollsSeesTheDistance) {
  auto run = RunScript(Script({"mouse move -3 x3"}), &CountMotion);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Values, (std::vector<int>{0, -3, -3, -3, 0}));
}

// Waits for a button, then for its release; pollKeys lets later script lines run meanwhile.
template <bool pollKeys>
void HoldUntilReleased() {
  Seen = {};
  Registers regs;
  while (!KeyWaiting() && MouseCall(3, regs) == 0xFFFF && regs.BX == 0) {}
  int pressedAt = DosHundredths();
  Seen.Values.push_back(regs.BX);
  // The comma drops the call's return value, so each pass refreshes BX and BX alone decides
  // whether the button is still down.
  while (MouseCall(3, regs), regs.BX != 0) {
    // The time itself is not wanted here: reading it moves virtual time on, towards the release of
    // a click.
    DosHundredths();
    if (pollKeys) KeyWaiting();
  }
  Seen.Values.push_back(DosHundredths() - pressedAt);
}

// With false the body does not poll the keyboard while the button is down, so the release comes
// from time passing and not from another script line. Five hundredths are the 50 ms.
TEST(ScriptMouse, GivenClickWhenTimeRunsThenReleasedFiftyMillisecondsAfterThePress) {
  auto run = RunScript(Script({"mouse click right"}), &HoldUntilReleased<false>);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(Seen.Values.size(), 2u);
  EXPECT_EQ(Seen.Values[0], pc::RightButton);
  EXPECT_EQ(Seen.Values[1], 5);
}

// Here the release is a line of its own. It runs at a keyboard poll made while the button is held,
// which is why the body is used with true.
TEST(ScriptMouse, GivenPressThenReleaseWhenPolledThenButtonFollowsTheLines) {
  auto run = RunScript(Script({"mouse press left", "mouse release left"}), &HoldUntilReleased<true>);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Values[0], pc::LeftButton);
}

// The reset call answers 0 in AX when no mouse driver is there.
TEST(ScriptMouse, GivenNoMouseWhenResetThenDriverAbsent) {
  host::HostOptions options;
  options.Mouse = false;
  auto run = RunScript("", [] {
    Registers regs;
    Seen = {};
    Seen.Values.push_back(MouseCall(0, regs));
  }, options);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Values, std::vector<int>{0});
}

// Each poll between two reads gives the script a turn, so the three values are the time at the
// start and after each turn.
void ReportTimes() {
  Seen = {};
  Seen.Values.push_back(DosHundredths());
  KeyWaiting();
  Seen.Values.push_back(DosHundredths());
  KeyWaiting();
  Seen.Values.push_back(DosHundredths());
}

// The leading clock line holds before the first read. The first poll runs "wait 1s", past midnight
// from 23:59:59.50 to 00:00:00.50, which reads 50. The second runs the later clock line together
// with the wait after it.
TEST(ScriptTime, GivenLeadingClockWhenProgramStartsThenItStartsAtThatTime) {
  auto run = RunScript(Script({"clock 23:59:59.50", "wait 1s", "clock 08:00:00", "wait 0ms"}), &ReportTimes);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // Each DOS time read moves virtual time on by 1 ms.
  EXPECT_EQ(Seen.Values, (std::vector<int>{8639950, 50, 8 * 360000}));
}

// Year, month, day and the day of the week, as one number: 2026122404 for a Thursday.
int DosDateNumber() {
  // DOS function 2Ah returns the year in CX, the month in DH, the day in DL and the weekday in AL,
  // with Sunday as 0. The number fits a 32-bit int up to the year 2147.
  Registers regs;
  regs.SetAH(0x2A);
  pc::Intr(0x21, regs);
  return ((regs.CX * 100 + regs.DH()) * 100 + regs.DL()) * 100 + regs.AL();
}

void ReportDatesAndTimes() {
  Seen = {};
  for (int poll = 0; poll < 3; ++poll) {
    // No poll before the first pair, so it shows the start; the other two pairs each follow one
    // turn of the script.
    if (poll > 0) KeyWaiting();
    Seen.Values.push_back(DosDateNumber());
    Seen.Values.push_back(DosHundredths());
  }
}

struct ClockLineCase {
  const char* Name;
  // A clock line is not counted as one of the two: a leading one is taken before the start, and a
  // later one runs in the same turn as the input line after it.
  std::vector<std::string> Lines;  // two input lines
  std::vector<int> Values;         // date and time at the start and after each input line
};
void PrintTo(const ClockLineCase& c, std::ostream* os) { *os << c.Name; }

class ScriptDate : public testing::TestWithParam<ClockLineCase> {};

TEST_P(ScriptDate, GivenClockLinesWhenProgramReadsDateAndTimeThenThoseOfTheLines) {
  std::string script;
  for (const std::string& line : GetParam().Lines) script += line + "\n";
  auto run = RunScript(script, &ReportDatesAndTimes);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Values, GetParam().Values);
}

// Without a clock line it is noon on Saturday, 1 January 2000. In PastMidnight two seconds after
// 23:59:59 give 00:00:01, read as 100, and the date moves on to Friday, 1 January 2027. In
// LaterTimeKeepsDate the day after 28 February 2026 is Sunday, 1 March, and the clock line without
// a date then changes the time alone.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptDate,
    testing::Values(
        ClockLineCase{"NoClock", {"wait 0ms", "wait 0ms"},
                      {2000010106, 12 * 360000, 2000010106, 12 * 360000, 2000010106, 12 * 360000}},
        ClockLineCase{"TimeOnly", {"clock 10:00:00", "wait 0ms", "wait 0ms"},
                      {2000010106, 10 * 360000, 2000010106, 10 * 360000, 2000010106, 10 * 360000}},
        ClockLineCase{"DateAndTime", {"clock 2026-12-24 10:00:00", "wait 0ms", "wait 0ms"},
                      {2026122404, 10 * 360000, 2026122404, 10 * 360000, 2026122404, 10 * 360000}},
        ClockLineCase{"DateAndHundredths", {"clock 2026-12-24 10:00:00.50", "wait 0ms", "wait 0ms"},
                      {2026122404, 10 * 360000 + 50, 2026122404, 10 * 360000 + 50, 2026122404, 10 * 360000 + 50}},
        ClockLineCase{"PastMidnight", {"clock 2026-12-31 23:59:59.00", "wait 2s", "wait 0ms"},
                      {2026123104, 8639900, 2027010105, 100, 2027010105, 100}},
        ClockLineCase{"LaterTimeKeepsDate", {"clock 2026-02-28 23:59:59", "wait 1s", "clock 08:00:00", "wait 0ms"},
                      {2026022806, 8639900, 2026030100, 0, 2026030100, 8 * 360000}},
        ClockLineCase{"LaterDateAndTime", {"wait 0ms", "clock 2024-02-29 08:00:00", "wait 0ms"},
                      {2000010106, 12 * 360000, 2000010106, 12 * 360000, 2024022904, 8 * 360000}}),
    [](const testing::TestParamInfo<ClockLineCase>& info) { return std::string(info.param.Name); });

TEST(ScriptTime, GivenNoClockLineWhenProgramStartsThenItIsNoon) {
  auto run = RunScript("", [] {
    Seen = {};
    Seen.Values.push_back(DosHundredths());
  });
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Values, std::vector<int>{12 * 360000});
}

void ShowAndWait() {
  Write(0, 0, "Practice range");
  Write(9, 4, "C position", 0x1F);
  // The last cell of the screen, column 79 of row 24, at byte 3998. Hex B3 is the upright box line
  // of the PC's character set, so scripts and dumps must show it as "│".
  pc::TextMemory(0xB800)[(24 * 80 + 79) * 2] = 0xB3;  // a box side, shown as Unicode
  // Keys other than Esc are taken and dropped, so the screen stays as drawn.
  while (ReadKey().Character != 27) {}
}

// The last expectation stands after Esc and is checked against the screen that the program left. A
// row is compared without its trailing blanks, while the blanks before "C position" count.
TEST(ScriptExpect, GivenMatchingExpectationsWhenRunThenProgramCodeComesBack) {
  auto run = RunScript(Script({R"(expect-text "range")", R"(expect-row 1 "Practice range")",
                               R"(expect-cell 10 5 "C" 1F)", R"(expect-row 25 "                                                                               │")",
                               "key Esc", R"(expect-row 5 "         C position")"}),
                       &ShowAndWait);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(run.Errors, "");
}

struct FailedExpectCase {
  const char* Line;
};
void PrintTo(const FailedExpectCase& c, std::ostream* os) { *os << c.Line; }

class ScriptFailedExpect : public testing::TestWithParam<FailedExpectCase> {};

// The comment and the empty line count too, so the failing line is the third. The error must also
// show the screen, each row led by its number.
TEST_P(ScriptFailedExpect, GivenWrongExpectationWhenRunThenExitFourWithLineAndScreen) {
  auto run = RunScript(Script({"# a comment", "", GetParam().Line, "key Esc"}), &ShowAndWait);
  EXPECT_EQ(run.ExitCode, host::ExitExpectFailed);
  EXPECT_NE(run.Errors.find("script line 3"), std::string::npos) << run.Errors;
  EXPECT_NE(run.Errors.find(" 1|Practice range"), std::string::npos) << run.Errors;
}

// Each line misses by one thing: a word not on the screen, the start of a row in place of the
// whole, the wrong attribute, and column 11, which holds the blank after the "C".
INSTANTIATE_TEST_SUITE_P(Lines, ScriptFailedExpect,
                         testing::Values(FailedExpectCase{R"(expect-text "Practise")"},
                                         FailedExpectCase{R"(expect-row 1 "Practice")"},
                                         FailedExpectCase{R"(expect-cell 10 5 "C" 17)"},
                                         FailedExpectCase{R"(expect-cell 11 5 "C" 1F)"}));

// The same script passes or fails by the text alone, so a line after the end is really checked and
// not passed over.
TEST(ScriptExpect, GivenExpectationAfterProgramEndWhenRunThenItReadsTheLastScreen) {
  auto run = RunScript(Script({"key Esc", R"(expect-row 1 "Practice range")"}), &ShowAndWait);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  run = RunScript(Script({"key Esc", R"(expect-row 1 "Bye")"}), &ShowAndWait);
  EXPECT_EQ(run.ExitCode, host::ExitExpectFailed);
}

TEST(ScriptExpect, GivenDumpTextWhenRunThenFileHoldsTwentyFiveTrimmedRows) {
  auto file = std::filesystem::temp_directory_path() / "clavimar-dump-test.txt";
  auto run = RunScript(Script({"dump-text " + file.string(), "key Esc"}), &ShowAndWait);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // Opened as binary, so the line ends are compared as they were written.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Removed before the comparison, so a mismatch leaves no file behind.
  std::filesystem::remove(file);
  std::string expected = "Practice range\n\n\n\n         C position\n";
  // Rows 5 to 23 are the 19 empty ones between the position text and the last row: 5 + 19 + 1 = 25
  // lines.
  for (int row = 5; row < 24; ++row) expected += "\n";
  expected += std::string(79, ' ') + "│\n";
  EXPECT_EQ(text.str(), expected);
}

// A 640 x 480 screen: a text that a clear wipes out, a red line from (10, 10) to (20, 10),
// and a centred text at (100, 50); then it waits for Esc.
void DrawAndWait() {
  // The driver must be registered before InitGraph, which gets an empty path and so has no folder
  // named to load it from.
  pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
  int16_t driver = pc::VgaDriver, mode = 2;
  pc::InitGraph(driver, mode, "");
  pc::OutTextXY(5, 5, "Old");
  pc::ClearDevice();
  pc::SetColor(4);
  pc::Line(10, 10, 20, 10);
  pc::SetColor(15);
  // From here the x given to OutTextXY is the middle of the text: "Bass" is 4 x 8 = 32 pixels wide
  // and so starts at 84.
  pc::SetTextJustify(pc::CenterText, pc::TopText);
  pc::OutTextXY(100, 50, "Bass");
  while (ReadKey().Character != 27) {}
}

// A line includes both its ends, so pixel 20 is red and 21 is still background. The pixel line
// after Esc reads the picture that remains when the program has ended.
TEST(ScriptGraphics, GivenMatchingPixelsAndTextsWhenRunThenProgramCodeComesBack) {
  auto run = RunScript(Script({"expect-pixel 10 10 4", "expect-pixel 20 10 4", "expect-pixel 21 10 0",
                               R"(expect-gtext 100 50 "Bass")", "key Esc", "expect-pixel 15 10 4"}),
                       &DrawAndWait);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(run.Errors, "");
}

struct GraphicsExpectCase {
  const char* Line;
  // A part of the error text: what was found instead, or why nothing could be.
  const char* Found;
};
void PrintTo(const GraphicsExpectCase& c, std::ostream* os) { *os << c.Line; }

class ScriptFailedGraphicsExpect : public testing::TestWithParam<GraphicsExpectCase> {};

TEST_P(ScriptFailedGraphicsExpect, GivenWrongExpectationWhenRunThenExitFourWithWhatWasFound) {
  auto run = RunScript(Script({"# graphics", "", GetParam().Line, "key Esc"}), &DrawAndWait);
  EXPECT_EQ(run.ExitCode, host::ExitExpectFailed);
  EXPECT_NE(run.Errors.find("script line 3"), std::string::npos) << run.Errors;
  EXPECT_NE(run.Errors.find(GetParam().Found), std::string::npos) << run.Errors;
}

// Columns run from 0 to 639, so 640 is the first one outside. A text must match whole and at the
// point given to OutTextXY: "Bas" fails, and so does 84, the left edge of the centred "Bass".
// "Old" was drawn but wiped out by the clear.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptFailedGraphicsExpect,
    testing::Values(GraphicsExpectCase{"expect-pixel 10 10 15", "the pixel 10 10 has colour 4"},
                    GraphicsExpectCase{"expect-pixel 640 0 0", "outside the 640 x 480 graphics screen"},
                    GraphicsExpectCase{R"(expect-gtext 100 50 "Bas")", "  100 50 \"Bass\""},
                    GraphicsExpectCase{R"(expect-gtext 84 50 "Bass")", "  100 50 \"Bass\""},
                    GraphicsExpectCase{R"(expect-gtext 5 5 "Old")", "since the screen was last cleared"}));

// Colour 0 and a word from the screen could look like matches, so the test makes sure that a text
// screen is refused as such and shown as text.
TEST(ScriptGraphics, GivenTextScreenWhenGraphicsExpectedThenExitFourSayingSo) {
  for (const char* line : {"expect-pixel 0 0 0", R"(expect-gtext 0 0 "Practice")"}) {
    auto run = RunScript(Script({line, "key Esc"}), &ShowAndWait);
    EXPECT_EQ(run.ExitCode, host::ExitExpectFailed) << line;
    EXPECT_NE(run.Errors.find("text mode, not graphics"), std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find(" 1|Practice range"), std::string::npos) << run.Errors;
  }
}

// The body takes the one key and waits for another that cannot come. The host has to end the run,
// or it would hang.
TEST(ScriptEnd, GivenScriptRunsOutWhileProgramWaitsThenExitThree) {
  auto run = RunScript(Script({"key \"a\""}), &WaitForever);
  EXPECT_EQ(run.ExitCode, host::ExitScriptRanOut);
  EXPECT_NE(run.Errors.find("ran out"), std::string::npos);
}

// Esc ends the program before the wait is reached. An expectation may follow the end, but input
// that no one is there to take fails the run.
TEST(ScriptEnd, GivenInputLeftWhenProgramEndsThenExitFour) {
  auto run = RunScript(Script({"key Esc", "wait 1s"}), &ShowAndWait);
  EXPECT_EQ(run.ExitCode, host::ExitExpectFailed);
  EXPECT_NE(run.Errors.find("script line 2"), std::string::npos) << run.Errors;
}

TEST(ScriptEnd, GivenProgramHaltsWithCodeThenThatCodeComesBack) {
  auto run = RunScript("", [] { pc::Halt(7); });
  EXPECT_EQ(run.ExitCode, 7);
}

struct BadLineCase {
  const char* Line;
};
void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.Line; }

class ScriptSyntax : public testing::TestWithParam<BadLineCase> {};

// Two good lines come before the bad one, so the number in the message must be that of the line
// itself. The body does nothing and adds no output of its own.
TEST_P(ScriptSyntax, GivenUnreadableLineWhenLoadedThenExitTwoNamingTheLine) {
  auto run = RunScript(Script({"# header", "key Esc", GetParam().Line}), &Nothing);
  EXPECT_EQ(run.ExitCode, host::ExitBadScript);
  // Searching backwards from position 0 can match only there, so this asks whether the text starts
  // with the words.
  EXPECT_EQ(run.Errors.rfind("script line 3:", 0), 0u) << run.Errors;
}

// Many cases lie just past a limit: altnum 256 is no byte, a screen has 25 rows and 80 columns,
// DOS dates begin in 1980, and 40000 does not fit a signed 16-bit coordinate. Others have a part
// missing, a part too many, the wrong order or a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptSyntax,
    testing::Values(BadLineCase{"press Enter"}, BadLineCase{"key"}, BadLineCase{"key Hyper+A"},
                    BadLineCase{"key \"unterminated"}, BadLineCase{"key \"tab\\there\""},
                    BadLineCase{"type"}, BadLineCase{"type \"é\""}, BadLineCase{"altnum 256"},
                    BadLineCase{"altnum x"}, BadLineCase{"mouse move"}, BadLineCase{"mouse move 1 x0"},
                    BadLineCase{"mouse click both"}, BadLineCase{"mouse click left+"},
                    BadLineCase{"mouse press left+wheel"}, BadLineCase{"mouse wiggle left"},
                    BadLineCase{"wait 5"}, BadLineCase{"wait 5h"}, BadLineCase{"clock 25:00:00"},
                    BadLineCase{"clock 12:00"}, BadLineCase{"clock 2026-02-30 10:00:00"},
                    BadLineCase{"clock 1979-12-31 10:00:00"}, BadLineCase{"clock 2026-1-24 10:00:00"},
                    BadLineCase{"clock 10:00:00 2026-12-24"}, BadLineCase{"clock 2026-12-24"}, BadLineCase{"expect-row 26 \"x\""},
                    BadLineCase{"clock -1:00:00"}, BadLineCase{"clock 10:-1:00"}, BadLineCase{"clock 10:00:00.-1"},
                    BadLineCase{"midi 90 -1 40"},
                    BadLineCase{"expect-row 1 x"}, BadLineCase{"expect-cell 81 1 \"x\" 07"},
                    BadLineCase{"expect-cell 1 1 \"xy\" 07"}, BadLineCase{"expect-cell 1 1 \"x\" 107"},
                    BadLineCase{"expect-text \"\""}, BadLineCase{"dump-text"},
                    BadLineCase{"wait 1s 2s"}, BadLineCase{"expect-pixel 1 2"},
                    BadLineCase{"expect-pixel -1 0 0"}, BadLineCase{"expect-pixel 1 2 256"},
                    BadLineCase{"expect-pixel x 2 3"}, BadLineCase{"expect-gtext 1 2"},
                    BadLineCase{"expect-gtext 1 2 \"\""}, BadLineCase{"expect-gtext 1 2 Bass"},
                    BadLineCase{"expect-gtext 1 40000 \"Bass\""}));

// The first comment has three quotes, so one stays open, and the second has backslashes and starts
// after blanks. In a command such text is refused, so comments must be recognised before quotes
// are read.
TEST(ScriptSyntax, GivenCommentHoldingOpenQuoteOrBackslashWhenLoadedThenItIsSkipped) {
  auto run = RunScript(Script({R"(# the "C" key, then Esc at "the menu)", R"(  # a\b "c\d")", R"(key "a" Esc)"}),
                       &EchoUntilEsc);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  ASSERT_EQ(Seen.Keys.size(), 2u);
  EXPECT_EQ(Seen.Keys[0].Character, 'a');
}

struct OptionCase {
  std::vector<std::string> Args;
  bool Valid;
};
void PrintTo(const OptionCase& c, std::ostream* os) {
  for (const auto& arg : c.Args) *os << arg << ' ';
}

class HostOptionParsing : public testing::TestWithParam<OptionCase> {};

TEST_P(HostOptionParsing, GivenCommandLineWhenParsedThenBadOptionsAreRefusedInOneLine) {
  host::HostOptions options;
  std::string error;
  EXPECT_EQ(host::ParseOptions(GetParam().Args, options, error), GetParam().Valid);
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // The message and the result must agree: a refusal says why, and success leaves the text empty.
  EXPECT_EQ(error.empty(), GetParam().Valid);
}

// The pair of --hint words shows that an option may be given twice. The refused ones include an
// unknown value, a value where none belongs, and a missing or empty value where one is needed.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostOptionParsing,
    testing::Values(OptionCase{{"--script=a.txt", "--drive-c=/tmp", "VGA"}, true},
                    OptionCase{{"--adapter=herc", "--mpu-irq=5", "--no-mouse", "--midi=jack"}, true},
                    OptionCase{{"--mpu=no-version", "--midi-log=log", "--list-midi", "--host=terminal"}, true},
                    OptionCase{{"--help"}, true}, OptionCase{{"--version"}, true},
                    OptionCase{{"--adapter=svga"}, false}, OptionCase{{"--mpu-irq=4"}, false},
                    OptionCase{{"--midi=oss"}, false}, OptionCase{{"--no-mouse=yes"}, false},
                    OptionCase{{"--script"}, false}, OptionCase{{"--drive-c="}, false},
                    OptionCase{{"--host=script"}, false}, OptionCase{{"--colour"}, false},
                    OptionCase{{"--mpu=broken"}, false}, OptionCase{{"--hint=off", "--hint=after-3"}, true},
                    OptionCase{{"--hint=after-4"}, false}, OptionCase{{"--hint"}, false}));

TEST(HostOptionParsing, GivenHintWordsWhenParsedThenTheWrongTriesBeforeTheKeyIsLit) {
  // The first element is spelt out as a std::pair because the type of the others is deduced from
  // it. The empty word stands for no option at all, which gives 2.
  for (auto [word, tries] : {std::pair{"", 2}, {"--hint=off", 0}, {"--hint=after-1", 1}, {"--hint=after-3", 3}}) {
    host::HostOptions options;
    std::string error;
    std::vector<std::string> args;
    if (*word) args.push_back(word);
    ASSERT_TRUE(host::ParseOptions(args, options, error)) << error;
    EXPECT_EQ(options.HintAfter, tries) << word;
  }
}

// Only words with two dashes are the host's; "-x" goes to the program. The adapter option is taken
// out from between the words without disturbing their order.
TEST(HostOptionParsing, GivenProgramWordsWhenParsedThenTheyReachTheProgramInOrder) {
  host::HostOptions options;
  std::string error;
  ASSERT_TRUE(host::ParseOptions({"man", "--adapter=cga", "-x", "VGA1"}, options, error));
  EXPECT_EQ(options.ProgramWords, (std::vector<std::string>{"man", "-x", "VGA1"}));
  EXPECT_EQ(options.Display, pc::Adapter::Cga);
  auto run = RunScript("", [] {
    Seen = {};
    // Three words are counted, since parameter 0, the program's own path, is not one of them.
    Seen.Values.push_back(pc::ParamCount());
    Seen.Values.push_back(pc::ParamStr(0) == "C:\\CLAVIMAR.EXE");
    Seen.Values.push_back(pc::ParamStr(3) == "VGA1");
  }, options);
  EXPECT_EQ(Seen.Values, (std::vector<int>{3, 1, 1}));
}

}  // namespace

namespace {

// Width and height from a PNG file's header chunk.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
  // A PNG starts with 8 bytes of signature and 8 of chunk length and type, so the width is at byte
  // 16 and the height at 20, highest byte first. A file that is too short leaves zeros, which
  // match no expected size.
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  return {word(16), word(20)};
}

TEST(ScriptDumpPng, GivenTextScreenWhenDumpedThenPictureOfEightyByTwentyFiveCells) {
  auto file = std::filesystem::temp_directory_path() / "clavimar-dump-test.png";
  auto run = RunScript(Script({"dump-png " + file.string(), "key Esc"}), &ShowAndWait);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // The text cells are 9 x 16 pixels: 80 x 9 = 720 and 25 x 16 = 400.
  EXPECT_EQ(PngSize(file), (std::pair<int, int>{720, 400}));
  std::filesystem::remove(file);
}

TEST(ScriptDumpPng, GivenGraphicsScreenWhenDumpedThenPictureAtTheModesOwnSize) {
  auto file = std::filesystem::temp_directory_path() / "clavimar-dump-graphics.png";
  auto run = RunScript(Script({"dump-png " + file.string(), "wait 0ms"}), [] {
    // Driver 9 is VGA, and its mode 1 is 640 x 350, not the 640 x 480 of mode 2, so a fixed
    // picture size would fail.
    int16_t driver = 9, mode = 1;
    pc::RegisterBGIdriver(pc::DriverImage("EGAVGA").data());
    pc::InitGraph(driver, mode, "");
    // The body waits for no key, so it must poll here for the dump line to run before it ends.
    SettleAtKeyboard();
  });
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(PngSize(file), (std::pair<int, int>{640, 350}));
  std::filesystem::remove(file);
}

// The line reads well but cannot be carried out; this gives the same exit code as an unreadable
// line.
TEST(ScriptDumpPng, GivenUnwritablePathWhenDumpedThenExitTwoNamingTheLine) {
  auto run = RunScript(Script({"dump-png /nonexistent-folder/x.png", "key Esc"}), &ShowAndWait);
  EXPECT_EQ(run.ExitCode, host::ExitBadScript);
  EXPECT_NE(run.Errors.find("script line 1"), std::string::npos) << run.Errors;
}

}  // namespace

namespace {

constexpr uint16_t MpuData = 0x330, MpuStatus = 0x331;
constexpr uint8_t NoByteWaiting = 0x80;

void EnterUartMode() {
  pc::PortOut(MpuStatus, 0x3F);
  // Waits for the answer to the command, which is then read away so that it does not end up among
  // the bytes a test compares.
  while (pc::PortIn(MpuStatus) & NoByteWaiting) {}
  pc::PortIn(MpuData);  // the acknowledge
}

// Collects what the instrument sends until Esc is typed.
void ListenUntilEsc() {
  Seen = {};
  // Must come before the loop, which would otherwise record the acknowledge as the first byte.
  EnterUartMode();
  for (;;) {
    while (!(pc::PortIn(MpuStatus) & NoByteWaiting)) Seen.Values.push_back(pc::PortIn(MpuData));
    // Asked after the interface was emptied, so bytes that were waiting are kept before Esc ends
    // the body.
    if (KeyWaiting() && ReadKey().Character == 27) return;
  }
}

// Bytes are hex in either case, as "3c" shows, and a line may hold a single one.
TEST(ScriptMidi, GivenMidiLineWhenProgramPollsThenBytesArriveAtTheInterfaceInOrder) {
  auto run = RunScript(Script({"midi 90 3c 40", "midi F8", "key Esc"}), &ListenUntilEsc);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(Seen.Values, (std::vector<int>{0x90, 0x3C, 0x40, 0xF8}));
}

// The low digit of the status byte is the channel counted from 0, so 91 is channel 2. A second
// such line adds no second message, and the warning neither changes the exit code nor holds back a
// byte.
TEST(ScriptMidi, GivenNotesOnChannel2ThenStandardErrorSaysSoOnceAndTheyStillReachTheInterface) {
  auto run = RunScript(Script({"midi 90 3C 40", "midi 91 3C 40 3C 00", "midi 91 3E 40", "key Esc"}), &ListenUntilEsc);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(run.Errors, "clavimar: notes on channel 2 are not answers: set the keyboard to channel 1\n");
  EXPECT_EQ(Seen.Values, (std::vector<int>{0x90, 0x3C, 0x40, 0x91, 0x3C, 0x40, 0x3C, 0x00, 0x91, 0x3E, 0x40}));
}

void SendTwoMessages() {
  EnterUartMode();
  pc::PortOut(MpuData, 0xC0);
  pc::PortOut(MpuData, 0x00);
  // Gives the script a turn between the two messages, so its first expectation runs before 7B is
  // sent.
  SettleAtKeyboard();
  pc::PortOut(MpuData, 0x7B);
  SettleAtKeyboard();
}

// Each expectation takes the bytes it has compared, so the bare one after 7B demands that nothing
// more came. The UART command is not among the bytes, as it went to the command port.
TEST(ScriptMidi, GivenExpectMidiOutWhenBytesMatchSinceTheLastOneThenRunPasses) {
  auto run = RunScript(Script({"expect-midi-out C0 00", "wait 0ms", "expect-midi-out 7B", "expect-midi-out",
                               "wait 0ms"}),
                       &SendTwoMessages);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
}

TEST(ScriptMidi, GivenExpectMidiOutWhenBytesDifferThenExitFourShowingWhatCame) {
  auto run = RunScript(Script({"expect-midi-out C0 01", "wait 0ms", "wait 0ms"}), &SendTwoMessages);
  EXPECT_EQ(run.ExitCode, host::ExitExpectFailed);
  EXPECT_NE(run.Errors.find("C0 00"), std::string::npos) << run.Errors;
}

TEST(ScriptMidi, GivenMidiLogWhenProgramWritesThenEachByteIsLoggedWithItsRegister) {
  auto log = std::filesystem::temp_directory_path() / "clavimar-midi-log-test.txt";
  host::HostOptions options;
  options.MidiLog = log.string();
  auto run = RunScript(Script({"wait 0ms", "wait 0ms"}), &SendTwoMessages, options);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(log);
  // The log tells the two ports apart: the UART command went to 0x331, the rest to 0x330.
  EXPECT_EQ(text.str(), "command 3F\ndata C0\ndata 00\ndata 7B\n");
}

TEST(ScriptMidi, GivenNoInterfaceWhenProgramLooksThenPortsReadAllOnesAndLogStaysEmpty) {
  auto log = std::filesystem::temp_directory_path() / "clavimar-midi-log-none.txt";
  host::HostOptions options;
  options.Mpu = host::MpuKind::None;
  options.MidiLog = log.string();
  auto run = RunScript(Script({"midi 90 3C 40"}), [] {
    Seen = {};
    pc::PortOut(MpuStatus, 0xFF);
    SettleAtKeyboard();
    Seen.Values.push_back(pc::PortIn(MpuStatus));
  }, options);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  // All ones includes the bit for "no byte waiting", so a program that checks the status finds
  // nothing to read.
  EXPECT_EQ(Seen.Values, std::vector<int>{0xFF});
  // The size can be read only if the file exists, so the log is created even when nothing is
  // written to it.
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
  std::filesystem::remove(log);
}

struct MpuKindCase {
  host::MpuKind Kind = host::MpuKind::Normal;
  bool Acknowledges = false;
  bool AnswersVersion = false;
};

std::string MpuKindName(const testing::TestParamInfo<MpuKindCase>& info) {
  constexpr const char* Names[] = {"Normal", "None", "NoIrq", "NoVersion"};
  // The names are picked by the enum's number, so their order must be that of MpuKind.
  return Names[static_cast<int>(info.param.Kind)];
}

class ScriptMpuKinds : public testing::TestWithParam<MpuKindCase> {};

TEST_P(ScriptMpuKinds, GivenInterfaceKindWhenResetAndAskedForVersionThenItAnswersAsThatKind) {
  host::HostOptions options;
  options.Mpu = GetParam().Kind;
  auto run = RunScript("", [] {
    Seen = {};
    // After each command the answers are collected for as long as the status shows any. There is
    // no wait for a first byte, since some kinds give none and the loop would not end.
    for (uint8_t command : {0xFF, 0xAC}) {
      pc::PortOut(MpuStatus, command);
      while (!(pc::PortIn(MpuStatus) & NoByteWaiting)) Seen.Values.push_back(pc::PortIn(MpuData));
    }
  }, options);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  std::vector<int> expected;
  // 0xFE acknowledges a command. The version request adds a second 0xFE and then the version byte,
  // so the normal kind gives FE, FE, 15.
  if (GetParam().Acknowledges) expected.push_back(0xFE);
  if (GetParam().AnswersVersion) expected.push_back(0xFE), expected.push_back(0x15);
  EXPECT_EQ(Seen.Values, expected);
}

// NoIrq answers just like Normal here, because the body polls the ports and uses no interrupt.
INSTANTIATE_TEST_SUITE_P(Kinds, ScriptMpuKinds,
                         testing::Values(MpuKindCase{host::MpuKind::Normal, true, true},
                                         MpuKindCase{host::MpuKind::NoIrq, true, true},
                                         MpuKindCase{host::MpuKind::NoVersion, true, false},
                                         MpuKindCase{host::MpuKind::None, false, false}),
                         &MpuKindName);

struct BadMidiLineCase {
  const char* Line = "";
};
void PrintTo(const BadMidiLineCase& c, std::ostream* os) { *os << c.Line; }

class ScriptMidiSyntax : public testing::TestWithParam<BadMidiLineCase> {};

// The cases are a line without bytes, a value above FF, a digit that is not hex and a quoted text;
// the same limit holds for expected bytes.
TEST_P(ScriptMidiSyntax, GivenBadMidiLineWhenLoadedThenExitTwo) {
  auto run = RunScript(Script({GetParam().Line}), &Nothing);
  EXPECT_EQ(run.ExitCode, host::ExitBadScript);
  EXPECT_EQ(run.Errors.rfind("script line 1:", 0), 0u) << run.Errors;
}

INSTANTIATE_TEST_SUITE_P(Lines, ScriptMidiSyntax,
                         testing::Values(BadMidiLineCase{"midi"}, BadMidiLineCase{"midi 100"},
                                         BadMidiLineCase{"midi 9G"}, BadMidiLineCase{"midi \"90\""},
                                         BadMidiLineCase{"expect-midi-out 1FF"}));

// --- What the drive did not keep, said after the run ------------------------------------------

struct LostFilesCase {
  const char* Name;
  const char* LastLine;
  int ExitCode;
  // Empty when the run itself has nothing to say; the comparison with it then passes for any text.
  const char* ErrorsBefore;  // what the run itself says, ahead of the lines
};
void PrintTo(const LostFilesCase& c, std::ostream* os) { *os << c.Name; }

class ScriptLostFiles : public testing::TestWithParam<LostFilesCase> {};

// Resets the program's state first, as several tests run it in one process.
void WholeProgram() {
  ResetProgramState();
  ClavimarMain();
}

// Folders standing where the settings' new file and the history would go refuse them even to
// root, for whom a folder's permissions refuse nothing.
TEST_P(ScriptLostFiles, GivenFolderThatRefusesTheFilesWhenPracticeEndsThenALineForEachThingLostAfterTheRun) {
  const LostFilesCase& c = GetParam();
  pc_test::TempFolder drive;
  std::filesystem::create_directory(drive.Path / "Clavimar.new");
  std::filesystem::create_directory(drive.Path / "History.csv");
  host::HostOptions options;
  options.DriveC = drive.Path.string();

  // At 09:30 on Christmas Eve the first question in C position is F4 (41).
  auto run = RunScript(Script({"clock 2026-12-24 09:30:00.00", "key \"C\"", "midi 90 41 40", "key Esc", "key Space",
                               c.LastLine}),
                       &WholeProgram, options);

  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
  const std::string lines = "clavimar: the settings were not saved: " + (drive.Path / "Clavimar.ini").string() +
                            ": cannot create Clavimar.new: something other than a file stands there\n"
                            "clavimar: this practice was not added to the history: " +
                            (drive.Path / "History.csv").string() +
                            ": cannot open History.csv for writing: something other than a file stands there\n";
  // Keeps the subtraction below from going under zero, which would make substr throw instead of
  // giving a readable failure.
  ASSERT_GE(run.Errors.size(), lines.size()) << run.Errors;
  EXPECT_EQ(run.Errors.substr(0, std::strlen(c.ErrorsBefore)), c.ErrorsBefore) << run.Errors;
  // Compares the end of the text, so the lost files are named last, after the run's own message if
  // there is one.
  EXPECT_EQ(run.Errors.substr(run.Errors.size() - lines.size()), lines) << run.Errors;
  // The file of single questions must not appear when the practice could not be added to the
  // history.
  EXPECT_EQ(std::filesystem::exists(drive.Path / "Questions.csv"), false);
}

struct KeptCase {
  const char* Name;
  bool OwnDrive;  // --drive-c, else a temporary drive C:
  const char* Said;  // after "clavimar: " and ahead of how to see it; empty for no line
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.Name; }

class ScriptKept : public testing::TestWithParam<KeptCase> {};

TEST_P(ScriptKept, GivenAPracticeEndedAtItsReportWhenTheRunEndsThenALineSaysItIsKeptWhereItLasts) {
  pc_test::TempFolder drive;
  host::HostOptions options;
  // The folder's name has a blank in it, so the command shown to the user has to put the path in
  // quotes, as the expected line does.
  if (GetParam().OwnDrive) options.DriveC = (drive.Path / "my drive").string();
  if (GetParam().OwnDrive) std::filesystem::create_directory(options.DriveC);

  auto run = RunScript(Script({"clock 2026-12-24 09:30:00.00", "key \"C\"", "midi 90 41 40", "key Esc", "key Space",
                               "expect-row 1 \"Bye\""}),
                       &WholeProgram, options);

  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  const std::string said = std::string(GetParam().Said);
  // On a temporary drive the history does not last, so the whole error text must be empty rather
  // than point to a file that will be gone.
  EXPECT_EQ(run.Errors, said.empty() ? std::string()
                                     : "clavimar: " + said + "; clavimar --history --drive-c='" + options.DriveC + "' shows it\n");
}

INSTANTIATE_TEST_SUITE_P(Runs, ScriptKept,
                         testing::Values(KeptCase{"OwnDrive", true, "this practice is kept in the history"},
                                         KeptCase{"TemporaryDriveGoesWithIt", false, ""}),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Runs, ScriptLostFiles,
    testing::Values(LostFilesCase{"ProgramEnds", "expect-row 1 \"Bye\"", 0, ""},
                    LostFilesCase{"ExpectationFailsAfterTheEnd", "expect-row 1 \"Hello\"", host::ExitExpectFailed,
                                  "script line 6"}),
    [](const testing::TestParamInfo<LostFilesCase>& info) { return std::string(info.param.Name); });

}  // namespace

