#pragma once

#include "libvesk/include/vesk.h"

#include <cstdint>
#include <vector>

namespace vesk {

// Seconds since 1970-01-01 UTC from the system clock.
uint32_t CurrentTime();

// Process-wide state besides the engine table and the CRC-24 table. The library takes no
// locks: callers serialise their calls.
struct LibraryState {
  // CRYPT_HASH_MD5 or CRYPT_HASH_SHA256; only Crypt_SetHashAlg changes it.
  int hashSelector = CRYPT_HASH_MD5;
  // The normalised text Crypt_Verify_Detached last reported; kept until the next call or
  // Crypt_Done.
  std::vector<char> detachedText;
  // Seconds since 1970-01-01 UTC for signature and key times; replaceable so that a signed
  // document can be reproduced byte for byte.
  uint32_t (*now)() = CurrentTime;
};

LibraryState& Library();

}  // namespace vesk
