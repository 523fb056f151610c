#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/pc_test_support.h"

namespace {

namespace fs = std::filesystem;

struct FolderCase {
  const char* Name;
  const char* XdgConfigHome;
  const char* Home;
  const char* Folder;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.Name; }

class UserDataFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(UserDataFolder, GivenEnvironmentWhenAskedThenUsersDataFolder) {
  EXPECT_EQ(host::DefaultDataFolder(GetParam().XdgConfigHome, GetParam().Home), fs::path(GetParam().Folder));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserDataFolder,
    testing::Values(FolderCase{"XdgConfigHome", "/x/config", "/home/ann", "/x/config/clavimar"},
                    FolderCase{"RelativeXdgIgnored", "config", "/home/ann", "/home/ann/.config/clavimar"},
                    FolderCase{"EmptyXdgIgnored", "", "/home/ann", "/home/ann/.config/clavimar"},
                    FolderCase{"HomeOnly", nullptr, "/home/ann", "/home/ann/.config/clavimar"},
                    FolderCase{"Neither", nullptr, nullptr, ""}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.Name); });

// --- What drive C: did not keep, said as the run ends ---------------------------------------------

struct LostCase {
  const char* Name;
  std::vector<const char*> Folders;  // standing where files would go: they refuse even root
  std::vector<const char*> Files;
  std::function<void(pc::DriveC&)> When;
  const char* Lines;  // @ for the drive's folder
};
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.Name; }

class LostFiles : public testing::TestWithParam<LostCase> {};

TEST_P(LostFiles, GivenChangesTheDriveRefusedWhenTheRunEndsThenALineForTheSettingsAndOneForTheHistory) {
  const LostCase& c = GetParam();
  pc_test::TempFolder folder;
  for (const char* name : c.Folders) fs::create_directory(folder.Path / name);
  for (const char* name : c.Files) pc_test::WriteHostFile(folder.Path / name, "1\r\n");
  pc::DriveC drive(folder.Path);

  c.When(drive);

  std::string expected = c.Lines;
  for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, folder.Path.string());
  EXPECT_EQ(host::LostFilesReport(drive), expected);
}

uint16_t Handle = 0;

INSTANTIATE_TEST_SUITE_P(
    Drives, LostFiles,
    testing::Values(
        LostCase{"AllKept", {}, {}, [](pc::DriveC& d) {
                   d.Create("C:\\Clavimar.new", Handle);
                   d.Close(Handle);
                   d.Rename("C:\\Clavimar.new", "C:\\Clavimar.ini");
                 }, ""},
        LostCase{"OldSettingsNotDeleted", {"Clavimar.ini"}, {"Clavimar.new"},
                 [](pc::DriveC& d) { d.Delete("C:\\Clavimar.ini"); },
                 "clavimar: the settings were not saved: @/Clavimar.ini: cannot delete Clavimar.ini: something other "
                 "than a file stands there\n"},
        LostCase{"SettingsInOtherLettersNamedAsSpelt", {"CLAVIMAR.NEW"}, {"clavimar.ini"},
                 [](pc::DriveC& d) { d.Create("C:\\Clavimar.new", Handle); },
                 "clavimar: the settings were not saved: @/clavimar.ini: cannot create CLAVIMAR.NEW: something other "
                 "than a file stands there\n"},
        LostCase{"EarliestHistoryFileNamed", {"History.csv", "Questions.csv"}, {}, [](pc::DriveC& d) {
                   d.Open("C:\\History.csv", pc::DriveC::Access::ReadWrite, Handle);
                   d.Open("C:\\Questions.csv", pc::DriveC::Access::ReadWrite, Handle);
                 },
                 "clavimar: this practice was not added to the history: @/History.csv: cannot open History.csv for "
                 "writing: something other than a file stands there\n"},
        LostCase{"BothLost", {"Clavimar.new", "Questions.csv"}, {}, [](pc::DriveC& d) {
                   d.Open("C:\\Questions.csv", pc::DriveC::Access::ReadWrite, Handle);
                   d.Create("C:\\Clavimar.new", Handle);
                 },
                 "clavimar: the settings were not saved: @/Clavimar.ini: cannot create Clavimar.new: something other "
                 "than a file stands there\n"
                 "clavimar: this practice was not added to the history: @/Questions.csv: cannot open Questions.csv "
                 "for writing: something other than a file stands there\n"},
        LostCase{"OtherFilesAndOtherFoldersAreNotTheProgramsOwn", {"Scores.txt", "Sub", "Sub/History.csv"}, {},
                 [](pc::DriveC& d) {
                   d.Create("C:\\Scores.txt", Handle);
                   d.Open("C:\\Sub\\History.csv", pc::DriveC::Access::Write, Handle);
                 },
                 ""}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

struct ShellCase {
  const char* Name;
  std::string Folder, Word;
};

class FolderAsShellWord : public testing::TestWithParam<ShellCase> {};

// The line at the end gives a command to copy: its folder must reach the program as it is.
TEST_P(FolderAsShellWord, GivenAFolderThenTheWordIsItAndAShellReadsItBackWhole) {
  const ShellCase& c = GetParam();
  EXPECT_EQ(host::ShellWord(c.Folder), c.Word);
  const std::string command = "printf '%s' " + host::ShellWord(c.Folder);
  FILE* shell = ::popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string read;
  for (int ch = std::fgetc(shell); ch != EOF; ch = std::fgetc(shell)) read += static_cast<char>(ch);
  ::pclose(shell);
  EXPECT_EQ(read, c.Folder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderAsShellWord,
    testing::Values(ShellCase{"Plain", "/home/ann/.config/clavimar", "/home/ann/.config/clavimar"},
                    ShellCase{"Blank", "/tmp/my music", "'/tmp/my music'"},
                    ShellCase{"Quote", "/home/tom/Tom's lessons", "'/home/tom/Tom'\\''s lessons'"},
                    ShellCase{"Dollar", "/tmp/$HOME", "'/tmp/$HOME'"},
                    ShellCase{"Empty", "", "''"}),
    [](const testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.Name); });

}  // namespace
