#include <cstdio>
#include <mutex>
#include <random>
#include <string>

#include "driver/http/http_request.h"

namespace halcyra {
namespace {

// Seeded once per process; the requests of a process share it.
class ProcessRandom {
 public:
  uint32_t Next(uint32_t below) {
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<uint32_t>(0, below - 1)(engine_);
  }

 private:
  std::mutex mutex_;
  std::mt19937 engine_{std::random_device{}()};
};

ProcessRandom& Random() {
  static ProcessRandom random;
  return random;
}

}  // namespace

std::string NewBoundary() {
  constexpr uint32_t kRange = 2147483647;  // each number in 0 … 2147483646
  uint32_t first = Random().Next(kRange);
  uint32_t second = Random().Next(kRange);
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", second, first);
  return text;
}

}  // namespace halcyra
