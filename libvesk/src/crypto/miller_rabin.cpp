#include "libvesk/src/crypto/miller_rabin.h"

#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/random_generator.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk::mp {
namespace {

struct MillerRabinScratch {
  Limb oddPart[kMaxLimbs];  // d with n - 1 = d * 2^s
  Limb base[kMaxLimbs];
  Limb x[kMaxLimbs];
  Limb one[kMaxLimbs];       // 1 in Montgomery form
  Limb minusOne[kMaxLimbs];  // n - 1 in Montgomery form
};

// A base in [2, 2^(bits-2)), below n - 1 since n has `bits` bits.
bool RandomBase(Limb* base, size_t n, size_t bits) {
  const size_t baseBits = bits - 2;
  do {
    if (!SystemRandom(reinterpret_cast<uint8_t*>(base), n * sizeof(Limb))) return false;
    for (size_t i = 0; i < n; ++i) {
      const size_t low = i * kLimbBits;
      if (low >= baseBits) {
        base[i] = 0;
      } else if (baseBits - low < kLimbBits) {
        base[i] &= (Limb(1) << (baseBits - low)) - 1;
      }
    }
  } while (SignificantLimbs(base, n) <= 1 && base[0] < 2);
  return true;
}

// One round: true when n passes for this base.
bool PassesRound(MillerRabinScratch& s, const MontgomeryModulus& mod, size_t bits, size_t twos) {
  const size_t n = mod.n;
  ModExpConstTime(s.x, s.base, s.oddPart, n, bits, mod);
  ToMontgomery(s.x, s.x, mod);
  if (CompareVartime(s.x, s.one, n) == 0 || CompareVartime(s.x, s.minusOne, n) == 0) return true;
  for (size_t i = 1; i < twos; ++i) {
    MontSqr(s.x, s.x, mod);
    if (CompareVartime(s.x, s.minusOne, n) == 0) return true;
    if (CompareVartime(s.x, s.one, n) == 0) return false;  // a non-trivial square root of 1
  }
  return false;
}

}  // namespace

// From the Damgard-Landrock-Pomerance bound on random odd candidates; the 500-bit and 1000-bit
// rows are one round above FIPS 186-4's table for 2^-100.
int MillerRabinRounds(size_t bits) {
  if (bits >= 1000) return 5;
  if (bits >= 500) return 8;
  return 20;
}

PrimeTest MillerRabin(const MontgomeryModulus& mod, int rounds) {
  const size_t n = mod.n;
  const size_t bits = BitLength(mod.m, n);
  MillerRabinScratch s;
  WipeOnExit<MillerRabinScratch> wipe(s);

  // n - 1 = d * 2^s with d odd; n is odd, so s >= 1.
  Copy(s.oddPart, mod.m, n);
  s.oddPart[0] ^= 1;
  size_t twos = 0;
  while (((s.oddPart[twos / kLimbBits] >> (twos % kLimbBits)) & 1) == 0) ++twos;
  for (size_t i = 0; i < n; ++i) {
    const size_t from = i * kLimbBits + twos;
    const size_t limb = from / kLimbBits, shift = from % kLimbBits;
    Limb value = limb < n ? s.oddPart[limb] >> shift : 0;
    if (shift != 0 && limb + 1 < n) value |= s.oddPart[limb + 1] << (kLimbBits - shift);
    s.oddPart[i] = value;  // reads only limbs at or above i, which are not yet rewritten
  }

  Zero(s.x, n);
  s.x[0] = 1;
  ToMontgomery(s.one, s.x, mod);
  Sub(s.minusOne, mod.m, s.one, n);  // -R mod m = m - (R mod m)

  for (int round = 0; round < rounds; ++round) {
    if (!RandomBase(s.base, n, bits)) return PrimeTest::kRandomFailed;
    if (!PassesRound(s, mod, bits, twos)) return PrimeTest::kComposite;
  }
  return PrimeTest::kProbablePrime;
}

}  // namespace vesk::mp
