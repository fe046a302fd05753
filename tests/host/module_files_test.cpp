#include "driver/host/module_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "driver/support/folders.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

TEST(ModuleFiles, ReadsTheVersionOfTheDriverModuleAndOfOtherFiles) {
  EXPECT_EQ(ReadFileVersion(), (std::array<uint16_t, 4>{4, 1, 0, 27}));
  EXPECT_EQ(FileVersionText(), "4.1.0.27");
  EXPECT_EQ(ReadFileVersion(VERSIONED_MODULE), (std::array<uint16_t, 4>{7, 8, 9, 10}));
  EXPECT_EQ(FileVersionText(VERSIONED_MODULE), "7.8.9.10");
  EXPECT_EQ(ReadFileVersion(UNVERSIONED_MODULE), (std::array<uint16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(FileVersionText("/no/such/file"), "0.0.0.0");
}

TEST(ModuleFiles, ModuleFileNameIsTheModuleHoldingTheDriverCode) {
  // The driver code is linked into this test program, so its module is the program.
  const std::string expected = std::filesystem::canonical("/proc/self/exe").string();
  EXPECT_EQ(ModuleFileName(), expected);
}

TEST(ModuleFiles, CommonDataFolderFollowsTheEnvironmentOverride) {
  test::TempFolder temp;
  const std::string root = (temp.path() / "data").string();
  test::ScopedEnvironment env(kDataRootVariable, root);
  const std::string folder = CommonDataFolder();
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(root));
}

}  // namespace
}  // namespace halcyra
