#pragma once
// Counts the bytes held on the heap by operator new and by pugixml, so that a benchmark or a test
// can report the peak memory of one operation, and the blocks it asked for. Single-threaded, like
// its users.
#include <cstddef>

namespace halcyra::test {

struct AllocMeter {
  static bool enabled;  // off while timing, so that only the memory runs pay for the count
  static size_t current;
  static size_t peak;
  static size_t blocks;  // allocations since Start()
  // Routes pugixml's allocations through the meter; call before any document exists.
  static void Install();
  static void Start() {
    enabled = true;
    current = peak = blocks = 0;
  }
  static void Stop() { enabled = false; }
};

}  // namespace halcyra::test
