#include "libvesk/src/crypto/reduce_bitwise.h"

#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk::mp {

bool ReduceBitwise(Limb* r, const Limb* x, size_t xn, const Limb* m, size_t mn) {
  Zero(r, mn);
  if (ZeroMask(m, mn) != 0) return false;
  // One spare limb: with acc < m, 2 * acc + 1 < 2m fits mn + 1 limbs.
  Limb acc[kMaxLimbs + 1] = {};
  Limb reduced[kMaxLimbs + 1];
  Limb wideM[kMaxLimbs + 1];
  Copy(wideM, m, mn);
  wideM[mn] = 0;
  // Invariant: acc = (x >> bit) mod m, hence acc < m, before each step.
  for (size_t bit = xn * kLimbBits; bit-- > 0;) {
    Limb carry = (x[bit / kLimbBits] >> (bit % kLimbBits)) & 1;
    for (size_t i = 0; i <= mn; ++i) {
      const Limb next = acc[i] >> (kLimbBits - 1);
      acc[i] = (acc[i] << 1) | carry;
      carry = next;
    }
    const Limb borrow = Sub(reduced, acc, wideM, mn + 1);
    Select(acc, reduced, acc, mn + 1, MaskFromBit(borrow ^ 1));
  }
  Copy(r, acc, mn);
  SecureWipe(acc, sizeof(acc));
  SecureWipe(reduced, sizeof(reduced));
  return true;
}

}  // namespace vesk::mp
