#include "driver/support/system_random.h"

#include <windows.h>
#include <bcrypt.h>

namespace halcyra {

bool SystemRandomBytes(std::span<uint8_t> out) {
  constexpr size_t kLargestCall = 1u << 30;
  for (size_t filled = 0; filled < out.size();) {
    const size_t piece = out.size() - filled < kLargestCall ? out.size() - filled : kLargestCall;
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, out.data() + filled, static_cast<ULONG>(piece), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    filled += piece;
  }
  return true;
}

}  // namespace halcyra
