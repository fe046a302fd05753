#pragma once
// The overall deadline and the minimum speed of one exchange, judged whenever the platform
// reports progress. The platform's own waits restart on every byte, so a peer that drips its
// answer a byte at a time would hold the caller for days without this.
#include <chrono>
#include <cstdint>
#include <string>

#include "driver/http/http_transport.h"

namespace halcyra {

class TransferClock {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Verdict { Going, PastDeadline, TooSlow };

  TransferClock(const TransportSettings& settings, Clock::time_point start);

  // `received`: the answer's bytes so far (headers and body). The speed is judged over windows
  // that start with the answer's first byte, so the time a server thinks before it answers
  // counts against the receive time-out only.
  Verdict Check(Clock::time_point now, uint64_t received);

  // The text an exchange ends with for a verdict other than Going.
  std::string FailureText(Verdict verdict) const;

 private:
  Clock::duration deadline_;
  Clock::duration window_;
  uint64_t min_speed_;
  const char* budget_variable_;
  Clock::time_point start_;
  bool answered_ = false;
  Clock::time_point window_start_;
  uint64_t window_bytes_ = 0;
};

}  // namespace halcyra
