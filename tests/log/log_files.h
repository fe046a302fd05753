#pragma once
// What the log tests share: a temporary data root, a clock the test moves, and the log files read
// back as lines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace halcyra::test {

// Local date and time → time point.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                                int millisecond = 0);

// The module's clock, set by the test.
class TestClock {
 public:
  TestClock();   // installs itself as the log's clock
  ~TestClock();  // puts the system's back
  void Set(std::chrono::system_clock::time_point time) { now_ = time.time_since_epoch().count(); }
  void SetTick(uint32_t tick) { tick_ = tick; }

 private:
  std::atomic<int64_t> now_{0};
  std::atomic<uint32_t> tick_{0};
};

std::string ReadFile(const std::string& path);
// Lines separated by CR LF; a last empty piece after the final CR LF is dropped.
std::vector<std::string> SplitLines(const std::string& text);
// Names of the daily files in `folder`, sorted.
std::vector<std::string> DailyFiles(const std::string& folder);
// All daily files of `folder`, in date order, as lines.
std::vector<std::string> LogLines(const std::string& folder);
// The lines whose message column holds `str` (the text between the columns and the data).
std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& str);

// The platform's folder delimiter, as the log writes it at the end of its folders.
std::string Delimiter();

// A temporary data root for the process's base logs.
class DataRoot {
 public:
  DataRoot() : environment_("HALCYRA_DATA_ROOT", root_.Utf8()) {}
  std::string Path() const { return root_.Utf8(); }
  std::string LogsFolder() const {
    return Path() + Delimiter() + "OktalEquipment" + Delimiter() + "LOGs" + Delimiter();
  }

 private:
  TempFolder root_;
  ScopedEnvironment environment_;
};

// The host folder name: <base>_<computer>_<session> and the delimiter.
std::string HostFolderName(const std::string& base);

}  // namespace halcyra::test
