#include "driver/support/replace_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

size_t Entries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFile, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
  TempFolder folder;
  fs::path victim = folder.path() / "victim";
  std::ofstream(victim) << "keep";
  struct Case {
    const char* name;
    void (*plant)(const fs::path& victim, const fs::path& at);
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}},
      {"old file", [](const fs::path&, const fs::path& at) { std::ofstream(at) << "old contents, longer"; }},
      {"symbolic link", [](const fs::path& v, const fs::path& at) { fs::create_symlink(v, at); }},
      {"dangling link", [](const fs::path& v, const fs::path& at) { fs::create_symlink(v.string() + ".none", at); }},
      {"hard link", [](const fs::path& v, const fs::path& at) { fs::create_hard_link(v, at); }},
  };
  for (const Case& c : cases) {
    fs::path target = folder.path() / "dump.txt";
    c.plant(victim, target);
    ASSERT_TRUE(ReplaceFileContents(target.string(), "new", true)) << c.name;
    EXPECT_EQ(test::FileText(target), "new") << c.name;
    EXPECT_FALSE(fs::is_symlink(target)) << c.name;
    EXPECT_EQ(test::FileText(victim), "keep") << c.name;
    EXPECT_EQ(Entries(folder.path()), 2u) << c.name;
    fs::remove(target);
  }
}

TEST(ReplaceFile, FailuresNameTheirStepAndLeaveNothingBehind) {
  TempFolder folder;
  ReplaceFileResult missing = ReplaceFileContents((folder.path() / "no" / "file").string(), "x");
  EXPECT_EQ(missing.failed, ReplaceFileResult::Step::Create);
  EXPECT_EQ(missing.error, ENOENT);

  fs::create_directories(folder.path() / "busy" / "inside");
  ReplaceFileResult busy = ReplaceFileContents((folder.path() / "busy").string(), "x");
  EXPECT_EQ(busy.failed, ReplaceFileResult::Step::Rename);
  EXPECT_NE(busy.error, 0);
  EXPECT_EQ(Entries(folder.path()), 1u);
}

}  // namespace
}  // namespace halcyra
