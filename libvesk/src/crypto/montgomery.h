#pragma once
// Montgomery arithmetic modulo an odd number m of n limbs, with R = 2^(64n).

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

struct MontgomeryModulus {
  Limb m[kMaxLimbs];
  size_t n;            // limbs of m, the top one non-zero
  size_t bits;         // bit length of m
  Limb m0inv;          // -m^-1 mod 2^64
  Limb r2[kMaxLimbs];  // R^2 mod m
};

// Prepares the modulus: m (n limbs, leading zero limbs allowed) must be odd and at least 3;
// returns false otherwise. Time depends on the bit length of m only.
bool MontgomeryInit(MontgomeryModulus& mod, const Limb* m, size_t n);

// As MontgomeryInit for a public modulus: R^2 mod m by one long division, whose time follows m.
bool MontgomeryInitVartime(MontgomeryModulus& mod, const Limb* m, size_t n);

// r = a * b / R mod m, fully reduced, for any a < R and b < m. r may alias a or b.
void MontMul(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod);
// r = a * a / R mod m for a < m; faster than MontMul(r, a, a). r may alias a.
void MontSqr(Limb* r, const Limb* a, const MontgomeryModulus& mod);
// r[k] = a[k] * b[k] / R mod m[k] (a[k] * a[k] / R) for k = 0, 1, as MontMul (MontSqr) each;
// faster when both moduli have the same limb count.
void MontMulPair(Limb* const r[2], const Limb* const a[2], const Limb* const b[2],
                 const MontgomeryModulus* const mod[2]);
void MontSqrPair(Limb* const r[2], const Limb* const a[2], const MontgomeryModulus* const mod[2]);
// The compiled-C kernels behind both, used when the processor lacks a faster one.
void MontMulPortable(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod);
void MontSqrPortable(Limb* r, const Limb* a, const MontgomeryModulus& mod);
// The same on 32-bit digits (each limb its two halves): one processor multiplication per digit
// product where a 64-bit one is not available. Results identical to the others.
void MontMulPortable32(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod);
void MontSqrPortable32(Limb* r, const Limb* a, const MontgomeryModulus& mod);

// r = a * R mod m for any a < R (a need not be reduced).
void ToMontgomery(Limb* r, const Limb* a, const MontgomeryModulus& mod);
// r = a / R mod m.
void FromMontgomery(Limb* r, const Limb* a, const MontgomeryModulus& mod);

// r = x mod m for a number x of xn limbs (any length up to 2 * kMaxLimbs).
void ReduceLong(Limb* r, const Limb* x, size_t xn, const MontgomeryModulus& mod);

}  // namespace vesk::mp
