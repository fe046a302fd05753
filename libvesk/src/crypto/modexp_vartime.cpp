/*
 * Computes base^e mod m by left-to-right square-and-multiply in Montgomery form, unless the IFMA
 * kernel takes the whole job.
 */
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/mont_ifma.h"
#include "libvesk/src/crypto/mont_kernel.h"

namespace vesk::mp {

void ModExpVartime(Limb* r, const Limb* base, const Limb* e, size_t en, const MontgomeryModulus& mod) {
  // False means a zero exponent or an unreduced base; the code below handles both.
  if (ActiveMontKernel() == MontKernel::Ifma && ModExpVartimeIfma(r, base, e, en, mod)) return;
  const size_t n = mod.n;
  Limb one[kMaxLimbs];
  Zero(one, n);
  one[0] = 1;
  const size_t bits = BitLength(e, en);
  if (bits == 0) {  // base^0 = 1 (m >= 3)
    Copy(r, one, n);
    return;
  }
  Limb b[kMaxLimbs];
  Limb acc[kMaxLimbs];
  ToMontgomery(b, base, mod);
  // This uses up the top set bit: e = 5 (binary 101) then takes two squarings and one
  // multiplication.
  Copy(acc, b, n);
  // Invariant: acc = base^(e >> bit) in Montgomery form.
  for (size_t bit = bits - 1; bit-- > 0;) {
    MontSqr(acc, acc, mod);
    if ((e[bit / kLimbBits] >> (bit % kLimbBits)) & 1) MontMul(acc, acc, b, mod);
  }
  FromMontgomery(r, acc, mod);
}

}  // namespace vesk::mp
