#include "driver/host/debug_log.h"

#include <cstdio>
#include <ctime>

#include "driver/host/debug_log_file.h"
#include "driver/host/debug_log_folders.h"
#include "driver/host/driver_error.h"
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

// yyyymmdd of the local day.
int32_t DayNumber(const std::tm& tm) { return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday; }

std::string DayFileName(const std::string& folder, const std::tm& tm) {
  char date[16];
  std::strftime(date, sizeof date, "%Y.%m.%d", &tm);
  return folder + "Debug_" + date + ".log";
}

// The whole line in one buffer, sized before it is filled.
std::string LineText(const LocalTime& local, std::string_view instanceId, std::string_view caption,
                     std::string_view text, bool raw) {
  char stamp[32];
  size_t length = std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H:%M:%S", &local.tm);
  const int written = std::snprintf(stamp + length, sizeof stamp - length, ".%03d", local.milliseconds);
  if (written > 0) length += static_cast<size_t>(written);
  constexpr std::string_view kInstance = " Inst.: ";
  constexpr std::string_view kTextMark = ": \t";
  constexpr std::string_view kLineEnd = "\r\n";
  std::string line;
  line.reserve(length + kInstance.size() + instanceId.size() + 1 + caption.size() +
               (raw ? 0 : kTextMark.size() + text.size()) + kLineEnd.size());
  line.append(stamp, length).append(kInstance).append(instanceId).append(1, '\t').append(caption);
  if (!raw) line.append(kTextMark).append(text);
  line.append(kLineEnd);
  return line;
}

}  // namespace

TDebugLog::TDebugLog(Clock clock, TDebugLogFolders* folders)
    : clock_(std::move(clock)), folders_(folders != nullptr ? folders : &TDebugLogFolders::Process()) {}

std::string TDebugLog::DebugLogFolder() {
  // The name without its extension, taken as text: a path object would read it in the 8-bit
  // code page on Windows.
  std::string module = halcyra::ModuleFileName(true);
  const size_t dot = module.rfind('.');
  if (dot != std::string::npos && dot > 0) module.resize(dot);
  return CommonDataFolder() + module + kDebugLogDelimiter;
}

std::string TDebugLog::FileName(const std::string& folder, std::chrono::system_clock::time_point time) {
  return DayFileName(folder, ToLocal(time).tm);
}

void TDebugLog::WriteLine(std::string_view instanceId, std::string_view caption, std::string_view text,
                          bool raw) const {
  const LocalTime local = ToLocal(clock_());
  const std::string line = LineText(local, instanceId, caption, text, raw);
  const int32_t day = DayNumber(local.tm);
  try {
    AppendDebugLine(DayFileName(folders_->Folder(day), local.tm), line);
  } catch (const DriverError&) {
    // The folder may have been removed or changed since it was prepared: once more from the start.
    folders_->Forget();
    AppendDebugLine(DayFileName(folders_->Folder(day), local.tm), line);
  }
}

}  // namespace halcyra
