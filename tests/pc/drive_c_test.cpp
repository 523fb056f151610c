#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/pc_test_support.h"

namespace {

namespace fs = std::filesystem;
using pc_test::ReadHostFile;
using pc_test::PrintTo;
using pc_test::WriteHostFile;

constexpr uint8_t Dos = 0x21;
constexpr uint16_t FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4, AccessDenied = 5,
                   InvalidHandle = 6, InvalidFunction = 1, InvalidDrive = 15;
constexpr uint8_t ReadOnly = 0, WriteOnly = 1, ReadWrite = 2;

pc::Registers Call(uint8_t function, uint8_t al, pc::Registers regs = {}) {
  return pc_test::Call(Dos, pc::Registers::Word(function, al), regs);
}

pc::Registers WithName(const char* name) {
  pc::Registers regs;
  pc_test::PointDsDx(regs, name);
  return regs;
}

pc::Registers Create(const char* name) { return Call(0x3C, 0, WithName(name)); }
pc::Registers Open(const char* name, uint8_t access = ReadOnly) { return Call(0x3D, access, WithName(name)); }
pc::Registers Close(uint16_t handle) { return Call(0x3E, 0, {.BX = handle}); }
pc::Registers Delete(const char* name) { return Call(0x41, 0, WithName(name)); }
pc::Registers ChangeDirectory(const char* name) { return Call(0x3B, 0, WithName(name)); }

pc::Registers Write(uint16_t handle, const std::string& text) {
  pc::Registers regs{.BX = handle, .CX = static_cast<uint16_t>(text.size())};
  pc_test::PointDsDx(regs, text.data());
  return Call(0x40, 0, regs);
}

pc::Registers Read(uint16_t handle, uint16_t count, std::string& text) {
  std::vector<char> buffer(count + 1);
  pc::Registers regs{.BX = handle, .CX = count};
  pc_test::PointDsDx(regs, buffer.data());
  regs = Call(0x3F, 0, regs);
  text = regs.Carry() ? std::string() : std::string(buffer.data(), regs.AX);
  return regs;
}

pc::Registers Seek(uint16_t handle, uint8_t origin, int32_t offset) {
  auto raw = static_cast<uint32_t>(offset);
  return Call(0x42, origin, {.BX = handle, .CX = static_cast<uint16_t>(raw >> 16),
                             .DX = static_cast<uint16_t>(raw)});
}

pc::Registers Rename(const char* from, const char* to) {
  pc::Registers regs = WithName(from);
  pc::FarPointer target = pc::DataAddress(to);
  regs.ES = target.Segment;
  regs.DI = target.Offset;
  return Call(0x56, 0, regs);
}

std::string CurrentDirectory(uint8_t drive = 0, pc::Registers* result = nullptr) {
  char buffer[64] = "unchanged";
  pc::Registers regs{.DX = drive};
  pc::FarPointer at = pc::DataAddress(buffer);
  regs.DS = at.Segment;
  regs.SI = at.Offset;
  regs = Call(0x47, 0, regs);
  if (result) *result = regs;
  return buffer;
}

uint32_t Position(const pc::Registers& regs) { return (static_cast<uint32_t>(regs.DX) << 16) | regs.AX; }

// Drive C: in a folder of its own, inside a scratch folder that also holds a file outside it.
class DriveC : public testing::Test {
 protected:
  DriveC() : Drive(Scratch.Path / "drive"), Pc(MakeConfig()), Scope(Pc) {}

  pc::MachineConfig MakeConfig() {
    fs::create_directories(Drive);
    WriteHostFile(Scratch.Path / "outside.txt", "secret");
    return {.DriveFolder = Drive};
  }

  pc_test::TempFolder Scratch;
  fs::path Drive;
  pc::Machine Pc;
  pc::MachineScope Scope;
};

TEST_F(DriveC, GivenNewNameWhenCreatedWrittenAndClosedThenHostFileHasTextAndGivenCase) {
  pc::Registers created = Create("C:\\Scores.Txt");
  ASSERT_FALSE(created.Carry());
  pc::Registers written = Write(created.AX, "G4 E5\r\n");
  pc::Registers closed = Close(created.AX);

  EXPECT_EQ(created.AX, 5);  // handles 0 to 4 are the standard devices
  EXPECT_FALSE(written.Carry());
  EXPECT_EQ(written.AX, 7);
  EXPECT_FALSE(closed.Carry());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Drive)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"Scores.Txt"});
  EXPECT_EQ(ReadHostFile(Drive / "Scores.Txt"), "G4 E5\r\n");
}

TEST_F(DriveC, GivenFileInOtherCaseWhenCreatedThenThatFileIsEmptiedNotDoubled) {
  WriteHostFile(Drive / "scores.txt", "old scores");

  pc::Registers created = Create("SCORES.TXT");

  ASSERT_FALSE(created.Carry());
  EXPECT_EQ(std::distance(fs::directory_iterator(Drive), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::file_size(Drive / "scores.txt"), 0u);
}

// A folder standing where the program wants a file refuses the change even to root, as a
// write-protected disk would.
struct FailureCase {
  const char* Name;
  std::function<void(const fs::path& drive)> Given;
  std::function<void()> When;
  const char* FailedFile;  // DOS name; null: no failure kept
  const char* Reason;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }

class DriveCFailures : public DriveC, public testing::WithParamInterface<FailureCase> {};

TEST_P(DriveCFailures, GivenChangeTheFolderRefusesWhenMadeThenRefusedAndKeptWithWhatFailed) {
  const FailureCase& c = GetParam();
  c.Given(Drive);

  c.When();

  const pc::DriveC::FailedChange* failed = Pc.Drive.FirstFailedChangeTo({c.FailedFile ? c.FailedFile : "NONE"});
  if (!c.FailedFile) {
    EXPECT_TRUE(Pc.Drive.FailedChanges().empty()) << Pc.Drive.FailedChanges().front().Reason;
    return;
  }
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Reason, c.Reason);
}

void Folder(const fs::path& path) { fs::create_directories(path); }

INSTANTIATE_TEST_SUITE_P(
    Changes, DriveCFailures,
    testing::Values(
        FailureCase{"CreateOverFolder", [](const fs::path& d) { Folder(d / "Clavimar.new"); },
                    [] { EXPECT_EQ(Create("Clavimar.new").AX, AccessDenied); }, "C:\\CLAVIMAR.NEW",
                    "cannot create Clavimar.new: something other than a file stands there"},
        FailureCase{"OpenFolderForReadingAndWriting", [](const fs::path& d) { Folder(d / "History.csv"); },
                    [] { EXPECT_EQ(Open("HISTORY.CSV", ReadWrite).AX, AccessDenied); }, "History.csv",
                    "cannot open History.csv for writing: something other than a file stands there"},
        FailureCase{"OpenFolderForWriting", [](const fs::path& d) { Folder(d / "Sub" / "a.txt"); },
                    [] { EXPECT_EQ(Open("SUB\\A.TXT", WriteOnly).AX, AccessDenied); }, "\\sub\\a.txt",
                    "cannot open Sub/a.txt for writing: something other than a file stands there"},
        FailureCase{"DeleteFolder", [](const fs::path& d) { Folder(d / "Clavimar.ini"); },
                    [] { EXPECT_EQ(Delete("C:\\Clavimar.ini").AX, AccessDenied); }, "clavimar.ini",
                    "cannot delete Clavimar.ini: something other than a file stands there"},
        FailureCase{"RenameOntoFileKeptForTheFileRenamed",
                    [](const fs::path& d) {
                      WriteHostFile(d / "Clavimar.new", "1");
                      WriteHostFile(d / "Clavimar.ini", "2");
                    },
                    [] { EXPECT_EQ(Rename("Clavimar.new", "Clavimar.ini").AX, AccessDenied); }, "Clavimar.new",
                    "cannot rename Clavimar.new to Clavimar.ini: a file of that name stands there"},
        FailureCase{"RenameOntoFolderKeptForTheTarget",
                    [](const fs::path& d) {
                      WriteHostFile(d / "Clavimar.new", "1");
                      Folder(d / "Clavimar.ini");
                    },
                    [] { EXPECT_EQ(Rename("Clavimar.new", "Clavimar.ini").AX, AccessDenied); }, "Clavimar.ini",
                    "cannot rename Clavimar.new to Clavimar.ini: something other than a file stands there"},
        FailureCase{"RenameThatFailedThenWorkedKeepsNothing",
                    [](const fs::path& d) {
                      WriteHostFile(d / "Clavimar.new", "1");
                      WriteHostFile(d / "Clavimar.ini", "2");
                    },
                    [] {
                      EXPECT_EQ(Rename("Clavimar.new", "Clavimar.ini").AX, AccessDenied);
                      Delete("Clavimar.ini");
                      EXPECT_FALSE(Rename("Clavimar.new", "Clavimar.ini").Carry());
                    },
                    nullptr, ""},
        FailureCase{"OpenFolderForReadingIsNoChange", [](const fs::path& d) { Folder(d / "History.csv"); },
                    [] { EXPECT_EQ(Open("History.csv", ReadOnly).AX, AccessDenied); }, nullptr, ""},
        FailureCase{"MissingFilesAndNamesDosRefusesAreNoChange", [](const fs::path&) {},
                    [] {
                      EXPECT_EQ(Open("History.csv", ReadWrite).AX, FileNotFound);
                      EXPECT_EQ(Delete("Clavimar.ini").AX, FileNotFound);
                      EXPECT_EQ(Create("NUL").AX, AccessDenied);
                      EXPECT_EQ(Create("..\\outside.txt").AX, PathNotFound);
                    },
                    nullptr, ""},
        FailureCase{"ChangesThatWork", [](const fs::path&) {},
                    [] {
                      pc::Registers created = Create("C:\\Scores.Txt");
                      Write(created.AX, "G4");
                      Close(created.AX);
                      Rename("Scores.Txt", "Old.Txt");
                      Delete("Old.Txt");
                    },
                    nullptr, ""}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

TEST_F(DriveC, GivenDiskWithRoomForOneByteWhenWrittenThenShortCountAsDosGivesAndTheFailureKept) {
  pc::Registers created = Create("Scores.Txt");
  pc::Registers written;
  {
    pc_test::FileSizeLimit full(1);
    written = Write(created.AX, "G4 E5");
  }

  EXPECT_FALSE(written.Carry());
  EXPECT_EQ(written.AX, 1);
  const pc::DriveC::FailedChange* failed = Pc.Drive.FirstFailedChangeTo({"SCORES.TXT"});
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Reason, "cannot write Scores.Txt: " + std::system_category().message(EFBIG));
  EXPECT_EQ(failed->Path, Drive / "Scores.Txt");
}

TEST_F(DriveC, GivenSeveralFailuresWhenAskedForSomeFilesThenTheEarliestOfThemWithItsFirstReason) {
  Folder(Drive / "Questions.csv");
  Folder(Drive / "History.csv");
  Create("History.csv");
  Open("Questions.csv", ReadWrite);
  Delete("History.csv");

  const pc::DriveC::FailedChange* history = Pc.Drive.FirstFailedChangeTo({"HISTORY.CSV"});
  const pc::DriveC::FailedChange* either = Pc.Drive.FirstFailedChangeTo({"C:\\Questions.csv", "c:/history.CSV"});

  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->Reason, "cannot create History.csv: something other than a file stands there");
  EXPECT_EQ(either, history);
  EXPECT_EQ(Pc.Drive.FailedChanges().size(), 2u);
  EXPECT_EQ(Pc.Drive.FirstFailedChangeTo({"Clavimar.ini", "..\\History.csv"}), nullptr);
}

class DriveCSpelling : public DriveC, public testing::WithParamInterface<const char*> {};

TEST_P(DriveCSpelling, GivenHostFileInMixedCaseWhenOpenedByDosNameThenItsTextIsRead) {
  WriteHostFile(Drive / "Clavimar.ini", "Midi=1");

  pc::Registers opened = Open(GetParam());
  ASSERT_FALSE(opened.Carry()) << "error " << opened.AX;
  std::string text;
  pc::Registers read = Read(opened.AX, 100, text);

  EXPECT_FALSE(read.Carry());
  EXPECT_EQ(text, "Midi=1");
}

INSTANTIATE_TEST_SUITE_P(Names, DriveCSpelling,
                         testing::Values("C:\\CLAVIMAR.INI", "clavimar.ini", "\\Clavimar.Ini",
                                         "C:clavimar.INI", "c:/CLAVIMAR.ini", "C:\\.\\CLAVIMAR.INI"));

TEST_F(DriveC, GivenMissingFileWhenOpenedThenFileNotFound) {
  pc::Registers regs = Open("C:\\NOSUCH.TXT");

  EXPECT_TRUE(regs.Carry());
  EXPECT_EQ(regs.AX, FileNotFound);
}

TEST_F(DriveC, GivenMissingFolderWhenFileOpenedOrCreatedThenPathNotFound) {
  pc::Registers opened = Open("C:\\NOSUCH\\A.TXT");
  pc::Registers created = Create("C:\\NOSUCH\\A.TXT");

  EXPECT_TRUE(opened.Carry());
  EXPECT_EQ(opened.AX, PathNotFound);
  EXPECT_TRUE(created.Carry());
  EXPECT_EQ(created.AX, PathNotFound);
}

TEST_F(DriveC, GivenFifteenFilesOpenWhenOneMoreOpenedThenTooManyUntilOneIsClosed) {
  WriteHostFile(Drive / "A.TXT", "a");
  std::vector<uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    pc::Registers regs = Open("A.TXT");
    ASSERT_FALSE(regs.Carry()) << i;
    handles.push_back(regs.AX);
  }

  pc::Registers refused = Open("A.TXT");
  pc::Registers refusedCreate = Create("B.TXT");
  Close(handles[2]);
  pc::Registers again = Open("A.TXT");

  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_TRUE(refused.Carry());
  EXPECT_EQ(refused.AX, TooManyOpenFiles);
  EXPECT_EQ(refusedCreate.AX, TooManyOpenFiles);
  EXPECT_FALSE(fs::exists(Drive / "B.TXT"));
  EXPECT_FALSE(again.Carry());
  EXPECT_EQ(again.AX, handles[2]);
}

struct AccessCase {
  const char* Name;
  uint8_t Access;
  bool ReadAllowed, WriteAllowed;
};

class DriveCAccess : public DriveC, public testing::WithParamInterface<AccessCase> {};

TEST_P(DriveCAccess, GivenFileOpenedForAnAccessWhenReadAndWrittenThenOnlyThatAccessAllowed) {
  WriteHostFile(Drive / "A.TXT", "abc");
  uint16_t handle = Open("A.TXT", GetParam().Access).AX;

  std::string text;
  pc::Registers read = Read(handle, 1, text);
  pc::Registers written = Write(handle, "Z");

  EXPECT_EQ(read.Carry(), !GetParam().ReadAllowed);
  EXPECT_EQ(written.Carry(), !GetParam().WriteAllowed);
  if (read.Carry()) {
    EXPECT_EQ(read.AX, AccessDenied);
  }
  if (written.Carry()) {
    EXPECT_EQ(written.AX, AccessDenied);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DriveCAccess,
    testing::Values(AccessCase{.Name = "Read", .Access = ReadOnly, .ReadAllowed = true, .WriteAllowed = false},
                    AccessCase{.Name = "Write", .Access = WriteOnly, .ReadAllowed = false, .WriteAllowed = true},
                    AccessCase{.Name = "ReadWrite", .Access = ReadWrite, .ReadAllowed = true, .WriteAllowed = true}),
    [](const testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.Name); });

TEST_F(DriveC, GivenFileReadToItsEndWhenReadAgainThenNoBytes) {
  WriteHostFile(Drive / "A.TXT", "12345");
  uint16_t handle = Open("A.TXT").AX;
  std::string first, second, third;

  Read(handle, 3, first);
  Read(handle, 3, second);
  pc::Registers atEnd = Read(handle, 3, third);

  EXPECT_EQ(first, "123");
  EXPECT_EQ(second, "45");
  EXPECT_FALSE(atEnd.Carry());
  EXPECT_EQ(atEnd.AX, 0);
}

TEST_F(DriveC, GivenPositionInsideFileWhenZeroBytesWrittenThenFileCutThere) {
  uint16_t handle = Create("A.TXT").AX;
  Write(handle, "HELLOWORLD");
  pc::Registers moved = Seek(handle, 0, 5);

  pc::Registers cut = Write(handle, "");
  Close(handle);

  EXPECT_EQ(Position(moved), 5u);
  EXPECT_FALSE(cut.Carry());
  EXPECT_EQ(cut.AX, 0);
  EXPECT_EQ(ReadHostFile(Drive / "A.TXT"), "HELLO");
}

struct SeekCase {
  const char* Name;
  uint16_t ReadFirst;
  uint8_t Origin;
  int32_t Offset;
  uint32_t Position;
};

class DriveCSeek : public DriveC, public testing::WithParamInterface<SeekCase> {};

TEST_P(DriveCSeek, GivenTenByteFileWhenSeekedThenNewPositionInDxAxAndReadFromThere) {
  const SeekCase& c = GetParam();
  WriteHostFile(Drive / "DIGITS.TXT", "0123456789");
  uint16_t handle = Open("DIGITS.TXT").AX;
  std::string text;
  if (c.ReadFirst) Read(handle, c.ReadFirst, text);

  pc::Registers moved = Seek(handle, c.Origin, c.Offset);
  Read(handle, 1, text);

  EXPECT_FALSE(moved.Carry());
  EXPECT_EQ(Position(moved), c.Position);
  EXPECT_EQ(text, c.Position < 10 ? std::string(1, static_cast<char>('0' + c.Position)) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Origins, DriveCSeek,
    testing::Values(SeekCase{.Name = "FromStart", .ReadFirst = 4, .Origin = 0, .Offset = 3, .Position = 3},
                    SeekCase{.Name = "FromHere", .ReadFirst = 2, .Origin = 1, .Offset = 3, .Position = 5},
                    SeekCase{.Name = "BackFromHere", .ReadFirst = 7, .Origin = 1, .Offset = -6, .Position = 1},
                    SeekCase{.Name = "BackFromEnd", .ReadFirst = 0, .Origin = 2, .Offset = -4, .Position = 6},
                    SeekCase{.Name = "ToEnd", .ReadFirst = 0, .Origin = 2, .Offset = 0, .Position = 10},
                    SeekCase{.Name = "PastEnd", .ReadFirst = 0, .Origin = 0, .Offset = 0x10000, .Position = 0x10000}),
    [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.Name); });

TEST_F(DriveC, GivenUnknownOriginWhenSeekedThenInvalidFunction) {
  WriteHostFile(Drive / "A.TXT", "abc");
  uint16_t handle = Open("A.TXT").AX;

  pc::Registers regs = Seek(handle, 3, 0);

  EXPECT_TRUE(regs.Carry());
  EXPECT_EQ(regs.AX, InvalidFunction);
}

TEST_F(DriveC, GivenHandleNotOpenWhenUsedThenInvalidHandle) {
  WriteHostFile(Drive / "A.TXT", "abc");
  uint16_t handle = Open("A.TXT").AX;
  Close(handle);
  std::string text;

  for (const pc::Registers& regs : {Close(handle), Read(handle, 1, text), Write(handle, "x"),
                                    Seek(handle, 0, 0), Close(20), Close(0xFFFF)}) {
    EXPECT_TRUE(regs.Carry());
    EXPECT_EQ(regs.AX, InvalidHandle);
  }
}

TEST_F(DriveC, GivenFileWhenDeletedThenGoneAndSecondDeleteFindsNothing) {
  WriteHostFile(Drive / "Old.Txt", "x");

  pc::Registers first = Delete("C:\\OLD.TXT");
  pc::Registers second = Delete("C:\\OLD.TXT");

  EXPECT_FALSE(first.Carry());
  EXPECT_FALSE(fs::exists(Drive / "Old.Txt"));
  EXPECT_TRUE(second.Carry());
  EXPECT_EQ(second.AX, FileNotFound);
}

TEST_F(DriveC, GivenFileWhenRenamedThenTextMovesToNewName) {
  WriteHostFile(Drive / "Old.Txt", "text");
  fs::create_directory(Drive / "Sub");

  pc::Registers renamed = Rename("OLD.TXT", "NEW.TXT");
  pc::Registers moved = Rename("new.txt", "C:\\SUB\\Moved.Txt");

  EXPECT_FALSE(renamed.Carry());
  EXPECT_FALSE(moved.Carry());
  EXPECT_FALSE(fs::exists(Drive / "Old.Txt"));
  EXPECT_FALSE(fs::exists(Drive / "NEW.TXT"));
  EXPECT_EQ(ReadHostFile(Drive / "Sub" / "Moved.Txt"), "text");
}

TEST_F(DriveC, GivenTargetExistsOrSourceMissingWhenRenamedThenRefusedAndBothKept) {
  WriteHostFile(Drive / "A.TXT", "a");
  WriteHostFile(Drive / "b.txt", "b");

  pc::Registers onto = Rename("A.TXT", "B.TXT");
  pc::Registers missing = Rename("NONE.TXT", "C.TXT");

  EXPECT_TRUE(onto.Carry());
  EXPECT_EQ(onto.AX, AccessDenied);
  EXPECT_EQ(ReadHostFile(Drive / "A.TXT"), "a");
  EXPECT_EQ(ReadHostFile(Drive / "b.txt"), "b");
  EXPECT_TRUE(missing.Carry());
  EXPECT_EQ(missing.AX, FileNotFound);
}

TEST_F(DriveC, GivenFreshDriveWhenDriveAndDirectoryAskedThenDriveCAtItsRoot) {
  pc::Registers drive = Call(0x19, 0);
  pc::Registers result;
  std::string directory = CurrentDirectory(0, &result);

  EXPECT_EQ(drive.AL(), 2);
  EXPECT_FALSE(result.Carry());
  EXPECT_EQ(directory, "");
  EXPECT_EQ(CurrentDirectory(3), "");
}

TEST_F(DriveC, GivenOtherDriveWhenDirectoryAskedThenInvalidDrive) {
  pc::Registers result;
  std::string directory = CurrentDirectory(1, &result);

  EXPECT_TRUE(result.Carry());
  EXPECT_EQ(result.AX, InvalidDrive);
  EXPECT_EQ(directory, "unchanged");
}

TEST_F(DriveC, GivenSubfolderWhenChangedIntoThenRelativeNamesResolveThere) {
  fs::create_directories(Drive / "Sub" / "Deep");
  WriteHostFile(Drive / "Sub" / "Inner.txt", "inner");

  pc::Registers changed = ChangeDirectory("C:\\SUB");
  std::string inSub = CurrentDirectory();
  pc::Registers relative = Open("INNER.TXT");
  pc::Registers fromRoot = Open("\\INNER.TXT");
  ChangeDirectory("deep");
  std::string inDeep = CurrentDirectory();
  ChangeDirectory("\\");

  EXPECT_FALSE(changed.Carry());
  EXPECT_EQ(inSub, "SUB");
  EXPECT_FALSE(relative.Carry());
  EXPECT_EQ(fromRoot.AX, FileNotFound);
  EXPECT_EQ(inDeep, "SUB\\DEEP");
  EXPECT_EQ(CurrentDirectory(), "");
}

TEST_F(DriveC, GivenMissingFolderWhenChangedIntoThenPathNotFoundAndStaysPut) {
  fs::create_directory(Drive / "Sub");
  WriteHostFile(Drive / "FILE.TXT", "x");
  ChangeDirectory("SUB");

  pc::Registers missing = ChangeDirectory("NOSUCH");
  pc::Registers file = ChangeDirectory("\\FILE.TXT");

  EXPECT_TRUE(missing.Carry());
  EXPECT_EQ(missing.AX, PathNotFound);
  EXPECT_TRUE(file.Carry());
  EXPECT_EQ(file.AX, PathNotFound);
  EXPECT_EQ(CurrentDirectory(), "SUB");
}

// Names that would reach outside the drive's folder, or name a device or a bad character.
struct HostileCase {
  const char* Name;
  const char* DosName;
  uint16_t Error;
  bool BelowScratch = false;  // the name is appended to the scratch folder's host path
  bool ProbeOnly = false;     // it names a real host file: only look, never write
};

class DriveCHostileName : public DriveC, public testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    fs::create_directory(Drive / "Sub");
    WriteHostFile(Drive / "KEEP.TXT", "keep");
    fs::create_symlink(Scratch.Path / "outside.txt", Drive / "link.txt");
    fs::create_directory_symlink(Scratch.Path, Drive / "linkdir");
    Name = GetParam().BelowScratch ? Scratch.Path.string() + GetParam().DosName : GetParam().DosName;
  }

  // Everything under the scratch folder: each entry's path, kind and text.
  std::string Snapshot() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(Scratch.Path)) {
      std::string line = fs::relative(entry.path(), Scratch.Path).string() + " " +
                         std::to_string(static_cast<int>(entry.symlink_status().type()));
      if (entry.is_regular_file() && !entry.is_symlink()) line += " " + ReadHostFile(entry.path());
      entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& line : entries) all += line + "\n";
    return all;
  }

  std::string Name;
};

TEST_P(DriveCHostileName, GivenHostileNameWhenUsedInAnyFileCallThenRefusedAndNothingTouched) {
  const char* name = Name.c_str();
  std::string before = Snapshot();

  std::vector<std::pair<const char*, pc::Registers>> calls = {{"open for reading", Open(name)}};
  if (!GetParam().ProbeOnly) {
    calls.push_back({"open for writing", Open(name, ReadWrite)});
    calls.push_back({"create", Create(name)});
    calls.push_back({"delete", Delete(name)});
    calls.push_back({"rename onto", Rename("KEEP.TXT", name)});
    calls.push_back({"rename from", Rename(name, "GOT.TXT")});
  }
  pc::Registers changed = ChangeDirectory(name);

  for (const auto& [call, regs] : calls) {
    EXPECT_TRUE(regs.Carry()) << call;
    EXPECT_EQ(regs.AX, GetParam().Error) << call;
  }
  EXPECT_TRUE(changed.Carry());
  EXPECT_NE(changed.AX, 0);
  EXPECT_EQ(CurrentDirectory(), "");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ReadHostFile(Scratch.Path / "outside.txt"), "secret");
}

INSTANTIATE_TEST_SUITE_P(
    Names, DriveCHostileName,
    testing::Values(
        HostileCase{.Name = "ParentFolder", .DosName = R"(..\OUTSIDE.TXT)", .Error = PathNotFound},
        HostileCase{.Name = "ParentOfSubfolder", .DosName = R"(C:\SUB\..\..\OUTSIDE.TXT)", .Error = PathNotFound},
        HostileCase{.Name = "ParentsToHostRoot", .DosName = R"(C:\..\..\etc\passwd)", .Error = PathNotFound},
        HostileCase{.Name = "HostAbsolutePath", .DosName = "/etc/passwd", .Error = PathNotFound, .ProbeOnly = true},
        HostileCase{.Name = "HostAbsolutePathOfScratch", .DosName = "/outside.txt", .Error = PathNotFound,
                    .BelowScratch = true},
        HostileCase{.Name = "RootParent", .DosName = R"(\..\)", .Error = PathNotFound},
        HostileCase{.Name = "UncParent", .DosName = R"(\\..\\)", .Error = PathNotFound},
        HostileCase{.Name = "OtherDrive", .DosName = R"(D:\OUTSIDE.TXT)", .Error = PathNotFound},
        HostileCase{.Name = "DeviceNul", .DosName = "NUL", .Error = AccessDenied},
        HostileCase{.Name = "DeviceWithExtension", .DosName = "con.txt", .Error = AccessDenied},
        HostileCase{.Name = "DeviceInFolder", .DosName = R"(C:\SUB\AUX)", .Error = AccessDenied},
        HostileCase{.Name = "Wildcard", .DosName = "a*b", .Error = PathNotFound},
        HostileCase{.Name = "LinkToOutsideFile", .DosName = "LINK.TXT", .Error = AccessDenied},
        HostileCase{.Name = "LinkToOutsideFolder", .DosName = R"(LINKDIR\OUTSIDE.TXT)", .Error = PathNotFound},
        HostileCase{.Name = "ControlCharacter", .DosName = "BAD\x07.TXT", .Error = PathNotFound},
        HostileCase{.Name = "EscapeSequence", .DosName = "\x1B[2J.TXT", .Error = PathNotFound}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.Name); });

// Puts the process's working folder back however the test ends.
struct WorkingFolder {
  explicit WorkingFolder(const fs::path& path) : Saved(fs::current_path()) { fs::current_path(path); }
  ~WorkingFolder() { fs::current_path(Saved); }
  fs::path Saved;
};

TEST(DriveCWithoutFolder, GivenNoDriveFolderWhenFilesUsedThenRefusedAndWorkingFolderUntouched) {
  pc_test::TempFolder work;
  WriteHostFile(work.Path / "SEEN.TXT", "host file");
  WorkingFolder inWork(work.Path);
  pc::Machine machine;
  pc::MachineScope scope(machine);

  pc::Registers created = Create("NEW.TXT");
  pc::Registers opened = Open("SEEN.TXT");
  pc::Registers deleted = Delete("SEEN.TXT");

  EXPECT_TRUE(created.Carry());
  EXPECT_TRUE(opened.Carry());
  EXPECT_TRUE(deleted.Carry());
  EXPECT_FALSE(fs::exists(work.Path / "NEW.TXT"));
  EXPECT_EQ(ReadHostFile(work.Path / "SEEN.TXT"), "host file");
}

}  // namespace

// A host that keeps the folder elsewhere too copies it again after each change, and only then.
TEST_F(DriveC, GivenEachKindOfUseThenOnlyWhatChangedAFileCountsAsAChange) {
  auto changes = [&] { return Pc.Drive.Changes(); };
  uint64_t start = changes();
  pc::Registers created = Create("SCORES.TXT");
  EXPECT_EQ(changes(), start + 1) << "a file made";
  Write(created.AX, "G4");
  EXPECT_EQ(changes(), start + 2) << "a file written";
  Close(created.AX);
  pc::Registers opened = Open("SCORES.TXT");
  std::string text;
  Read(opened.AX, 2, text);
  Close(opened.AX);
  Open("MISSING.TXT");
  EXPECT_EQ(changes(), start + 2) << "reads, closes and a failed open change nothing";
  ASSERT_FALSE(Rename("SCORES.TXT", "OLD.TXT").Carry());
  EXPECT_EQ(changes(), start + 3) << "a rename";
  ASSERT_FALSE(Delete("OLD.TXT").Carry());
  EXPECT_EQ(changes(), start + 4) << "a delete";
  Delete("OLD.TXT");
  EXPECT_EQ(changes(), start + 4) << "a delete that found nothing";
}
