#include "tests/log/log_files.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>

#include "driver/log/log_clock.h"
#include "driver/support/path_text.h"
#include "driver/support/system_info.h"

namespace halcyra::test {

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                                int millisecond) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies on that date; a fixed 0 could move the
  // result by an hour.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millisecond);
}

TestClock::TestClock() {
  Set(LocalTime(2026, 3, 5, 7, 8, 9, 45));
  SetLogClock(LogClock{
      [this] { return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(now_.load())); },
      [this] { return tick_.load(); }});
}

TestClock::~TestClock() { SetLogClock({}); }

std::string Delimiter() { return std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // "a\r\n\r\nb" gives "a", "" and "b"; empty text gives no lines.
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

std::vector<std::string> DailyFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(folder), ec))
    names.push_back(Utf8FromPath(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> LogLines(const std::string& folder) {
  std::vector<std::string> lines;
  for (const auto& name : DailyFiles(folder)) {
    const auto more = SplitLines(ReadFile(folder + Delimiter() + name));
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// The stamp with its blanks takes 17 characters and the columns 60, so the message starts at 77 at
// the earliest and the search at the blank before it. `str` needs a blank on both sides: "Line"
// does not match "Lines".
std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& str) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    // Date and time (15), the four columns (60 at least); the message column follows.
    if (line.size() > 77 && line.find(" " + str + " ", 76) != std::string::npos) found.push_back(line);
  }
  return found;
}

std::string HostFolderName(const std::string& base) {
  return base + "_" + ComputerName() + "_" + std::to_string(SessionNumber()) + Delimiter();
}

}  // namespace halcyra::test
