#include "practice/home_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

using pc_test::PrintTo;

struct PathPartsCase {
  const char* Name = "";
  const char* Path = "";
  const char* DirectoryPart = "";
  const char* Drive = "";
  const char* Dir = "";
};

class PathParts : public testing::TestWithParam<PathPartsCase> {};

TEST_P(PathParts, GivenPathThenDirectoryPartDriveAndDirectory) {
  const PathPartsCase& c = GetParam();
  EXPECT_EQ(PathDirectoryPart(c.Path), c.DirectoryPart);
  EXPECT_EQ(DriveOfPath(c.Path), c.Drive);
  EXPECT_EQ(DirOfPath(c.Path), c.Dir);
}

INSTANTIATE_TEST_SUITE_P(
    HomeDirectory, PathParts,
    testing::Values(
        PathPartsCase{.Name = "DriveAndDirectory", .Path = "C:\\MUSIC\\PROGRAM.EXE", .DirectoryPart = "C:\\MUSIC\\",
                      .Drive = "C", .Dir = "\\MUSIC"},
        PathPartsCase{.Name = "RootKeepsItsBackslash", .Path = "a:\\x.exe", .DirectoryPart = "a:\\", .Drive = "A",
                      .Dir = "\\"},
        PathPartsCase{.Name = "DriveWithoutDirectory", .Path = "C:PROG.EXE", .DirectoryPart = "C:", .Drive = "C"},
        PathPartsCase{.Name = "NoDrive", .Path = "\\MUSIC\\PROG.EXE", .DirectoryPart = "\\MUSIC\\", .Dir = "\\MUSIC"},
        PathPartsCase{.Name = "Relative", .Path = "MUSIC\\SUB\\PROG.EXE", .DirectoryPart = "MUSIC\\SUB\\",
                      .Dir = "MUSIC\\SUB"},
        PathPartsCase{.Name = "NameOnly", .Path = "PROG.EXE"},
        PathPartsCase{.Name = "Empty", .Path = ""},
        PathPartsCase{.Name = "ColonNotSecondIsNoDrive", .Path = "AB:PROG.EXE", .DirectoryPart = "AB:", .Dir = "AB:"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A program on a drive C: whose current directory is C:\LESSONS\WEEK1, so that a home directory
// taken from the current directory shows.
class HomeDirectoryTest : public testing::Test {
 protected:
  HomeDirectoryTest() : Machine(Config(Folder.Path)), Scope(Machine) {
    ResetHomeDirectory();
    std::filesystem::create_directories(Folder.Path / "Lessons" / "Week1");
  }

  void ChangeDirectory(const char* dosPath) {
    static char name[128];
    std::snprintf(name, sizeof name, "%s", dosPath);
    pc::Registers regs;
    pc_test::PointDsDx(regs, name);
    regs = pc_test::Call(0x21, 0x3B00, regs);
    ASSERT_FALSE(regs.Carry()) << dosPath;
  }

  static pc::MachineConfig Config(const std::filesystem::path& folder) {
    pc::MachineConfig config;
    config.DriveFolder = folder;
    return config;
  }

  pc_test::TempFolder Folder;
  pc::Machine Machine;
  pc::MachineScope Scope;
};

struct HomeCase {
  const char* Name = "";
  std::string ProgramPath;
  std::string Home;
  const char* CurrentDirectory = "\\LESSONS\\WEEK1";
};

class HomeDirectoryOfPath : public HomeDirectoryTest, public testing::WithParamInterface<HomeCase> {};

TEST_P(HomeDirectoryOfPath, GivenProgramPathThenItsDirectoryWithClosingBackslash) {
  ChangeDirectory(GetParam().CurrentDirectory);
  EXPECT_EQ(HomeDirectoryOf(GetParam().ProgramPath), GetParam().Home);
}

const std::string LongDirectory = "C:\\" + std::string(60, 'A') + "\\" + std::string(60, 'B');

INSTANTIATE_TEST_SUITE_P(
    HomeDirectory, HomeDirectoryOfPath,
    testing::Values(
        HomeCase{.Name = "Subdirectory", .ProgramPath = "C:\\MUSIC\\PROGRAM.EXE", .Home = "C:\\MUSIC\\"},
        HomeCase{.Name = "RootOfDriveA", .ProgramPath = "A:\\X.EXE", .Home = "A:\\"},
        HomeCase{.Name = "RootOfDriveC", .ProgramPath = "C:\\CLAVIMAR.EXE", .Home = "C:\\"},
        HomeCase{.Name = "LowerCaseDrive", .ProgramPath = "c:\\music\\prog.exe", .Home = "C:\\music\\"},
        HomeCase{.Name = "DriveWithoutDirectory", .ProgramPath = "C:PROG.EXE", .Home = "C:\\"},
        HomeCase{.Name = "PathWithoutDrive", .ProgramPath = "\\MUSIC\\PROG.EXE", .Home = "\\MUSIC\\"},
        HomeCase{.Name = "RelativePath", .ProgramPath = "MUSIC\\PROG.EXE", .Home = "MUSIC\\"},
        HomeCase{.Name = "NameOnlyTakesCurrentDirectory", .ProgramPath = "PROG.EXE", .Home = "C:\\LESSONS\\WEEK1\\"},
        HomeCase{.Name = "EmptyTakesCurrentDirectory", .ProgramPath = "", .Home = "C:\\LESSONS\\WEEK1\\"},
        HomeCase{.Name = "EmptyAtTheRootTakesCRoot", .ProgramPath = "", .Home = "C:\\", .CurrentDirectory = "\\"},
        HomeCase{.Name = "CutTo100", .ProgramPath = LongDirectory + "\\P.EXE", .Home = LongDirectory.substr(0, 100)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HomeDirectoryTest, GivenStartedProgramWhenHomeFoundThenSettingsFileInRootOfC) {
  FindHomeDirectory();
  EXPECT_EQ(HomeDirectory, "C:\\");
  EXPECT_EQ(SettingsFilePath(), "C:\\Clavimar.ini");
}

}  // namespace
