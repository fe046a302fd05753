/*
 * Converts between big-endian bytes and limbs by shifts, so the host's byte order does not matter,
 * and measures significant length.
 */
#include "libvesk/src/crypto/limb_codec.h"

namespace vesk::mp {

bool DecodeBigEndian(const uint8_t* bytes, size_t len, Limb* x, size_t n) {
  for (size_t i = 0; i < n; ++i) x[i] = 0;
  Limb overflow = 0;
  // Byte j counted from the end lands in limb j/8 at bit 8*(j%8).
  for (size_t j = 0; j < len; ++j) {
    const Limb byte = bytes[len - 1 - j];
    if (j / 8 < n) {
      x[j / 8] |= byte << (8 * (j % 8));
    } else {
      // Gathered without an early return, so the low part is still completed.
      overflow |= byte;
    }
  }
  return overflow == 0;
}

void EncodeBigEndian(const Limb* x, size_t n, uint8_t* bytes, size_t len) {
  for (size_t j = 0; j < len; ++j) {
    bytes[len - 1 - j] = j / 8 < n ? static_cast<uint8_t>(x[j / 8] >> (8 * (j % 8))) : uint8_t{0};
  }
}

size_t SignificantLimbs(const Limb* x, size_t n) {
  while (n > 0 && x[n - 1] == 0) --n;
  return n;
}

size_t BitLength(const Limb* x, size_t n) {
  n = SignificantLimbs(x, n);
  if (n == 0) return 0;
  // __builtin_clzll is undefined for 0, but the top limb is non-zero here; limbs {0, 1} give 64 +
  // 1 = 65.
  return (n - 1) * kLimbBits + (kLimbBits - size_t(__builtin_clzll(x[n - 1])));
}

}  // namespace vesk::mp
