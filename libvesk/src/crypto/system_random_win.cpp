#include <windows.h>
#include <bcrypt.h>

#include <climits>

#include "libvesk/src/crypto/random_generator.h"

namespace vesk {

// The system's preferred generator; large requests go in pieces its length argument can hold.
bool SystemRandom(uint8_t* out, size_t len) {
  while (len > 0) {
    const ULONG piece = len > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(len);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    out += piece;
    len -= piece;
  }
  return true;
}

}  // namespace vesk
