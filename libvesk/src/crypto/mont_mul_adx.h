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

// Two independent products (or squares) at once, for moduli of the same limb count: what
// MontMulAdx (MontSqrAdx) gives for each k, the reductions interleaved. Only when AdxAvailable().
void MontMulAdxPair(Limb* const r[2], const Limb* const a[2], const Limb* const b[2],
                    const MontgomeryModulus* const mod[2]);
void MontSqrAdxPair(Limb* const r[2], const Limb* const a[2], const MontgomeryModulus* const mod[2]);

}  // namespace vesk::mp
