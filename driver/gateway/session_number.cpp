#include "driver/gateway/session_number.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "driver/support/system_random.h"

namespace halcyra {
namespace {

uint32_t SystemSeed() {
  uint32_t seed = 0;
  if (SystemRandomBytes({reinterpret_cast<uint8_t*>(&seed), sizeof seed})) return seed;
  // Without the random source the clock still tells two processes apart most of the time.
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

TSessionGenerator::TSessionGenerator() : state_(SystemSeed()) {}

uint32_t TSessionGenerator::Random(uint32_t range) {
  state_ = state_ * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(range) * state_) >> 32);
}

std::string TSessionGenerator::SessionText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.10u", value);
  return text;
}

bool TSessionGenerator::IsSessionText(std::string_view text) {
  return text.size() == 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace halcyra
