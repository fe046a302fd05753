/*
 * Fills a buffer from the getrandom system call, asking again for the remainder after a short
 * read.
 */
#include <sys/random.h>

#include <cerrno>

#include "libvesk/src/crypto/random_generator.h"

namespace vesk {

bool SystemRandom(uint8_t* out, size_t len) {
  while (len > 0) {
    const ssize_t got = getrandom(out, len, 0);
    if (got < 0) {
      // Interrupted by a signal: repeat the same request.
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    len -= size_t(got);
  }
  return true;
}

}  // namespace vesk
