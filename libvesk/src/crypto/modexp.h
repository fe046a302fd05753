#pragma once
// Modular exponentiation with a Montgomery modulus. Results are in normal (not Montgomery) form.

#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

// r = base^e mod m, base any value below R. The exponent e has en limbs of which the low
// `expBits` bits are used (the bits above must be zero). Fixed windows, every table entry read
// for every window: time and memory accesses depend on mod.n and expBits only.
void ModExpConstTime(Limb* r, const Limb* base, const Limb* e, size_t en, size_t expBits,
                     const MontgomeryModulus& mod);

// r = base^e mod m by left-to-right square-and-multiply; time depends on e (a public exponent).
void ModExpVartime(Limb* r, const Limb* base, const Limb* e, size_t en, const MontgomeryModulus& mod);

}  // namespace vesk::mp
