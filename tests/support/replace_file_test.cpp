/*
 * Runs ReplaceFileContents on real files in a temporary folder and judges it by what the folder
 * holds afterwards. One test plants different things at the target name and checks that the new
 * text replaces them while a neighbouring file stays as it was. The other provokes failures and
 * checks the reported step and error. Both count folder entries to detect leftover files.
 */
#include "driver/support/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/support/file_status.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Counts direct children only; what lies inside a subfolder is not seen.
size_t Entries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Whether the system makes symbolic links at all (Wine answers success and makes nothing).
bool SystemMakesLinks() {
  TempFolder folder;
  return test::MakeSymbolicLink(folder.path() / "target", folder.path() / "probe");
}

TEST(ReplaceFile, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
  TempFolder folder;
  const fs::path victim = folder.path() / u8"жертва";
  std::ofstream(victim) << "keep";
  const bool links = SystemMakesLinks();
  struct Case {
    const char* name;
    bool (*plant)(const fs::path& victim, const fs::path& at);
    bool symbolic;
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) { return true; }, false},
      {"old file", [](const fs::path&, const fs::path& at) { return !!(std::ofstream(at) << "old contents, longer"); },
       false},
      {"symbolic link", [](const fs::path& v, const fs::path& at) { return test::MakeSymbolicLink(v, at); }, true},
      {"dangling link",
       [](const fs::path& v, const fs::path& at) { return test::MakeSymbolicLink(fs::path(v) += ".none", at); }, true},
      {"hard link", [](const fs::path& v, const fs::path& at) { return test::MakeHardLink(v, at); }, false},
  };
  for (const Case& c : cases) {
    if (c.symbolic && !links) continue;
    const fs::path target = folder.path() / u8"выписка.txt";
    ASSERT_TRUE(c.plant(victim, target)) << c.name;
    ASSERT_TRUE(ReplaceFileContents(test::PathUtf8(target), "new", true)) << c.name;
    EXPECT_EQ(test::FileText(target), "new") << c.name;
    EXPECT_FALSE(fs::is_symlink(target)) << c.name;
    // Writing through a symbolic or hard link to the victim would change this text.
    EXPECT_EQ(test::FileText(victim), "keep") << c.name;
    // Two entries are the victim and the target. A leftover working file would make three, and so
    // would the ".none" file created by writing through the dangling link.
    EXPECT_EQ(Entries(folder.path()), 2u) << c.name;
    // Frees the name, so that the next case can plant its own entry there.
    fs::remove(target);
  }
}

TEST(ReplaceFile, FailuresNameTheirStepAndLeaveNothingBehind) {
  TempFolder folder;
  const ReplaceFileResult missing = ReplaceFileContents(folder.Utf8(fs::path(u8"нет") / "file"), "x");
  EXPECT_EQ(missing.failed, ReplaceFileResult::Step::Create);
  EXPECT_EQ(missing.error, test::MissingFolderError());

  // A folder that is not empty cannot be replaced by renaming a file onto it, so the failure comes
  // only at the last step.
  fs::create_directories(folder.path() / "busy" / "inside");
  const ReplaceFileResult busy = ReplaceFileContents(folder.Utf8("busy"), "x");
  EXPECT_EQ(busy.failed, ReplaceFileResult::Step::Rename);
  EXPECT_NE(busy.error, 0);
  EXPECT_EQ(Entries(folder.path()), 1u);
  EXPECT_FALSE(SystemErrorText(busy.error).empty());
}

}  // namespace
}  // namespace halcyra
