// Schoolbook division with quotient limbs estimated from the top two limbs of the remainder and
// the top limb of the normalised divisor, corrected by the next limb and by at most one
// add-back (Knuth, TAOCP vol. 2, 4.3.1, algorithm D). Only the remainder is kept.
#include "libvesk/src/crypto/divide_vartime.h"

namespace vesk::mp {

void ReduceVartime(Limb* r, const Limb* x, size_t xn, const Limb* m, size_t mn) {
  constexpr size_t kMaxDividend = 2 * kMaxLimbs + 2;
  // Shift both so that the divisor's top bit is set; the dividend gains one limb for it.
  const size_t shift = static_cast<size_t>(__builtin_clzll(m[mn - 1]));
  Limb v[kMaxLimbs];
  Limb u[kMaxDividend + 1];
  for (size_t i = mn; i-- > 0;) {
    v[i] = (m[i] << shift) | (shift > 0 && i > 0 ? m[i - 1] >> (kLimbBits - shift) : 0);
  }
  // The dividend, zero-extended to at least the divisor's length.
  const size_t un = xn > mn ? xn : mn;
  Limb padded[kMaxDividend];
  for (size_t i = 0; i < un; ++i) padded[i] = i < xn ? x[i] : 0;
  u[un] = shift > 0 ? padded[un - 1] >> (kLimbBits - shift) : 0;
  for (size_t i = un; i-- > 0;) {
    u[i] = (padded[i] << shift) | (shift > 0 && i > 0 ? padded[i - 1] >> (kLimbBits - shift) : 0);
  }
  {
    const Limb top = v[mn - 1];
    const Limb next = mn > 1 ? v[mn - 2] : 0;
    // Invariant: u[j + mn .. j] < B * v, so every quotient limb fits one limb.
    for (size_t j = un - mn + 1; j-- > 0;) {
      const WideLimb numerator = (WideLimb(u[j + mn]) << kLimbBits) | u[j + mn - 1];
      WideLimb qhat = numerator / top;
      if (qhat > ~Limb(0)) qhat = ~Limb(0);
      WideLimb rhat = numerator - qhat * top;
      // The estimate is at most two too large; the next limb catches almost every excess.
      const Limb below = mn > 1 ? u[j + mn - 2] : 0;
      while ((rhat >> kLimbBits) == 0 && qhat * next > ((rhat << kLimbBits) | below)) {
        --qhat;
        rhat += top;
      }
      // u[j + mn .. j] -= qhat * v.
      const Limb q = Limb(qhat);
      Limb carry = 0;
      Limb borrow = 0;
      for (size_t i = 0; i < mn; ++i) {
        const WideLimb product = WideLimb(q) * v[i] + carry;
        carry = Limb(product >> kLimbBits);
        const WideLimb diff = WideLimb(u[i + j]) - Limb(product) - borrow;
        u[i + j] = Limb(diff);
        borrow = Limb(diff >> (2 * kLimbBits - 1));
      }
      const WideLimb diff = WideLimb(u[j + mn]) - carry - borrow;
      u[j + mn] = Limb(diff);
      if ((diff >> (2 * kLimbBits - 1)) != 0) {
        // One too many: add the divisor back once.
        WideLimb sum = 0;
        for (size_t i = 0; i < mn; ++i) {
          sum += WideLimb(u[i + j]) + v[i];
          u[i + j] = Limb(sum);
          sum >>= kLimbBits;
        }
        u[j + mn] += Limb(sum);
      }
    }
  }
  // The remainder is u[0 .. mn) shifted back (below m, so nothing comes from u[mn]).
  for (size_t i = 0; i < mn; ++i) r[i] = (u[i] >> shift) | (shift > 0 ? u[i + 1] << (kLimbBits - shift) : 0);
}

}  // namespace vesk::mp
