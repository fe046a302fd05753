/*
 * Supplies local date and time for log lines and a 32-bit millisecond count for measuring
 * durations. Both readings go through CurrentClock, which returns the replacement set by
 * SetLogClock or null, and null selects the system functions. One mutex guards the slot, but the
 * clock itself is called outside it.
 */
#include "driver/log/log_clock.h"

#include <ctime>
#include <memory>
#include <mutex>

#include "driver/log/no_destructor.h"
#include "driver/support/local_time.h"

namespace halcyra {
namespace {

std::mutex& ClockLock() {
  static NoDestructor<std::mutex> lock;
  return *lock;
}

// The clock a test put in place; none for the system's (nothing to destroy, nothing to leak).
std::shared_ptr<const LogClock>& TestClockSlot() {
  static NoDestructor<std::shared_ptr<const LogClock>> slot;
  return *slot;
}

// The returned copy keeps the clock alive for the caller even if SetLogClock replaces it in the
// meantime.
std::shared_ptr<const LogClock> CurrentClock() {
  std::lock_guard guard(ClockLock());
  return TestClockSlot();
}

std::chrono::system_clock::time_point SystemNow() { return std::chrono::system_clock::now(); }

uint32_t SystemTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Keeping the low 32 bits makes the count wrap after about 49.7 days, so compare ticks only by
  // unsigned subtraction.
  return static_cast<uint32_t>(ms);
}

}  // namespace

LogClock SystemLogClock() { return LogClock{SystemNow, SystemTickCount}; }

void SetLogClock(LogClock clock) {
  std::shared_ptr<const LogClock> replacement;
  // A clock with one member set gets the system's function for the other, so a stored clock can be
  // called without further tests.
  if (clock.now || clock.tickCount) {
    if (!clock.now) clock.now = SystemNow;
    if (!clock.tickCount) clock.tickCount = SystemTickCount;
    replacement = std::make_shared<const LogClock>(std::move(clock));
  }
  std::lock_guard guard(ClockLock());
  TestClockSlot() = std::move(replacement);
}

LocalDateTime LogNow() {
  const auto clock = CurrentClock();
  return ToLocalDateTime(clock ? clock->now() : SystemNow());
}

uint32_t LogTickCount() {
  const auto clock = CurrentClock();
  return clock ? clock->tickCount() : SystemTickCount();
}

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Rounding down keeps the milliseconds in 0 to 999 before 1970 too: -1 ms becomes second -1 and
  // millisecond 999, where truncation would give -1.
  const auto since_epoch = floor<milliseconds>(time.time_since_epoch());
  const auto seconds = floor<std::chrono::seconds>(since_epoch);
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  const std::tm tm = LocalCalendarTime(t);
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
