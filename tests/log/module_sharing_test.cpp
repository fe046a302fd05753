// Two modules of the maker in one process: the first to start is the log host, the second
// writes into its folder.
#include <dlfcn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "driver/log/base_log.h"
#include "tests/log/log_files.h"

namespace halcyra {
namespace {

using test::LinesWith;

class TestModule {
 public:
  explicit TestModule(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(::dlerror());
    start = Bind<void (*)()>("TestModuleStart");
    stop = Bind<void (*)()>("TestModuleStop");
    isHost = Bind<int (*)()>("TestModuleIsHost");
    folder = Bind<const char* (*)()>("TestModuleFolder");
    log = Bind<void (*)(const char*, const char*)>("TestModuleLog");
    throwAndCatch = Bind<int (*)(const char*)>("TestModuleThrowAndCatch");
  }
  ~TestModule() {
    stop();
    ::dlclose(handle_);
  }

  void (*start)();
  void (*stop)();
  int (*isHost)();
  const char* (*folder)();
  void (*log)(const char*, const char*);
  int (*throwAndCatch)(const char*);

 private:
  template <typename F>
  F Bind(const char* name) {
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(name);
    return reinterpret_cast<F>(symbol);
  }
  void* handle_;
};

TEST(ModuleSharing, SecondModuleWritesIntoTheHostsFolder) {
  test::DataRoot root;
  const std::string folder = test::HostFolderName(root.LogsFolder() + "log_module_one");
  {
    TestModule one(MODULE_ONE);
    TestModule two(MODULE_TWO);
    one.start();
    two.start();
    EXPECT_EQ(one.isHost(), 1);
    EXPECT_EQ(two.isHost(), 0);
    EXPECT_EQ(one.folder(), folder);
    EXPECT_EQ(two.folder(), folder);

    one.log("From", "one");
    two.log("From", "two");
    // Raised and caught inside module two: reported by module two only. A throw of this
    // executable, whose own log is not running, is reported by nobody.
    EXPECT_EQ(two.throwAndCatch("Ошибка в модуле"), 1);
    try {
      throw std::runtime_error("executable");
    } catch (const std::exception&) {}
    two.stop();
    one.stop();
  }
  const auto lines = test::LogLines(folder);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with(">>LOG_STARTED------[")) << lines[1];
  const std::string loaded = ">>Module loaded------[" + std::string(MODULE_TWO) + "]" + std::string(64, '-');
  const std::string unloaded = ">>Module unloaded------[" + std::string(MODULE_TWO) + "]" + std::string(64, '-');
  EXPECT_EQ(std::count(lines.begin(), lines.end(), loaded), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), unloaded), 1);
  EXPECT_TRUE(lines.back().starts_with(">>LOG_STOPPED------[")) << lines.back();

  const auto from = LinesWith(lines, "From");
  ASSERT_EQ(from.size(), 2u);
  EXPECT_NE(from[0].find(" log_module_one "), std::string::npos);
  EXPECT_TRUE(from[0].ends_with("  one"));
  EXPECT_NE(from[1].find(" log_module_two "), std::string::npos);
  // Only the host writes the machine's lines.
  EXPECT_EQ(LinesWith(lines, "Computer").size(), 1u);
  EXPECT_EQ(LinesWith(lines, "ModuleName").size(), 2u);

  const auto reports = LinesWith(lines, "EDS: ");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(" log_module_two "), std::string::npos);
  const auto at = std::find(lines.begin(), lines.end(), reports[0]);
  ASSERT_LT(at + 5, lines.end());
  EXPECT_EQ(at[1], "log_module_two.so");
  EXPECT_EQ(at[2], "2.0.0.2 модуль");
  EXPECT_EQ(at[5], "Ошибка в модуле");
}

TEST(ModuleSharing, HostStoppedFirstLeavesTheOtherWriting) {
  test::DataRoot root;
  const std::string folder = test::HostFolderName(root.LogsFolder() + "log_module_one");
  TestModule one(MODULE_ONE);
  TestModule two(MODULE_TWO);
  one.start();
  two.start();
  one.stop();
  two.log("After", "host stopped");
  EXPECT_EQ(LinesWith(test::LogLines(folder), "After").size(), 1u);
  // With the host gone, the next module to start is the host.
  one.start();
  EXPECT_EQ(one.isHost(), 1);
}

// The wiring the driver module uses: the log starts when the loader runs the module's start-up
// and stops when the process unloads it.
TEST(ModuleSharing, ModuleStartsAndStopsItsLogWithLoadAndUnload) {
  test::DataRoot root;
  const std::string command = std::string("'") + LOG_PROBE + "' --load '" + MODULE_AUTO + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const auto lines = test::LogLines(test::HostFolderName(root.LogsFolder() + "log_module_auto"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with(">>LOG_STARTED------[")) << lines[1];
  EXPECT_EQ(LinesWith(lines, "Computer").size(), 1u);
  EXPECT_EQ(LinesWith(lines, "Probe").size(), 1u);
  EXPECT_EQ(LinesWith(lines, "Log").size(), 1u);
  EXPECT_TRUE(lines.back().starts_with(">>LOG_STOPPED------[")) << lines.back();
}

// The probe program holds the host lock without publishing a folder, so the module it loads finds
// no published name and writes beside the executable, in a folder named after it.
TEST(ModuleSharing, ModuleWithoutPublishedFolderWritesBesideTheExecutable) {
  test::DataRoot root;
  test::TempFolder programs;
  const std::string probe = (programs.path() / "log_probe").string();
  std::filesystem::copy_file(LOG_PROBE, probe);
  const std::string command = "'" + probe + "' '" + MODULE_ONE + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  char buffer[4096] = {};
  const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe.get());
  const int status = ::pclose(pipe.release());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string folder = test::HostFolderName(probe);
  EXPECT_EQ(std::string(buffer, got), folder + "\n");
  const auto lines = test::LogLines(folder);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], ">>Module loaded------[" + std::string(MODULE_ONE) + "]" + std::string(64, '-'));
  EXPECT_EQ(LinesWith(lines, "Probe").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(root.LogsFolder()));
}

}  // namespace
}  // namespace halcyra
