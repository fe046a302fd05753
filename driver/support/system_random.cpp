/*
 * Repeats getrandom until the span is full, because one call may deliver fewer bytes than asked;
 * an empty span succeeds at once.
 */
#include "driver/support/system_random.h"

#include <sys/random.h>

#include <cerrno>

namespace halcyra {

bool SystemRandomBytes(std::span<uint8_t> out) {
  size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    // A signal interrupted the call before it delivered anything, so the same request is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    filled += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace halcyra
