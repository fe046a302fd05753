#include "libvesk/src/crypto/montgomery.h"

#include "libvesk/src/crypto/declassify.h"
#include "libvesk/src/crypto/divide_vartime.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"

namespace vesk::mp {
namespace {

// -m0^-1 mod 2^64 by Newton's iteration; each step doubles the number of correct low bits.
Limb NegInverse64(Limb m0) {
  Limb x = m0;                                  // correct to 3 bits: an odd m0 is its own inverse mod 8
  for (int i = 0; i < 5; ++i) x *= 2 - m0 * x;  // 3 -> 6 -> 12 -> 24 -> 48 -> 96 bits
  return Limb(0) - x;
}

// x = 2x mod m for x < m.
void ModDouble(Limb* x, const MontgomeryModulus& mod) { ModAdd(x, x, x, mod.m, mod.n); }

// Everything but R^2; false for a modulus that is even, below 3 or too long. The modulus may be
// a secret prime: its limb count, bit length and validity are found without branches on its
// limbs, and only those facts (which follow from the key size) are made public.
bool PrepareModulus(MontgomeryModulus& mod, const Limb* m, size_t n) {
  Limb limbs = 0;
  for (size_t i = 0; i < n; ++i) {
    const Limb nonZero = MaskNonZero(m[i]);
    limbs = (limbs & ~nonZero) | (Limb(i + 1) & nonZero);
  }
  mod.n = Declassified(size_t(limbs));
  if (mod.n == 0 || mod.n > kMaxLimbs) return false;
  // Even, or a single limb below 3.
  const Limb refused = ((m[0] & 1) ^ 1) | (Limb(mod.n == 1) & MaskZero(m[0] >> 1) & 1);
  if (Declassified(refused) != 0) return false;
  const Limb top = m[mod.n - 1];
  mod.bits = Declassified((mod.n - 1) * kLimbBits + (kLimbBits - size_t(__builtin_clzll(top))));
  Copy(mod.m, m, mod.n);
  mod.m0inv = NegInverse64(m[0]);
  return true;
}

}  // namespace

bool MontgomeryInitVartime(MontgomeryModulus& mod, const Limb* m, size_t n) {
  if (!PrepareModulus(mod, m, n)) return false;
  Limb power[2 * kMaxLimbs + 1];
  Zero(power, 2 * mod.n);
  power[2 * mod.n] = 1;  // R^2 = 2^(128n)
  ReduceVartime(mod.r2, power, 2 * mod.n + 1, mod.m, mod.n);
  return true;
}

bool MontgomeryInit(MontgomeryModulus& mod, const Limb* m, size_t n) {
  if (!PrepareModulus(mod, m, n)) return false;
  const size_t limbs = mod.n;

  // R mod m: from the top bit of m (which is below m, m being odd and above 1), double up
  // to 2^(64n). Each doubling keeps the value below m.
  const size_t bits = mod.bits;
  Limb x[kMaxLimbs];
  Zero(x, limbs);
  x[(bits - 1) / kLimbBits] = Limb(1) << ((bits - 1) % kLimbBits);
  for (size_t i = bits - 1; i < limbs * kLimbBits; ++i) ModDouble(x, mod);

  // x = 2^1 in Montgomery form. Raising 2 to E = 64n by left-to-right square-and-double
  // keeps x = 2^e * R mod m for the exponent prefix e read so far; at e = E it is R^2 mod m.
  ModDouble(x, mod);
  const size_t exponent = limbs * kLimbBits;
  const int top = 63 - __builtin_clzll(exponent);
  for (int bit = top - 1; bit >= 0; --bit) {
    MontSqr(x, x, mod);
    if ((exponent >> bit) & 1) ModDouble(x, mod);
  }
  Copy(mod.r2, x, limbs);
  return true;
}

void ToMontgomery(Limb* r, const Limb* a, const MontgomeryModulus& mod) { MontMul(r, a, mod.r2, mod); }

void FromMontgomery(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  Limb one[kMaxLimbs];
  Zero(one, mod.n);
  one[0] = 1;
  MontMul(r, a, one, mod);
}

void ReduceLong(Limb* r, const Limb* x, size_t xn, const MontgomeryModulus& mod) {
  // x = sum of chunks X_j * R^j. Horner from the top chunk keeps w = (x's top part) / R mod m:
  // w' = w * R + X_j / R, where w * R = MontMul(w, R^2) and X_j / R = FromMontgomery(X_j).
  const size_t n = mod.n;
  Limb w[kMaxLimbs];
  Limb chunk[kMaxLimbs];
  Zero(w, n);
  const size_t chunks = (xn + n - 1) / n;
  for (size_t j = chunks; j-- > 0;) {
    const size_t start = j * n;
    const size_t take = xn - start < n ? xn - start : n;
    Zero(chunk, n);
    Copy(chunk, x + start, take);
    FromMontgomery(chunk, chunk, mod);
    MontMul(w, w, mod.r2, mod);
    ModAdd(w, w, chunk, mod.m, n);
  }
  // w = x / R mod m; one more multiplication by R^2 / R gives x mod m.
  MontMul(r, w, mod.r2, mod);
}

}  // namespace vesk::mp
