#include "tools/gateway-emulator/request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace halcyra::emulator {
namespace {

std::string UtcTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char full[48];
  std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
  return full;
}

}  // namespace

RequestLog::RequestLog(const std::string& path) {
  if (path.empty()) return;
  if (path == "-") {
    file_ = stdout;
    return;
  }
  // Appends; never follows a link planted in the log's place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 || (file_ = ::fdopen(fd, "a")) == nullptr) {
    // When fdopen fails the descriptor still belongs to this code and must be closed here.
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot open the request log '" + path + "'");
  }
  owned_ = true;
}

RequestLog::~RequestLog() {
  // Standard output is used but not owned, so it stays open.
  if (owned_) std::fclose(file_);
}

void RequestLog::Write(const nlohmann::ordered_json& record) {
  if (!file_) return;
  nlohmann::ordered_json line;
  line["time"] = UtcTime();
  // ordered_json keeps insertion order, which is why "time" is set before this loop.
  for (const auto& [key, value] : record.items()) line[key] = value;
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(mutex_);
  std::fprintf(file_, "%s\n", text.c_str());
  std::fflush(file_);
}

}  // namespace halcyra::emulator
