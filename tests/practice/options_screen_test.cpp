#include "practice/options_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "dialogs/dialog_test_machine.h"
#include "dialogs/window_stack.h"
#include "input/input_test_machine.h"
#include "input/keys.h"
#include "input/mouse.h"
#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "practice/home_directory.h"
#include "practice/program_state.h"
#include "settings/program_settings.h"

namespace {

namespace fs = std::filesystem;
using dialog_test::CaseName;
using dialog_test::Corners;
using pc_test::ReadHostFile;
using pc_test::WriteHostFile;
namespace key = dialog_test::keys;

using pc_test::PrintTo;

constexpr pc::Keystroke CtrlEnd{0, 117};

// The ten settings in form and file order.
using SettingsValues = std::array<int, 10>;
constexpr SettingsValues Defaults{15, 1, 10, 99, 54, 100, 10, 99, 55, 100};

SettingsValues Values(const ProgramSettingsRecord& s) {
  const AnswerEvent& r = s.RightAnswerEvent;
  const AnswerEvent& w = s.WrongAnswerEvent;
  return {s.MenuForeColor, s.MenuBackColor, r.Channel, r.Patch, r.Note, r.Velocity,
          w.Channel,       w.Patch,         w.Note,    w.Velocity};
}

// The settings file holding these values: one decimal number a line, each ending in CR LF.
std::string FileText(const SettingsValues& values) {
  std::string text;
  for (int value : values) text += std::to_string(value) + "\r\n";
  return text;
}

// A PC with drive C: in a fresh folder, the program's home directory at its root.
struct OptionsMachine {
  OptionsMachine() : Machine(Config()), Scope(Machine) {
    ResetProgramState();
    WindowStackStart();
    MouseReset();
    HomeDirectory = "C:\\";
  }
  ~OptionsMachine() { ResetHomeDirectory(); }

  fs::path SettingsFile(const fs::path& folder = {}) const { return Folder.Path / folder / "Clavimar.ini"; }

  // One key per idle poll, as a person types.
  void Type(const std::vector<pc::Keystroke>& keys) {
    for (pc::Keystroke key : keys) Host.Steps.push_back([this, key] { Machine.Keyboard.Push(key); });
  }
  void AtWait(std::function<void()> look, pc::Keystroke key) {
    Host.Steps.push_back([this, look = std::move(look), key] {
      look();
      Machine.Keyboard.Push(key);
    });
  }

  uint8_t Attribute(int column, int row) { return Machine.Video.VisiblePage()[((row - 1) * 80 + column - 1) * 2 + 1]; }
  bool AllAttribute(int column, int row, int length, uint8_t attribute) {
    for (int i = 0; i < length; ++i)
      if (Attribute(column + i, row) != attribute) return false;
    return true;
  }
  // Row 1 to 25 with its trailing blanks removed.
  std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
      text += static_cast<char>(Machine.Video.VisiblePage()[((row - 1) * 80 + column - 1) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  pc_test::TempFolder Folder;
  input_test::ScriptedMouse Mouse;
  input_test::ScriptedHost Host;
  pc::Machine Machine;
  pc::MachineScope Scope;

 private:
  pc::MachineConfig Config() {
    pc::MachineConfig config;
    config.DriveFolder = Folder.Path;
    config.Mouse = &Mouse;
    config.Host = &Host;
    return config;
  }
};

struct FieldEdit {
  int Field = 0;
  std::string Typed{};
};

// Tab from field 1 to each edited field in turn (in field order), clear it and type its text;
// then the key that ends the form.
std::vector<pc::Keystroke> EditKeys(const std::vector<FieldEdit>& edits, pc::Keystroke ending) {
  std::vector<pc::Keystroke> keys;
  int current = 1;
  for (const FieldEdit& edit : edits) {
    for (; current < edit.Field; ++current) keys.push_back(key::Tab);
    keys.push_back(CtrlEnd);
    for (char c : edit.Typed) keys.push_back(key::Letter(c));
  }
  keys.push_back(ending);
  return keys;
}

const std::vector<std::string> OptionsScreenRows = {
    "                              Set Program Options",
    "",
    "   You can set the screen colors and also assign MIDI events that happen when",
    "    the person gets the answer right and when the person misses a question.",
    "   Note 1: Middle C is note number 60 in MIDI (you can figure all other notes",
    "                            by counting from there).",
    "    Note 2: Sometimes the MIDI patch number you must input here is offset by",
    "       one from the number displayed on the keyboard itself.  If you get",
    "    unexpected results, try changing your patch number by one number larger",
    "                                  or smaller.",
    "",
    "",
    "       Text Foreground Color For Menus            15",
    "       Text backcolor Color For Menus             1",
    "       MIDI event for right answer: MIDI Channel  10",
    "                                    MIDI Patch    99",
    "                                    Note          54",
    "                                    Note Velocity 100",
    "       MIDI event for wrong answer: MIDI Channel  10",
    "                                    MIDI Patch    99",
    "                                    Note          55",
    "                                    Note Velocity 100",
    "",
    "                    <Enter> accept, <Esc> abort, <F1> help",
    "",
};

constexpr uint8_t WhiteOnBlue = 0x1F, BlueOnLightGrey = 0x71, LightGreyOnBlack = 0x07;

TEST(OptionsScreen, GivenDefaultsWhenFirstFieldWaitsThenPanelOnRows1To11AndFormOnColumns7To73Rows11To25) {
  OptionsMachine testPc;
  testPc.AtWait(
      [&] {
        for (int row = 1; row <= 25; ++row) {
          EXPECT_EQ(testPc.Row(row), OptionsScreenRows[row - 1]) << "row " << row;
          bool panelRow = row <= 11;
          EXPECT_TRUE(testPc.AllAttribute(1, row, 6, panelRow ? WhiteOnBlue : LightGreyOnBlack)) << "row " << row;
          EXPECT_TRUE(testPc.AllAttribute(74, row, 7, panelRow ? WhiteOnBlue : LightGreyOnBlack)) << "row " << row;
          EXPECT_TRUE(testPc.AllAttribute(7, row, 44, WhiteOnBlue)) << "row " << row;
          EXPECT_TRUE(testPc.AllAttribute(51, row, 22, row == 13 ? BlueOnLightGrey : WhiteOnBlue)) << "row " << row;
          EXPECT_EQ(testPc.Attribute(73, row), WhiteOnBlue) << "row " << row;
        }
        EXPECT_EQ(GetWindow(), Corners(51, 11, 73, 25));
        EXPECT_EQ(ScreenColumn(), 51);
        EXPECT_EQ(ScreenRow(), 13);
      },
      key::Esc);

  EditOptions();

  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(WindowStack.Depth, 0);
}

TEST(OptionsScreen, GivenSeveralFieldsEditedWhenEscPressedThenSettingsAndTheFileStayAsTheyWere) {
  OptionsMachine testPc;
  ProgramSettings.MenuForeColor = 14;
  ProgramSettings.WrongAnswerEvent.Note = 61;
  ProgramSettingsRecord before = ProgramSettings;
  WriteHostFile(testPc.SettingsFile(), "14\r\n2\r\n");
  testPc.Type(EditKeys({{1, "3"}, {2, "4"}, {7, "5"}, {10, "6"}}, key::Esc));

  EditOptions();

  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(LastKey, 27);
  EXPECT_EQ(ProgramSettings, before);
  EXPECT_EQ(ReadHostFile(testPc.SettingsFile()), "14\r\n2\r\n");
}

struct AcceptCase {
  const char* Name;
  std::vector<FieldEdit> Edits{};
  SettingsValues Expected{};
};

class OptionsAccepted : public testing::TestWithParam<AcceptCase> {};

TEST_P(OptionsAccepted, GivenFieldsTypedWhenEnterPressedThenCheckedValuesTakenAndTheFileWritten) {
  const AcceptCase& c = GetParam();
  OptionsMachine testPc;
  testPc.Type(EditKeys(c.Edits, key::Enter));

  EditOptions();

  EXPECT_TRUE(testPc.Host.Steps.empty());
  EXPECT_EQ(Values(ProgramSettings), c.Expected);
  EXPECT_EQ(ReadHostFile(testPc.SettingsFile()), FileText(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    OptionsScreen, OptionsAccepted,
    testing::Values(
        AcceptCase{.Name = "UneditedWritesTheDefaults", .Expected = Defaults},
        AcceptCase{.Name = "Foreground64KeptTheRestApplied",
                   .Edits = {{1, "64"}, {2, "7"}, {3, "3"}, {10, "90"}},
                   .Expected = {15, 7, 3, 99, 54, 100, 10, 99, 55, 90}},
        AcceptCase{.Name = "ForegroundMinus1KeptTheRestApplied",
                   .Edits = {{1, "-1"}, {4, "5"}, {9, "61"}},
                   .Expected = {15, 1, 10, 5, 54, 100, 10, 99, 61, 100}},
        AcceptCase{.Name = "Background64KeptForegroundApplied",
                   .Edits = {{1, "14"}, {2, "64"}},
                   .Expected = {14, 1, 10, 99, 54, 100, 10, 99, 55, 100}},
        AcceptCase{.Name = "Colours0And63Taken",
                   .Edits = {{1, "63"}, {2, "0"}},
                   .Expected = {63, 0, 10, 99, 54, 100, 10, 99, 55, 100}},
        AcceptCase{.Name = "RightChannel16StoredAs16", .Edits = {{3, "16"}},
                   .Expected = {15, 1, 16, 99, 54, 100, 10, 99, 55, 100}},
        AcceptCase{.Name = "RightChannel17StoredAs17", .Edits = {{3, "17"}},
                   .Expected = {15, 1, 17, 99, 54, 100, 10, 99, 55, 100}},
        AcceptCase{.Name = "ChannelMinus1StoredAs255", .Edits = {{7, "-1"}},
                   .Expected = {15, 1, 10, 99, 54, 100, 255, 99, 55, 100}},
        AcceptCase{.Name = "Patch300StoredAs44", .Edits = {{8, "300"}},
                   .Expected = {15, 1, 10, 99, 54, 100, 10, 44, 55, 100}},
        AcceptCase{.Name = "HugeNoteKeepsTheLowByteOf2147483647", .Edits = {{5, "99999999999"}},
                   .Expected = {15, 1, 10, 99, 255, 100, 10, 99, 55, 100}},
        AcceptCase{.Name = "ClearedVelocityIs0", .Edits = {{6, ""}},
                   .Expected = {15, 1, 10, 99, 54, 0, 10, 99, 55, 100}}),
    CaseName<AcceptCase>);

TEST(OptionsScreen, GivenYellowOnLightGreyAcceptedWhenTheScreenOpensAgainThenPanelAndFormInTheNewColours) {
  OptionsMachine testPc;
  testPc.Type(EditKeys({{1, "14"}, {2, "7"}}, key::Enter));
  bool inNewColours = false;
  testPc.AtWait(
      [&] {
        inNewColours = testPc.AllAttribute(1, 1, 80, 0x7E) && testPc.AllAttribute(7, 14, 67, 0x7E) &&
                       testPc.AllAttribute(51, 13, 22, 0x67);
      },
      key::Esc);

  EditOptions();
  EditOptions();

  EXPECT_TRUE(inNewColours);
  EXPECT_TRUE(testPc.Host.Steps.empty());
}

struct PlaceCase {
  const char* Name;
  std::string HomeDirectory{};
  std::string HostFolder{};  // created below drive C:'s folder; empty: none
  bool Written = false;
};

class SettingsFilePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsFilePlace, GivenHomeDirectoryWhenEnterPressedThenTheFileGoesThereAndTheValuesApplyEitherWay) {
  const PlaceCase& c = GetParam();
  OptionsMachine testPc;
  if (!c.HostFolder.empty()) fs::create_directory(testPc.Folder.Path / c.HostFolder);
  HomeDirectory = c.HomeDirectory;
  testPc.Type(EditKeys({{4, "5"}}, key::Enter));

  EditOptions();

  EXPECT_EQ(ProgramSettings.RightAnswerEvent.Patch, 5);
  EXPECT_FALSE(fs::exists(testPc.SettingsFile()));
  EXPECT_EQ(fs::exists(testPc.SettingsFile(c.HostFolder)), c.Written);
}

INSTANTIATE_TEST_SUITE_P(
    OptionsScreen, SettingsFilePlace,
    testing::Values(PlaceCase{.Name = "FolderOfTheProgram", .HomeDirectory = "C:\\MUSIC\\", .HostFolder = "music",
                              .Written = true},
                    PlaceCase{.Name = "MissingFolderFailsSilently", .HomeDirectory = "C:\\NOWHERE\\"}),
    CaseName<PlaceCase>);

}  // namespace
