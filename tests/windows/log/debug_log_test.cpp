// The driver's debug log on the platform's file API: named folder, the line in the system's
// 8-bit code page, a file per day, appended to by several writers at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "driver/host/debug_log.h"
#include "driver/host/driver_error.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Year 2024 and month 12 go into `tm` as 124 and 11. The milliseconds are added last, as mktime
// works in whole seconds.
system_clock::time_point At(int y, unsigned m, unsigned d, int hour, int minute, int second, int ms) {
  // Local time: the file and the line show the machine's calendar.
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = static_cast<int>(m) - 1;
  tm.tm_mday = static_cast<int>(d);
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm)) + milliseconds(ms);
}

std::string InAnsi(const std::string& utf8) {
  wchar_t wide[512];
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide, 512);
  char ansi[1024];
  // No replacement character is given, so one that the code page lacks comes out as the system's
  // default character.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, ansi, sizeof ansi, nullptr, nullptr);
  return std::string(ansi, static_cast<size_t>(bytes > 0 ? bytes : 0));
}

class DebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("halcyra-debug-log-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(root_));
    // Has to be set before a test asks for the log folder, which is expected directly below this
    // root.
    SetEnvironmentVariableW(L"HALCYRA_DATA_ROOT", root_.wstring().c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"HALCYRA_DATA_ROOT", nullptr);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root_;
  // Declared before `log`, so it already has its value if the clock is asked while `log` is being
  // constructed.
  system_clock::time_point now = At(2024, 12, 31, 23, 59, 59, 999);
  // The clock reads `now` at each call, so a test moves the log's date by assigning to it.
  TDebugLog log{[this] { return now; }};
};

TEST_F(DebugLogTest, LinesGoToTheDaysFileInTheSystemCodePage) {
  const std::string folder = TDebugLog::DebugLogFolder();
  EXPECT_EQ(folder, root_.string() + "\\log_debug_test\\");
  log.WriteLine("{ID}", "driver ver.", "4.1.27", false);
  log.WriteLine("{ID}", "Ошибка", "Нет связи", false);
  // With true as the last argument the line ends after the message: neither the ": \t" nor the
  // text is written.
  log.WriteLine("{ID}", std::string(40, ' '), "ignored", true);
  EXPECT_EQ(Read(folder + "Debug_2024.12.31.log"),
            "2024.12.31 23:59:59.999 Inst.: {ID}\tdriver ver.: \t4.1.27\r\n" +
                InAnsi("2024.12.31 23:59:59.999 Inst.: {ID}\tОшибка: \tНет связи") + "\r\n" +
                "2024.12.31 23:59:59.999 Inst.: {ID}\t" + std::string(40, ' ') + "\r\n");
  // Six milliseconds later, but past midnight: the same log object has to go over to the new day's
  // file.
  now = At(2025, 1, 1, 0, 0, 0, 5);
  log.WriteLine("{ID}", "new year", "", false);
  EXPECT_EQ(Read(folder + "Debug_2025.01.01.log"), "2025.01.01 00:00:00.005 Inst.: {ID}\tnew year: \t\r\n");
}

TEST_F(DebugLogTest, AFolderInPlaceOfTheFileIsAnError) {
  // A folder under the file's exact name makes opening the file for writing fail.
  fs::create_directories(fs::path(TDebugLog::DebugLogFolder()) / "Debug_2024.12.31.log");
  EXPECT_THROW(log.WriteLine("{ID}", "c", "t", false), DriverError);
}

TEST_F(DebugLogTest, ThreadsAppendingTogetherNeverSplitALine) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &payload] {
      // Each thread has a log object of its own, so only the writing to the file itself can keep
      // the lines whole. `now` is just read here, which needs no lock.
      TDebugLog own([this] { return now; });
      for (int i = 0; i < kLines; ++i) own.WriteLine("{T" + std::to_string(t) + "}", std::to_string(i), payload, false);
    });
  }
  for (auto& thread : threads) thread.join();
  const std::string text = Read(TDebugLog::DebugLogFolder() + "Debug_2024.12.31.log");
  size_t lines = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    // Each piece must end in CR LF, and the checks below want both the prefix and the full
    // payload, so a line broken into by another writer fails one of them.
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    ASSERT_TRUE(line.starts_with("2024.12.31 23:59:59.999 Inst.: {T")) << line.substr(0, 60);
    ASSERT_TRUE(line.ends_with(": \t" + payload)) << line.substr(0, 60);
    ++lines;
    at = end + 2;
  }
  // 4 threads with 200 lines each make 800; fewer would mean that writers overwrote each other.
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace halcyra
