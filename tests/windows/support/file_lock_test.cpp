// The lock file of a shared step on the Windows API: one holder at a time (two handles of one
// process exclude each other as two processes do), a bounded wait, the lock gone with its
// handle, and a folder at its name refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>

#include "driver/support/file_lock.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

using namespace std::chrono_literals;

TEST(FileLockWindows, ASecondHolderWaitsWithinItsTimeOutAndGetsTheLockOnceReleased) {
  test::TempFolder folder;
  const std::string path = folder.Utf8("catalog.lock");
  {
    const FileLock first(path, 1s);
    ASSERT_TRUE(first.locked()) << first.error();
    int pumps = 0;
    const FileLock second(path, 100ms, [&pumps] { ++pumps; });
    EXPECT_EQ(second.outcome(), FileLock::Outcome::timedOut);
    EXPECT_GT(pumps, 0);
  }
  EXPECT_TRUE(FileLock(path, 10s).locked());
}

TEST(FileLockWindows, AFolderAtItsNameIsRefused) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "catalog.lock");
  const FileLock lock(folder.Utf8("catalog.lock"), 1s);
  EXPECT_EQ(lock.outcome(), FileLock::Outcome::failed);
  EXPECT_NE(lock.error(), 0);
}

}  // namespace
}  // namespace halcyra
