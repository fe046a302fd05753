#pragma once
// Montgomery multiplication and squaring for x86-64 processors with the BMI2 and ADX extensions: mulx and
// the two independent carry chains of adcx/adox make a row of products about twice as fast
// as compiled C.

#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

// True when this build has the kernel and the processor runs it.
bool AdxAvailable();

// As MontMul: r = a * b / R mod m for a < R, b < m; r may alias a or b. Only when AdxAvailable().
void MontMulAdx(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod);
// As MontSqr: r = a * a / R mod m for a < m; r may alias a. Only when AdxAvailable().
void MontSqrAdx(Limb* r, const Limb* a, const MontgomeryModulus& mod);

// Two independent products (or squares) at once for moduli of the same limb count n: what
// MontMulAdx (MontSqrAdx) gives for each k, the reductions interleaved; m[k] the moduli's limbs,
// m0inv[k] their -m^-1 mod 2^64. Looked up once and called many times; null without the kernel
// in this build.
using AdxMulPairFn = void (*)(Limb* const r[2], const Limb* const a[2], const Limb* const b[2], const Limb* const m[2],
                              const Limb m0inv[2]);
using AdxSqrPairFn = void (*)(Limb* const r[2], const Limb* const a[2], const Limb* const m[2], const Limb m0inv[2]);
AdxMulPairFn AdxMulPairKernel(size_t n);
AdxSqrPairFn AdxSqrPairKernel(size_t n);

}  // namespace vesk::mp
