#pragma once
// Exponentiation on AVX-512 IFMA: numbers in 52-bit digits, eight to a vector,
// vpmadd52luq/vpmadd52huq for the products. The two CRT exponentiations of the private
// operation run at once, so that the two independent chains hide each other's latency.

#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

// True when this build has the kernel and the processor (and the system, for the vector
// registers) runs it.
bool IfmaAvailable();

// r[k] = base[k]^e[k] mod m[k] for k = 0, 1, with base[k] < m[k] (mod[k].n limbs), exponents
// of en limbs of which the low expBits bits are used. Results fully reduced, mod[k].n limbs.
// Time and memory accesses depend on the moduli's limb counts and expBits only. Moduli of at
// most kMaxHalfLimbs limbs; only when IfmaAvailable().
void ModExpPairIfma(Limb* const r[2], const Limb* const base[2], const Limb* const e[2], size_t en, size_t expBits,
                    const MontgomeryModulus* const mod[2]);

// r = base^e mod m for a public exponent e (en limbs) and base < m, any modulus up to
// kMaxLimbs limbs; time follows e. Returns false, doing nothing, for a base not below m or a
// zero exponent, which the caller handles. Only when IfmaAvailable().
bool ModExpVartimeIfma(Limb* r, const Limb* base, const Limb* e, size_t en, const MontgomeryModulus& mod);

}  // namespace vesk::mp
