// The base log of the Windows build, driven the way the driver module drives it: the test
// program is the first module of its process, so the log host. The two small modules that share
// a folder through the window-class board are the Linux tests' (tests/log/module_sharing_test.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driver/log/base_log.h"
#include "driver/log/exception_reports.h"
#include "driver/log/log_clock.h"
#include "driver/support/path_text.h"
#include "driver/support/system_info.h"
#include "tests/log/log_files.h"
#include "tests/support/platform_fixture.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using test::LinesWith;

// A temporary data root for the process's base logs and a fixed clock.
class LogFixture : public ::testing::Test {
 protected:
  LogFixture() { clock_.SetTick(1000); }
  void TearDown() override { StopLogSystem(); }
  // The host folder of `module` below the data root, with its trailing delimiter.
  std::string Folder(const std::string& module) const { return test::HostFolderName(root_.LogsFolder() + module); }
  // All daily files of the folder, in date order: the modules keep their own clocks.
  std::vector<std::string> Lines(const std::string& module) const { return test::LogLines(Folder(module)); }

  test::DataRoot root_;
  test::TestClock clock_;
};

std::string Hex(uint64_t value) { return HexText(value); }

TEST_F(LogFixture, HostWritesHeadersAndStartInformationInTheSystemCodePage) {
  StartLogSystem();
  ASSERT_TRUE(GLog());
  EXPECT_TRUE(IsLogHost());
  EXPECT_EQ(GLog()->LogFilePath(), Folder("log_base_test"));
  WriteStartInfo();
  LogMessage("Пуск", "данные");
  StopLogSystem();
  const auto lines = Lines("log_base_test");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with(">>LOG_STARTED------[")) << lines[1];
  EXPECT_TRUE(lines.back().starts_with(">>LOG_STOPPED------[")) << lines.back();
  // The columns: this program's load address and thread, then the texts.
  const std::string start = "05 07:08:09:045  " + Hex(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)));
  const auto pid = LinesWith(lines, "CurrentProcessId");
  ASSERT_EQ(pid.size(), 1u);
  EXPECT_TRUE(pid[0].starts_with(start)) << pid[0];
  EXPECT_TRUE(pid[0].ends_with("  " + Hex(GetCurrentProcessId()))) << pid[0];
  EXPECT_NE(pid[0].find(" " + Hex(GetCurrentThreadId()) + " "), std::string::npos);
  EXPECT_EQ(LinesWith(lines, "Computer").size(), 1u);
  const auto started = LinesWith(lines, "LOG");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(started[0].ends_with("  " + test::InSystemCodePage("Запущен"))) << started[0];
  const auto own = LinesWith(lines, test::InSystemCodePage("Пуск"));
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(own[0].ends_with(test::InSystemCodePage("Пуск") + std::string(46, ' ') + "  " +
                               test::InSystemCodePage("данные")));
}

// Not inlined, so the throw stays in a function of its own within this program's code.
[[gnu::noinline]] void Raise(const std::string& message) { throw std::runtime_error(message); }

TEST_F(LogFixture, CaughtExceptionIsReportedFromWhereItWasRaised) {
  StartLogSystem();
  WriteStartInfo();
  ASSERT_TRUE(ExceptionTrackingActive());
  uint32_t thread = 0;
  std::thread([&thread] {
    thread = GetCurrentThreadId();
    try {
      Raise("No connection");
    } catch (const std::runtime_error&) {}
  }).join();
  StopLogSystem();
  const auto lines = Lines("log_base_test");
  const auto report = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return !LinesWith({line}, "EDS: ").empty(); });
  ASSERT_NE(report, lines.end());
  ASSERT_GE(lines.end() - report, 8);
  EXPECT_EQ(report[1], "log_base_test.exe");
  EXPECT_EQ(report[3], "MainThredId=$" + HexText(GetCurrentThreadId(), 8));
  EXPECT_EQ(report[4], "CurrentThredId=$" + HexText(thread, 8));
  EXPECT_EQ(report[5], "No connection");
  ASSERT_TRUE(report[6].starts_with("Address=")) << report[6];
  // Raised in this program's code, and the trace starts there.
  const uintptr_t address = std::stoull(report[6].substr(8), nullptr, 16);
  HMODULE raisedIn = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(address), &raisedIn));
  EXPECT_EQ(raisedIn, GetModuleHandleW(nullptr));
  EXPECT_TRUE(report[7].starts_with("[" + report[6].substr(8) + "] +$")) << report[7];
}

// The module carries the C++ runtime inside: what the runtime raises on its behalf is raised in
// the module, and reported.
TEST_F(LogFixture, ThrowOfTheRuntimeInsideTheModuleIsReported) {
  StartLogSystem();
  WriteStartInfo();
  std::vector<int> empty;
  try {
    static_cast<void>(empty.at(3));
  } catch (const std::out_of_range&) {}
  StopLogSystem();
  const auto reports = LinesWith(Lines("log_base_test"), "EDS: ");
  EXPECT_EQ(reports.size(), 1u);
}

// Runs the board probe with `arguments`; its exit code, and its output in `output`.
DWORD RunProbe(const std::string& arguments, std::string& output) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 1000;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string command = "\"" BOARD_PROBE "\" " + arguments;
  const BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return 1001;
  }
  char buffer[512];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1002;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

// The probe holds the host lock without publishing a folder, so the module it loads finds no
// published name and writes beside the executable, in a folder named after it.
TEST_F(LogFixture, ModuleWithoutPublishedFolderWritesBesideTheExecutable) {
  std::string output;
  ASSERT_EQ(RunProbe(std::string("load \"") + MODULE_ONE + "\"", output), 0u) << output;
  const std::string probe = fs::path(BOARD_PROBE).make_preferred().string();
  const std::string folder = test::HostFolderName(probe.substr(0, probe.size() - 4));
  EXPECT_EQ(output, folder + "\r\n");
  const auto lines = test::LogLines(folder);
  std::error_code ec;
  fs::remove_all(folder, ec);
  ASSERT_FALSE(lines.empty());
  const std::string path = test::InSystemCodePage(fs::path(MODULE_ONE).make_preferred().string());
  EXPECT_EQ(lines[0], ">>Module loaded------[" + path + "]" + std::string(64, '-'));
  EXPECT_EQ(LinesWith(lines, "Probe").size(), 1u);
  EXPECT_FALSE(fs::exists(PathFromUtf8(root_.LogsFolder())));
}

}  // namespace
}  // namespace halcyra
