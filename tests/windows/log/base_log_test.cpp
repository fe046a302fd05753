// The base log of the Windows build, driven the way the driver module drives it: the test
// program is the first module of its process, so the log host; two small modules loaded beside
// it share its folder through the window-class board and report their own exceptions.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driver/log/base_log.h"
#include "driver/log/exception_reports.h"
#include "driver/log/log_clock.h"
#include "driver/support/system_info.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                                int millisecond) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millisecond);
}

// `utf8` in the system's ANSI code page, as the log writes it.
std::string InAnsi(const std::string& utf8) {
  wchar_t wide[512];
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, 512);
  char ansi[1024];
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, ansi, sizeof ansi, nullptr, nullptr);
  return std::string(ansi, static_cast<size_t>(bytes > 0 ? bytes : 0));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The lines whose message column holds `str`.
std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& str) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.size() > 77 && line.find(" " + str + " ", 76) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A temporary data root for the process's base logs and a fixed clock.
class LogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("halcyra-base-log-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(root_));
    SetEnvironmentVariableW(L"HALCYRA_DATA_ROOT", root_.wstring().c_str());
    SetLogClock(LogClock{[] { return LocalTime(2026, 3, 5, 7, 8, 9, 45); }, [] { return 1000u; }});
  }
  void TearDown() override {
    StopLogSystem();
    SetLogClock({});
    SetEnvironmentVariableW(L"HALCYRA_DATA_ROOT", nullptr);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // The host folder of `module` below the data root, with its trailing delimiter.
  std::string Folder(const std::string& module) const {
    return (root_ / "OktalEquipment" / "LOGs").string() + "\\" + module + "_" + ComputerName() + "_" +
           std::to_string(SessionNumber()) + "\\";
  }
  // All daily files of the folder, in date order: the modules keep their own clocks.
  std::vector<std::string> Lines(const std::string& module) const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(module), ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      const auto more = SplitLines({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
      lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
  }

  fs::path root_;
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
  EXPECT_TRUE(started[0].ends_with("  " + InAnsi("Запущен"))) << started[0];
  const auto own = LinesWith(lines, InAnsi("Пуск"));
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(own[0].ends_with(InAnsi("Пуск") + std::string(46, ' ') + "  " + InAnsi("данные")));
}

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

// One of the small modules, loaded by path.
class TestModule {
 public:
  explicit TestModule(const char* path) : handle_(LoadLibraryA(path)) {
    if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load ") + path);
    start = Bind<void (*)()>("TestModuleStart");
    stop = Bind<void (*)()>("TestModuleStop");
    isHost = Bind<int (*)()>("TestModuleIsHost");
    folder = Bind<const char* (*)()>("TestModuleFolder");
    log = Bind<void (*)(const char*, const char*)>("TestModuleLog");
    throwAndCatch = Bind<int (*)(const char*)>("TestModuleThrowAndCatch");
  }
  ~TestModule() {
    stop();
    FreeLibrary(handle_);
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
    const FARPROC symbol = GetProcAddress(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(name);
    return reinterpret_cast<F>(reinterpret_cast<void*>(symbol));
  }
  HMODULE handle_;
};

TEST_F(LogFixture, SecondModuleWritesIntoTheHostsFolder) {
  const std::string folder = Folder("log_module_one");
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
    // Raised and caught inside module two: reported by module two only; this program's log is
    // not running, so its own throw is reported by nobody.
    EXPECT_EQ(two.throwAndCatch("Failure in module"), 1);
    try {
      throw std::runtime_error("program");
    } catch (const std::exception&) {}
    two.stop();
    one.stop();
  }
  const auto lines = Lines("log_module_one");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with(">>LOG_STARTED------[")) << lines[1];
  const std::string path = InAnsi(fs::path(MODULE_TWO).make_preferred().string());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ">>Module loaded------[" + path + "]" + std::string(64, '-')), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ">>Module unloaded------[" + path + "]" + std::string(64, '-')), 1);
  EXPECT_TRUE(lines.back().starts_with(">>LOG_STOPPED------[")) << lines.back();
  const auto from = LinesWith(lines, "From");
  ASSERT_EQ(from.size(), 2u);
  EXPECT_NE(from[0].find(" log_module_one "), std::string::npos);
  EXPECT_NE(from[1].find(" log_module_two "), std::string::npos);
  EXPECT_EQ(LinesWith(lines, "Computer").size(), 1u);
  EXPECT_EQ(LinesWith(lines, "ModuleName").size(), 2u);
  const auto reports = LinesWith(lines, "EDS: ");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(" log_module_two "), std::string::npos);
  const auto at = std::find(lines.begin(), lines.end(), reports[0]);
  ASSERT_LT(at + 5, lines.end());
  EXPECT_EQ(at[1], "log_module_two.dll");
  EXPECT_EQ(at[5], "Failure in module");
}

TEST_F(LogFixture, HostStoppedFirstLeavesTheOtherWritingAndTheNextStartHosts) {
  TestModule one(MODULE_ONE);
  TestModule two(MODULE_TWO);
  one.start();
  two.start();
  one.stop();
  two.log("After", "host stopped");
  EXPECT_EQ(LinesWith(Lines("log_module_one"), "After").size(), 1u);
  one.start();
  EXPECT_EQ(one.isHost(), 1);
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
  const std::string folder =
      probe.substr(0, probe.size() - 4) + "_" + ComputerName() + "_" + std::to_string(SessionNumber()) + "\\";
  EXPECT_EQ(output, folder + "\r\n");
  std::vector<std::string> lines;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const auto more = SplitLines({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    lines.insert(lines.end(), more.begin(), more.end());
  }
  fs::remove_all(folder, ec);
  ASSERT_FALSE(lines.empty());
  const std::string path = InAnsi(fs::path(MODULE_ONE).make_preferred().string());
  EXPECT_EQ(lines[0], ">>Module loaded------[" + path + "]" + std::string(64, '-'));
  EXPECT_EQ(LinesWith(lines, "Probe").size(), 1u);
  EXPECT_FALSE(fs::exists(root_ / "OktalEquipment" / "LOGs"));
}

}  // namespace
}  // namespace halcyra
