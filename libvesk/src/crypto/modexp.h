#pragma once
// Modular exponentiation with a Montgomery modulus. Results are in normal (not Montgomery) form.

#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

// r = base^e mod m, base any value below R. The exponent e has en limbs of which the low
// `expBits` bits are used (the bits above must be zero). Fixed windows, every table entry read
// for every window: time and memory accesses depend on mod.n and expBits only.
void ModExpConstTime(Limb* r, const Limb* base, const Limb* e, size_t en, size_t expBits, const MontgomeryModulus& mod);

// The two exponentiations of a CRT private operation: r[k] = base[k]^e[k] mod m[k] for k = 0, 1,
// base[k] < m[k], as ModExpConstTime each (both scan expBits bits), on the IFMA kernel when it is
// the active one.
void ModExpConstTimePair(Limb* const r[2], const Limb* const base[2], const Limb* const e[2], size_t en, size_t expBits,
                         const MontgomeryModulus* const mod[2]);

// r = base^e mod m by left-to-right square-and-multiply; time depends on e (a public exponent).
void ModExpVartime(Limb* r, const Limb* base, const Limb* e, size_t en, const MontgomeryModulus& mod);

}  // namespace vesk::mp
