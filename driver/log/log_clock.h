#pragma once
// The clocks of the base log: local date and time for the lines and the daily files, and a
// millisecond tick count for the counters. Tests put their own in place before the log starts.
#include <chrono>
#include <cstdint>
#include <functional>

namespace halcyra {

struct LocalDateTime {
  int year = 0, month = 0, day = 0;  // month and day from 1
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct LogClock {
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<uint32_t()> tickCount;  // wraps like the platform's 32-bit tick count
};

// The system's wall clock and monotonic clock.
LogClock SystemLogClock();

// The module's clock; SetLogClock with empty members puts the system's back.
void SetLogClock(LogClock clock);
LocalDateTime LogNow();
uint32_t LogTickCount();

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point time);

}  // namespace halcyra
