/*
 * Checks how the program's settings are written to and read from a text file of ten numbers, one
 * to a line. The fixture gives each test an empty folder as drive C, a running machine and the
 * default settings. SaveSettings and LoadSettings work on the global ProgramSettings, so a test
 * fills that record, calls them and compares either the file's bytes on the host or the record
 * laid out as ten integers. A table of damaged files covers the reading rules, and the last tests
 * make a save fail and check that the old file survives.
 */
#include "practice/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"
#include "settings/program_settings.h"

namespace {

namespace fs = std::filesystem;
using pc_test::ReadHostFile;
using pc_test::WriteHostFile;

constexpr const char* SettingsName = "C:\\Clavimar.ini";
// The same ten values as Defaults below, each ended by CR LF; the two must change together.
constexpr const char* DefaultFile = "15\r\n1\r\n10\r\n99\r\n54\r\n100\r\n10\r\n99\r\n55\r\n100\r\n";

// The ten values in file order.
using SettingsValues = std::array<int, 10>;

// The menu's text and background colours, then channel, patch, note and velocity for a right
// answer and the same four for a wrong one.
constexpr SettingsValues Defaults{15, 1, 10, 99, 54, 100, 10, 99, 55, 100};
// Different from the defaults in every field, so a field that took its default shows.
constexpr SettingsValues Earlier{3, 4, 5, 5, 5, 5, 6, 6, 6, 6};

// Lays the record out in file order, so that one comparison covers the ten fields.
SettingsValues Values(const ProgramSettingsRecord& s) {
  const AnswerEvent& r = s.RightAnswerEvent;
  const AnswerEvent& w = s.WrongAnswerEvent;
  return {s.MenuForeColor, s.MenuBackColor, r.Channel, r.Patch, r.Note, r.Velocity,
          w.Channel,       w.Patch,         w.Note,    w.Velocity};
}

// The reverse of Values. The event fields are single bytes, so a test can hold 200 or 255 there,
// above what loading lets through; colours keep 16 bits and may be negative.
ProgramSettingsRecord Record(const SettingsValues& v) {
  auto u8 = [](int value) { return static_cast<uint8_t>(value); };
  return {.MenuForeColor = static_cast<int16_t>(v[0]),
          .MenuBackColor = static_cast<int16_t>(v[1]),
          .RightAnswerEvent = {u8(v[2]), u8(v[3]), u8(v[4]), u8(v[5])},
          .WrongAnswerEvent = {u8(v[6]), u8(v[7]), u8(v[8]), u8(v[9])}};
}

pc::MachineConfig DriveConfig(const fs::path& folder) {
  pc::MachineConfig config;
  config.DriveFolder = folder;
  return config;
}

class SettingsFile : public testing::Test {
 protected:
  // The settings are global and carry over from the test before, so they are reset each time.
  SettingsFile() : Machine(DriveConfig(Folder.Path)), Scope(Machine) { ResetProgramSettings(); }

  fs::path HostFile(const char* name = "Clavimar.ini") const { return Folder.Path / name; }

  // The order of these three members matters. They are built from top to bottom, the machine
  // needing the folder's path and the scope the machine, and destroyed in reverse, so the folder
  // is removed last.
  pc_test::TempFolder Folder;
  pc::Machine Machine;
  pc::MachineScope Scope;
};

TEST_F(SettingsFile, GivenNoFileWhenLoadedThenNothingChangesNotEvenClamped) {
  // 40 and 200 lie beyond the limits of 15 and 127, so a clamp applied without a file would show.
  ProgramSettings.MenuForeColor = 40;
  ProgramSettings.RightAnswerEvent.Note = 200;
  ProgramSettingsRecord before = ProgramSettings;

  LoadSettings(SettingsName);

  EXPECT_EQ(ProgramSettings, before);
}

TEST_F(SettingsFile, GivenStartValuesWhenFirstSavedThenTenDefaultLinesByteForByte) {
  EXPECT_EQ(Values(ProgramSettings), Defaults);

  SaveSettings(SettingsName);

  EXPECT_EQ(ReadHostFile(HostFile()), DefaultFile);
  // Exactly one entry: the file used while saving must not stay behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path), fs::directory_iterator()), 1);
}

struct DamagedFile {
  const char* Name;
  // A std::string because some contents hold NUL characters. Those cases give the length, since a
  // plain literal would end at the first NUL.
  std::string Contents;
  SettingsValues Expected;
};

// GoogleTest prints a parameter through this function; without it a failure could print ten
// megabytes of contents. It has to be in the struct's own namespace to be found.
void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.Name; }

// Takes only the parameter interface, because SettingsFile already derives from testing::Test and
// TestWithParam would bring in a second one.
class DamagedFiles : public SettingsFile, public testing::WithParamInterface<DamagedFile> {};

// A number is read as 16 bits, and 32768 is rejected, leaving the default. Colours are then
// clamped to 0 to 15, so 20 gives 15 and -3 gives 0. Event values keep their low eight bits first
// and are clamped to 127 after that: 300 gives 300 - 256 = 44, -1 gives 255 and so 127, -200 gives
// 56.
TEST_P(DamagedFiles, GivenDamagedFileWhenLoadedThenValuesReadDefaultsElsewhereAndClamped) {
  WriteHostFile(HostFile(), GetParam().Contents);
  // A field that the file doesn't supply must take its default and not keep the earlier value:
  // after three lines the patch is 99, not 5.
  ProgramSettings = Record(Earlier);

  LoadSettings(SettingsName);

  EXPECT_EQ(Values(ProgramSettings), GetParam().Expected);
}

// Used once as a number far too long and once as the rest of a line to be skipped.
const std::string TenMegabytes(10 * 1024 * 1024, '7');

// Each field takes the next token, past blanks and empty lines. An accepted number also uses up
// the rest of its line: "12 word" and then "7" give 12 and 7. A rejected token costs its field but
// not its line: "word 7" and then "3" leave the first colour at 15, put 7 in the second and 3 in
// the channel. In the exponent case three tokens are rejected, so the 4 lands in the fourth field,
// the patch.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, DamagedFiles,
    testing::Values(
        DamagedFile{.Name = "Empty", .Contents = "", .Expected = Defaults},
        DamagedFile{.Name = "ThreeLines",
                    .Contents = "7\r\n2\r\n16\r\n",
                    .Expected = {7, 2, 16, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "ColoursOutOfRange",
                    .Contents = "20\r\n-3\r\n",
                    .Expected = {15, 0, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "BackColourAboveRange",
                    .Contents = "0\r\n16\r\n",
                    .Expected = {0, 15, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "EventsLowEightBitsThenClamped",
                    .Contents = "15\r\n1\r\n-1\r\n300\r\n54\r\n100\r\n10\r\n200\r\n55\r\n100\r\n",
                    .Expected = {15, 1, 127, 44, 54, 100, 10, 127, 55, 100}},
        DamagedFile{.Name = "EventsAtSixteenBitEdges",
                    .Contents = "15\r\n1\r\n256\r\n-32768\r\n32767\r\n-200\r\n",
                    .Expected = {15, 1, 0, 0, 127, 56, 10, 99, 55, 100}},
        DamagedFile{.Name = "ColoursAtSixteenBitEdges",
                    .Contents = "32767\r\n-32768\r\n",
                    .Expected = {15, 0, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "JustBeyondSixteenBitsRejected",
                    .Contents = "32768\r\n-32769\r\n9\r\n",
                    .Expected = {15, 1, 9, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "FarBeyondSixteenBitsRejected",
                    .Contents = "7\r\n99999999999999\r\n-99999999999999\r\n",
                    .Expected = {7, 1, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "WordAfterNumberIgnored",
                    .Contents = "12 word\r\n7\r\n",
                    .Expected = {12, 7, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "WordLineThenNumber",
                    .Contents = "word\r\n7\r\n",
                    .Expected = {15, 7, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "RejectedTokenDoesNotSkipItsLine",
                    .Contents = "word 7\r\n3\r\n",
                    .Expected = {15, 7, 3, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "BlankLinesBetweenNumbers",
                    .Contents = "7\r\n\r\n  \r\n\r\n3\r\n",
                    .Expected = {7, 3, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "TabsAroundNumbers",
                    .Contents = "\t7\tx\r\n\t\t3\r\n",
                    .Expected = {7, 3, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "PlusSignMinusZeroLeadingZeros",
                    .Contents = "+7\r\n-0\r\n007\r\n",
                    .Expected = {7, 0, 7, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "ExponentAndSignAloneRejected",
                    .Contents = "1e3\r\n-\r\n12abc\r\n4\r\n",
                    .Expected = {15, 1, 10, 4, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "LineFeedsOrCarriageReturnsAlone",
                    .Contents = "7 x\n3 y\r4\n",
                    .Expected = {7, 3, 4, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "BinaryGarbageCostsItsField",
                    .Contents = "\xFF\xFE\x80\x7F" "12\r\n5\r\n",
                    .Expected = {15, 5, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "NulEndsNumber",
                    .Contents = std::string("7\0\0\r\n3\r\n", 8),
                    .Expected = {7, 3, 10, 99, 54, 100, 10, 99, 55, 100}},
        // A control character is neither skipped nor part of a token: no field gets past it.
        DamagedFile{.Name = "NulLineStopsReading",
                    .Contents = std::string("7\r\n\0\r\n3\r\n4\r\n", 12),
                    .Expected = {7, 1, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "TenMegabyteNumber",
                    .Contents = TenMegabytes + "\r\n3\r\n",
                    .Expected = {15, 3, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "TenMegabyteRestOfLine",
                    .Contents = "7 " + TenMegabytes + "\r\n3\r\n",
                    .Expected = {7, 3, 10, 99, 54, 100, 10, 99, 55, 100}},
        DamagedFile{.Name = "MoreThanTenLines",
                    .Contents = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n",
                    .Expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return info.param.Name; });

TEST_F(SettingsFile, GivenValuesInRangeWhenSavedAndLoadedThenSameValuesBack) {
  constexpr SettingsValues Chosen{7, 0, 16, 0, 60, 1, 1, 127, 61, 127};
  ProgramSettings = Record(Chosen);

  SaveSettings(SettingsName);
  // Puts the defaults back in between, so the chosen values can only come from the file.
  ResetProgramSettings();
  LoadSettings(SettingsName);

  EXPECT_EQ(ReadHostFile(HostFile()), "7\r\n0\r\n16\r\n0\r\n60\r\n1\r\n1\r\n127\r\n61\r\n127\r\n");
  EXPECT_EQ(Values(ProgramSettings), Chosen);
}

// Saving doesn't clamp, loading does. The text colour -3 is written as it is and comes back as 0,
// the background 64 as 15 and the patch 200 as 127. The channel 17 passes unchanged, as event
// values are limited only by 127.
TEST_F(SettingsFile, GivenValuesBeyondClampsWhenSavedThenWrittenAsHeldAndReadBackClamped) {
  ProgramSettings = Record({-3, 64, 17, 200, 255, 128, 0, 0, 0, 0});

  SaveSettings(SettingsName);
  LoadSettings(SettingsName);

  EXPECT_EQ(ReadHostFile(HostFile()), "-3\r\n64\r\n17\r\n200\r\n255\r\n128\r\n0\r\n0\r\n0\r\n0\r\n");
  EXPECT_EQ(Values(ProgramSettings), (SettingsValues{0, 15, 17, 127, 127, 127, 0, 0, 0, 0}));
}

TEST_F(SettingsFile, GivenLongerOldFileAndLeftoverNewFileWhenSavedThenExactlyTheTenLines) {
  // Far longer than the new contents, so writing over it in place would leave a tail of nines.
  WriteHostFile(HostFile(), std::string(5000, '9') + "\r\n1\r\n2\r\n");
  // A leftover from an earlier save must neither stop this one nor survive it.
  WriteHostFile(HostFile("CLAVIMAR.NEW"), "left from an earlier run");

  SaveSettings(SettingsName);

  EXPECT_EQ(ReadHostFile(HostFile()), DefaultFile);
  EXPECT_FALSE(fs::exists(HostFile("CLAVIMAR.NEW")));
}

TEST_F(SettingsFile, GivenHomeInSubdirectoryWhenSavedThenFileThereAndNothingAtRoot) {
  fs::create_directory(Folder.Path / "MUSIC");

  SaveSettings("C:\\MUSIC\\Clavimar.ini");

  EXPECT_EQ(ReadHostFile(Folder.Path / "MUSIC" / "Clavimar.ini"), DefaultFile);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path / "MUSIC"), fs::directory_iterator()), 1);
  // The only entry at the root is MUSIC itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path), fs::directory_iterator()), 1);
}

using pc_test::FileSizeLimit;

TEST_F(SettingsFile, GivenNewFileCannotBeCreatedWhenSavedThenOldFileWhole) {
  const std::string old = "7\r\n0\r\n16\r\n0\r\n60\r\n1\r\n1\r\n127\r\n61\r\n127\r\n";
  WriteHostFile(HostFile(), old);
  // A folder with the new file's name keeps that file from being created. The save has to give up
  // without having touched the old settings.
  fs::create_directory(HostFile("Clavimar.new"));

  SaveSettings(SettingsName);

  EXPECT_EQ(ReadHostFile(HostFile()), old);
  EXPECT_TRUE(fs::is_directory(HostFile("Clavimar.new")));
}

// The settings being saved are the defaults, whose first two lines take 4 + 3 = 7 bytes, so a
// limit of 8 stops the write inside the third line. The old file holds other values, so a partial
// overwrite would show.
TEST_F(SettingsFile, GivenDiskFullHalfwayWhenSavedThenOldFileWholeAndNoPartialFileLeft) {
  const std::string old = "7\r\n0\r\n16\r\n0\r\n60\r\n1\r\n1\r\n127\r\n61\r\n127\r\n";
  WriteHostFile(HostFile(), old);
  {
    // Room for the first two lines and one byte of the third.
    FileSizeLimit nearlyFull(8);
    // The inner block ends the limit before the checks run.
    SaveSettings(SettingsName);
  }

  EXPECT_EQ(ReadHostFile(HostFile()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, GivenDiskFullAndNoOldFileWhenSavedThenNoFileAtAll) {
  {
    FileSizeLimit nearlyFull(8);
    SaveSettings(SettingsName);
  }

  // A cut file would be worse than none: its third line would hold the 1 of 10 and could pass for
  // channel 1.
  EXPECT_TRUE(fs::is_empty(Folder.Path));
}

}  // namespace
