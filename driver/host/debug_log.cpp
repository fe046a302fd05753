#include "driver/host/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "driver/host/driver_error.h"
#include "driver/host/module_files.h"
#include "driver/support/folders.h"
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

std::string ErrnoText(int error) { return std::strerror(error); }

void EnsureFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw DriverError("Не удалось создать папку отладочного лога " + folder + ": " + ec.message());
  if (!IsOpenToAllUsers(folder)) OpenToAllUsers(folder);
}

// Appends the whole line with one write so that concurrent writers cannot split it.
void AppendLine(const std::string& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) throw DriverError("Не удалось открыть файл отладочного лога " + file + ": " + ErrnoText(errno));
  ssize_t written;
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  const int write_error = errno;
  const int closed = ::close(fd);
  if (written != static_cast<ssize_t>(line.size())) {
    throw DriverError("Не удалось записать в файл отладочного лога " + file + ": " +
                      (written < 0 ? ErrnoText(write_error) : std::string("запись не полная")));
  }
  if (closed != 0) throw DriverError("Не удалось закрыть файл отладочного лога " + file + ": " + ErrnoText(errno));
}

}  // namespace

TDebugLog::TDebugLog(Clock clock) : clock_(std::move(clock)) {}

std::string TDebugLog::DebugLogFolder() {
  const std::string module = std::filesystem::path(halcyra::ModuleFileName(true)).stem().string();
  return CommonDataFolder() + module + "/";
}

std::string TDebugLog::FileName(const std::string& folder, std::chrono::system_clock::time_point time) {
  const LocalTime local = ToLocal(time);
  char date[16];
  std::strftime(date, sizeof date, "%Y.%m.%d", &local.tm);
  return folder + "Debug_" + date + ".log";
}

void TDebugLog::WriteLine(std::string_view instanceId, std::string_view caption, std::string_view text,
                          bool raw) const {
  const auto now = clock_();
  const LocalTime local = ToLocal(now);
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H:%M:%S", &local.tm);
  std::snprintf(stamp + length, sizeof stamp - length, ".%03d", local.milliseconds);

  std::string line = std::string(stamp) + " Inst.: " + std::string(instanceId) + "\t" + std::string(caption);
  if (!raw) line += ": \t" + std::string(text);
  line += "\r\n";

  const std::string folder = DebugLogFolder();
  EnsureFolder(folder);
  AppendLine(FileName(folder, now), line);
}

}  // namespace halcyra
