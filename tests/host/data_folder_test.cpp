#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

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

}  // namespace
