/*
 * Appends single lines to a log file per local calendar day, in a folder named after the module.
 * WriteLine reads the clock, builds the whole line, has the folder prepared and then appends;
 * folder and file name are worked out anew on each call, so a new day starts a new file by itself.
 */
#include "driver/host/debug_log.h"

#include <cstdio>
#include <ctime>

#include "driver/host/debug_log_file.h"
#include "driver/host/module_files.h"
#include "driver/support/local_time.h"
#include "driver/support/module_info.h"

namespace halcyra {
namespace {

struct LocalTime {
  std::tm tm{};
  int milliseconds = 0;
};

LocalTime ToLocal(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<milliseconds>(time.time_since_epoch());
  auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
  auto ms = since_epoch - seconds;
  // duration_cast rounds toward zero, so times before the epoch leave a negative rest: -1500 ms
  // gives -1 s and -500 ms, corrected here to -2 s and 500 ms.
  if (ms.count() < 0) {
    ms += std::chrono::seconds(1);
    seconds -= std::chrono::seconds(1);
  }
  LocalTime local;
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  local.tm = LocalCalendarTime(t);
  local.milliseconds = static_cast<int>(ms.count());
  return local;
}

}  // namespace

TDebugLog::TDebugLog(Clock clock) : clock_(std::move(clock)) {}

std::string TDebugLog::DebugLogFolder() {
  // The name without its extension, taken as text: a path object would read it in the 8-bit
  // code page on Windows.
  std::string module = halcyra::ModuleFileName(true);
  const size_t dot = module.rfind('.');
  // Only the last extension goes, and a name whose only dot comes first stays whole.
  if (dot != std::string::npos && dot > 0) module.resize(dot);
  return CommonDataFolder() + module + kDebugLogDelimiter;
}

std::string TDebugLog::FileName(const std::string& folder, std::chrono::system_clock::time_point time) {
  const LocalTime local = ToLocal(time);
  char date[16];
  std::strftime(date, sizeof date, "%Y.%m.%d", &local.tm);
  return folder + "Debug_" + date + ".log";
}

void TDebugLog::WriteLine(std::string_view instanceId, std::string_view caption, std::string_view text,
                          bool raw) const {
  // Read once for both stamp and file name, so a line written around midnight lands in the file of
  // its own date.
  const auto now = clock_();
  const LocalTime local = ToLocal(now);
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H:%M:%S", &local.tm);
  // Continues over strftime's terminating zero; 19 characters plus 4 fit the buffer.
  std::snprintf(stamp + length, sizeof stamp - length, ".%03d", local.milliseconds);

  std::string line = std::string(stamp) + " Inst.: " + std::string(instanceId) + "\t" + std::string(caption);
  // A raw line carries the caption alone; text is ignored.
  if (!raw) line += ": \t" + std::string(text);
  line += "\r\n";

  const std::string folder = DebugLogFolder();
  PrepareDebugLogFolder(folder);
  AppendDebugLine(FileName(folder, now), line);
}

}  // namespace halcyra
