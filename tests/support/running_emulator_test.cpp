// The shared emulator launcher leaves no emulator behind, however the test ends.
#include "tests/support/running_emulator.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vesk.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;

// True once the process is gone or only a zombie waiting for its new parent.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  if (text.empty()) return true;
  // The state letter stands two characters after the parenthesis that closes the program name. The
  // name may hold parentheses itself, so the last one counts: in "42 (a) b) Z 1" it is at index 8
  // and the state at 10.
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Polls every 20 ms. The process is looked at before the deadline is, so one already gone gives
// true even with a zero limit.
bool GoneWithin(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!Gone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class RunningEmulatorTest : public ::testing::Test {
 protected:
  // Makes one key pair for the whole suite. Only the public half is written to a file, which every
  // launch names in its arguments; both handles are closed once it is there.
  static void SetUpTestSuite() {
    CryptKeyHandle secret{}, open{};
    if (Crypt_Initialize() < 0 || Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, 1001, "Point", &secret, &open, 512) < 0 ||
        Crypt_ExportPublicKeyToFile((folder_.path() / "point.key").c_str(), &open, nullptr) <= 0) {
      throw std::runtime_error("cannot make the point's key");
    }
    Crypt_CloseKey(&secret);
    Crypt_CloseKey(&open);
  }

  static EmulatorLaunch Launch(fs::path folder = {}) {
    return {.args = {"--sd", "1", "--ap", "2", "--op", "3", "--point-public-key",
                     (folder_.path() / "point.key").string(), "--key-bits", "512"},
            .folder = std::move(folder)};
  }

  // Shared by all tests and removed when the program exits, so the key file outlives each
  // emulator.
  static inline TempFolder folder_;
};

TEST_F(RunningEmulatorTest, StopsAtScopeEndAndRemovesItsOwnFolder) {
  pid_t pid = -1;
  fs::path folder;
  {
    RunningEmulator emulator(Launch());
    // Copied out because the checks after the block need them when the emulator object no longer
    // exists.
    pid = emulator.pid();
    folder = emulator.folder();
    ASSERT_TRUE(emulator.Alive());
    EXPECT_GT(emulator.https_port(), 0);
    EXPECT_NE(emulator.https_port(), emulator.http_port());
    emulator.Clear();  // the control interface answers
  }
  // Checked without waiting: the destructor has to return only after the process has ended.
  EXPECT_TRUE(Gone(pid));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(RunningEmulatorTest, AFailedStartThrowsWithTheProgramsWordsAndLeavesNoChild) {
  EmulatorLaunch launch = Launch(folder_.path() / "failed");
  launch.args.push_back("--no-such-option");
  EXPECT_THAT([&] { RunningEmulator emulator(launch); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("no-such-option")));
  // Nothing left to reap: the launcher waited for its child.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// A test process that dies without unwinding (a crash, a time-out's kill) takes the emulator with it.
TEST_F(RunningEmulatorTest, StopsWhenTheTestProcessDies) {
  // The emulator will be a grandchild of this process, so its pid has to come back through a pipe.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t test_process = ::fork();
  ASSERT_GE(test_process, 0);
  if (test_process == 0) {
    ::close(pipe_ends[0]);
    // Stays -1 when the launch throws. The parent then still gets a full message and fails on the
    // pid check instead of blocking in the read.
    pid_t pid = -1;
    try {
      // Never deleted, so no destructor stops the emulator; only the death of its parent can.
      auto* emulator = new RunningEmulator(Launch(folder_.path() / "orphan"));
      pid = emulator->pid();
    } catch (...) {}
    (void)!::write(pipe_ends[1], &pid, sizeof pid);
    ::_exit(0);  // no destructor runs
  }
  ::close(pipe_ends[1]);
  pid_t emulator = -1;
  ASSERT_EQ(::read(pipe_ends[0], &emulator, sizeof emulator), static_cast<ssize_t>(sizeof emulator));
  ::close(pipe_ends[0]);
  ::waitpid(test_process, nullptr, 0);
  ASSERT_GT(emulator, 0);
  // The emulator is not a child of this process, so waitpid cannot wait for it, and its end may
  // come some time after its parent's. Hence the polling with a generous limit.
  EXPECT_TRUE(GoneWithin(emulator, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace halcyra::test
