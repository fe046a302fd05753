// The lock file of a step shared by the processes of a machine: one holder at a time, a bounded
// wait, released when its holder dies, and nothing but a regular file of its own name used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "driver/support/file_lock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A process that holds the lock until the test writes to `release`, or dies.
class LockingChild {
 public:
  // Two pipes join test and child: `locked` carries one byte back with the child's result,
  // `release_` is what the child then waits on. The constructor returns once that byte has
  // arrived, so held() is settled before the test goes on.
  explicit LockingChild(const std::string& path) {
    int locked[2];
    if (::pipe(locked) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    // The child leaves by _exit on each path, so it never returns into the test runner or runs the
    // destructors of objects it was forked with.
    if (pid_ == 0) {
      const FileLock lock(path, 10s);
      char byte = lock.locked() ? 'y' : 'n';
      if (::write(locked[1], &byte, 1) != 1 || !lock.locked()) _exit(1);
      if (::read(release_[0], &byte, 1) < 0) _exit(1);
      _exit(0);
    }
    char byte = 0;
    // Only 'y' counts as held; a child that timed out or failed sends 'n'.
    held_ = ::read(locked[0], &byte, 1) == 1 && byte == 'y';
    ::close(locked[0]);
    ::close(locked[1]);
  }
  ~LockingChild() {
    ::close(release_[0]);
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }
  // SIGKILL lets no destructor run in the child, so it is up to the system to free the lock.
  // Waiting for the child here means it is gone when Kill returns.
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Keeps the destructor from waiting again for a child already reaped.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool held_ = false;
};

TEST(FileLock, AnotherProcessWaitsForTheHolderWithinItsTimeOutAndGetsTheLockWhenTheHolderDies) {
  test::TempFolder folder;
  const std::string path = (folder.path() / "catalog.lock").string();
  LockingChild holder(path);
  ASSERT_TRUE(holder.held());
  int pumps = 0;
  const FileLock waiting(path, 200ms, [&pumps] { ++pumps; });
  EXPECT_EQ(waiting.outcome(), FileLock::Outcome::timedOut);
  EXPECT_GT(pumps, 0) << "the waiter's idle work runs between tries";
  holder.Kill();
  // The 30s are a limit and not an expected wait: the holder is already dead, so a slow machine
  // does not fail the test.
  const FileLock after(path, 30s);
  EXPECT_EQ(after.outcome(), FileLock::Outcome::locked);
}

TEST(FileLock, TwoHoldersInOneProcessExcludeEachOther) {
  test::TempFolder folder;
  const std::string path = (folder.path() / "catalog.lock").string();
  {
    const FileLock first(path, 1s);
    ASSERT_TRUE(first.locked());
    // A lock that belongs to the process as a whole, as classic fcntl record locks do, would be
    // granted twice here. The two objects must exclude each other all the same.
    EXPECT_EQ(FileLock(path, 50ms).outcome(), FileLock::Outcome::timedOut);
  }
  EXPECT_TRUE(FileLock(path, 1s).locked());
}

TEST(FileLock, ANewLockFileIsOpenToTheGroupOnly) {
  test::TempFolder folder;
  const std::string path = (folder.path() / "catalog.lock").string();
  // This umask would cut a requested 0660 down to 0600, so the exact mode below holds only if the
  // lock sets it regardless of the umask.
  const mode_t old = ::umask(077);
  { const FileLock lock(path, 1s); }
  ::umask(old);
  struct stat status {};
  // The lock is gone by now, so this also requires that its file stays behind.
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0660u);
}

struct PlantedCase {
  const char* name;
  std::function<void(const fs::path& lock, const fs::path& elsewhere)> plant;
  // The errno value that error() must report, so that a refusal for some other reason does not
  // pass.
  int error;
};

std::ostream& operator<<(std::ostream& out, const PlantedCase& c) { return out << c.name; }

class FileLockRefuses : public ::testing::TestWithParam<PlantedCase> {};

INSTANTIATE_TEST_SUITE_P(
    Planted, FileLockRefuses,
    ::testing::Values(
        PlantedCase{"LinkToAMissingFile",
                    [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere, lock); },
                    ELOOP},
        PlantedCase{"LinkToAnExistingFile",
                    [](const fs::path& lock, const fs::path& elsewhere) {
                      std::ofstream(elsewhere) << "kept";
                      fs::create_symlink(elsewhere, lock);
                    },
                    ELOOP},
        PlantedCase{"Fifo", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0600); }, EINVAL},
        PlantedCase{"Folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, EISDIR}),
    halcyra::test::ByCaseName());

TEST_P(FileLockRefuses, WhatIsPlantedAtItsNameWithoutBlockingOrTouchingIt) {
  test::TempFolder folder;
  const fs::path lock = folder.path() / "catalog.lock";
  const fs::path elsewhere = folder.path() / "elsewhere";
  GetParam().plant(lock, elsewhere);
  // With a link to a missing file this is false, and an open that followed the link and created
  // its target would turn it true.
  const bool existed = fs::exists(elsewhere);
  const FileLock taken(lock.string(), 1s);
  // `failed`, not `timedOut`: a planted entry is refused outright, not waited for like a busy
  // lock.
  EXPECT_EQ(taken.outcome(), FileLock::Outcome::failed);
  EXPECT_EQ(taken.error(), GetParam().error);
  EXPECT_EQ(fs::exists(elsewhere), existed) << "the link was followed";
}

}  // namespace
}  // namespace halcyra
