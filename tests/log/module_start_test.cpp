// A module started by the loader, and one that finds no published folder: run in a process of
// their own, the probe, as the loader of a host runs them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/log/log_files.h"

namespace halcyra {
namespace {

using test::LinesWith;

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
