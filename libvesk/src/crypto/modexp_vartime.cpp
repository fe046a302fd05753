/*
 * Raises a base to a public exponent modulo m by left-to-right square-and-multiply in Montgomery
 * form, trying the IFMA path first; running time depends on the exponent.
 */
#include "libvesk/src/crypto/exponent_windows.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/mont_ifma.h"
#include "libvesk/src/crypto/mont_kernel.h"

namespace vesk::mp {

void ModExpVartime(Limb* r, const Limb* base, const Limb* e, size_t en, const MontgomeryModulus& mod) {
  // A false return (zero exponent, or base not below m) leaves r unwritten, so the code below can
  // still take the case.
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
  // Invariant: acc = base^(e >> bit) in Montgomery form; the top bit is a one.
  ScanWindowsFromTop<1>(
      bits, [&](size_t) { Copy(acc, b, n); },
      [&](size_t bit) {
        // For e = 5 (binary 101), acc goes b, b^2, b^4, then b^5 on the last one bit.
        MontSqr(acc, acc, mod);
        if (ExponentWindow<1>(e, en, bit) != 0) MontMul(acc, acc, b, mod);
      });
  FromMontgomery(r, acc, mod);
}

}  // namespace vesk::mp
