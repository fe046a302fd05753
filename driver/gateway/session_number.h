#pragma once
// The SESSION numbers of gateway messages: a 32-bit linear congruential generator (multiplier
// 134775813, increment 1) whose value for a range n is the upper 32 bits of n × state, written as
// exactly 10 decimal digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace halcyra {

class TSessionGenerator {
 public:
  // Seeded from the system's random source, so that two clients started at the same instant
  // draw different sessions.
  TSessionGenerator();
  explicit TSessionGenerator(uint32_t seed) : state_(seed) {}

  // The next value in 0 … range − 1.
  uint32_t Random(uint32_t range);
  // The next session: a value in 0 … 2147483646 as SessionText.
  std::string NextSession() { return SessionText(Random(2147483647u)); }

  // "%.10u": ten digits with leading zeros.
  static std::string SessionText(uint32_t value);
  // Exactly ten ASCII digits, the form of every session.
  static bool IsSessionText(std::string_view text);

 private:
  uint32_t state_;
};

}  // namespace halcyra
