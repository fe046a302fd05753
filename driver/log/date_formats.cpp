#include "driver/log/date_formats.h"

#include <cctype>
#include <cstdio>
#include <mutex>

#include "driver/log/no_destructor.h"

namespace halcyra {
namespace {

std::mutex& FormatsLock() {
  static NoDestructor<std::mutex> lock;
  return *lock;
}

LogDateFormats& ModuleFormats() {
  static NoDestructor<LogDateFormats> formats;
  return *formats;
}

void AppendNumber(std::string& out, int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  out += text;
}

// Length of the run of letter `c` (either case) at `at`.
size_t RunLength(const std::string& pattern, size_t at, char c) {
  // `c` must be upper case, since only the pattern's side is raised before comparing.
  size_t end = at;
  while (end < pattern.size() && std::toupper(static_cast<unsigned char>(pattern[end])) == c) ++end;
  return end - at;
}

}  // namespace

void SetLogDateFormats(const LogDateFormats& formats) {
  std::lock_guard guard(FormatsLock());
  ModuleFormats() = formats;
}

LogDateFormats GetLogDateFormats() {
  std::lock_guard guard(FormatsLock());
  return ModuleFormats();
}

std::string FormatLogDateTime(const std::string& pattern, const LocalDateTime& time) {
  std::string out;
  size_t at = 0;
  while (at < pattern.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[at])));
    if (c == '\'' || c == '"') {
      const size_t close = pattern.find(pattern[at], at + 1);
      const size_t end = close == std::string::npos ? pattern.size() : close;
      out.append(pattern, at + 1, end - at - 1);
      at = end == pattern.size() ? end : end + 1;
      continue;
    }
    const size_t run = RunLength(pattern, at, c);
    switch (c) {
      case 'Y':
        if (run >= 3)
          AppendNumber(out, time.year, 4);
        else
          AppendNumber(out, time.year % 100, 2);
        break;
      case 'M': AppendNumber(out, time.month, run >= 2 ? 2 : 1); break;
      case 'D': AppendNumber(out, time.day, run >= 2 ? 2 : 1); break;
      case 'H': AppendNumber(out, time.hour, run >= 2 ? 2 : 1); break;
      case 'N': AppendNumber(out, time.minute, run >= 2 ? 2 : 1); break;
      case 'S': AppendNumber(out, time.second, run >= 2 ? 2 : 1); break;
      case 'Z': AppendNumber(out, time.millisecond, run >= 3 ? 3 : 1); break;
      default:
        out += pattern[at];
        at += 1;
        continue;
    }
    at += run;
  }
  return out;
}

}  // namespace halcyra
