/*
 * Judges one exchange from the times and running byte totals its caller passes in. Check keeps
 * state: the first nonzero total opens a speed window, and each window that passes starts the
 * next.
 */
#include "driver/http/transfer_clock.h"

namespace halcyra {

TransferClock::TransferClock(const TransportSettings& settings, Clock::time_point start)
    : deadline_(settings.connect_timeout + settings.transfer_budget),
      window_(settings.speed_window),
      min_speed_(settings.min_speed),
      budget_variable_(settings.budget_variable),
      start_(start) {}

TransferClock::Verdict TransferClock::Check(Clock::time_point now, uint64_t received) {
  if (now - start_ >= deadline_) return Verdict::PastDeadline;
  if (!answered_) {
    if (received == 0) return Verdict::Going;
    answered_ = true;
    window_start_ = now;
    // Starts from zero, not from received, so the bytes of this first report count towards the
    // first window.
    window_bytes_ = 0;
    return Verdict::Going;
  }
  if (now - window_start_ < window_) return Verdict::Going;
  const auto window_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - window_start_);
  // Uses the time really elapsed, which may exceed the window: 100 bytes/s over 1500 ms needs 150
  // bytes.
  const uint64_t needed = min_speed_ * static_cast<uint64_t>(window_ms.count()) / 1000;
  if (received - window_bytes_ < needed) return Verdict::TooSlow;
  window_start_ = now;
  window_bytes_ = received;
  return Verdict::Going;
}

std::string TransferClock::FailureText(Verdict verdict) const {
  if (verdict == Verdict::TooSlow) {
    return "Ответ сервера приходит медленнее " + std::to_string(min_speed_) +
           " байт/с (предел задаёт переменная окружения " + kMinSpeedVariable + ")";
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_).count() / 1000.0;
  std::string shown = std::to_string(seconds);
  // Trims to_string's six decimals: "1.500000" becomes "1.5", and "30.000000" becomes "30." and
  // then "30".
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return "Обмен с сервером не завершился за " + shown +
         " с (предел задают переменные окружения HALCYRA_HTTP_CONNECT_TIMEOUT и " + budget_variable_ + ")";
}

}  // namespace halcyra
