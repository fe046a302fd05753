#include "driver/log/log_clock.h"

#include <ctime>
#include <memory>
#include <mutex>

namespace halcyra {
namespace {

std::mutex clock_lock;
std::shared_ptr<const LogClock> module_clock;

std::shared_ptr<const LogClock> CurrentClock() {
  std::lock_guard guard(clock_lock);
  if (!module_clock) module_clock = std::make_shared<const LogClock>(SystemLogClock());
  return module_clock;
}

}  // namespace

LogClock SystemLogClock() {
  return LogClock{
      [] { return std::chrono::system_clock::now(); },
      [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
      }};
}

void SetLogClock(LogClock clock) {
  const LogClock system = SystemLogClock();
  if (!clock.now) clock.now = system.now;
  if (!clock.tickCount) clock.tickCount = system.tickCount;
  auto replacement = std::make_shared<const LogClock>(std::move(clock));
  std::lock_guard guard(clock_lock);
  module_clock = std::move(replacement);
}

LocalDateTime LogNow() { return ToLocalDateTime(CurrentClock()->now()); }

uint32_t LogTickCount() { return CurrentClock()->tickCount(); }

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = floor<milliseconds>(time.time_since_epoch());
  const auto seconds = floor<std::chrono::seconds>(since_epoch);
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm tm{};
  ::localtime_r(&t, &tm);
  LocalDateTime local;
  local.year = tm.tm_year + 1900;
  local.month = tm.tm_mon + 1;
  local.day = tm.tm_mday;
  local.hour = tm.tm_hour;
  local.minute = tm.tm_min;
  local.second = tm.tm_sec;
  local.millisecond = static_cast<int>((since_epoch - seconds).count());
  return local;
}

}  // namespace halcyra
