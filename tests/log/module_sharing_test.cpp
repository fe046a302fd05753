// Two modules of the maker in one process: the first to start is the log host, the second
// writes into its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "driver/log/base_log.h"
#include "driver/signing/shared_module.h"
#include "tests/log/log_files.h"
#include "tests/support/platform_fixture.h"

namespace halcyra {
namespace {

using test::LinesWith;

// One of the small modules built from log_test_module.cpp, loaded by path.
class TestModule {
 public:
  explicit TestModule(const char* path) : module_(SharedModule::Load(test::NativePath(path))) {
    if (!module_.IsLoaded()) throw std::runtime_error(std::string("cannot load ") + path);
    start = Bind<void (*)()>("TestModuleStart");
    stop = Bind<void (*)()>("TestModuleStop");
    isHost = Bind<int (*)()>("TestModuleIsHost");
    folder = Bind<const char* (*)()>("TestModuleFolder");
    log = Bind<void (*)(const char*, const char*)>("TestModuleLog");
    throwAndCatch = Bind<int (*)(const char*)>("TestModuleThrowAndCatch");
  }
  ~TestModule() { stop(); }
  TestModule(const TestModule&) = delete;
  TestModule& operator=(const TestModule&) = delete;

  void (*start)();
  void (*stop)();
  int (*isHost)();
  const char* (*folder)();
  void (*log)(const char*, const char*);
  int (*throwAndCatch)(const char*);

 private:
  template <typename F>
  F Bind(const char* name) {
    void* symbol = module_.Symbol(name);
    if (symbol == nullptr) throw std::runtime_error(name);
    return reinterpret_cast<F>(symbol);
  }
  SharedModule module_;
};

// The line the log writes when `module` comes or goes.
std::string ModuleLine(const char* event, const char* module) {
  return std::string(">>Module ") + event + "------[" + test::InSystemCodePage(test::NativePath(module)) + "]" +
         std::string(64, '-');
}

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
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ModuleLine("loaded", MODULE_TWO)), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ModuleLine("unloaded", MODULE_TWO)), 1);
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
  EXPECT_EQ(at[1], MODULE_TWO_FILE_NAME);
  EXPECT_EQ(at[2], test::InSystemCodePage("2.0.0.2 модуль"));
  EXPECT_EQ(at[5], test::InSystemCodePage("Ошибка в модуле"));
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

}  // namespace
}  // namespace halcyra
