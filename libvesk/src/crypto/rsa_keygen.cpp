#include "libvesk/src/crypto/rsa_keygen.h"

#include <cstring>

#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/prime_search.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk {

using namespace mp;

namespace {

struct KeygenScratch {
  Limb p[kMaxHalfLimbs];
  Limb q[kMaxHalfLimbs];
  Limb pMinusOne[kMaxHalfLimbs];
  Limb qMinusOne[kMaxHalfLimbs];
  Limb n[kMaxLimbs];
  Limb phi[kMaxLimbs + 1];
  Limb d[kMaxLimbs + 1];
};

// x^-1 mod m for gcd(x, m) = 1 and 0 < x < m < 2^32, by the extended Euclidean algorithm.
int64_t InverseSmall(int64_t x, int64_t m) {
  int64_t r0 = m, r1 = x, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const int64_t quotient = r0 / r1;
    const int64_t r2 = r0 - quotient * r1;
    r0 = r1;
    r1 = r2;
    const int64_t t2 = t0 - quotient * t1;
    t0 = t1;
    t1 = t2;
  }
  return t0 < 0 ? t0 + m : t0;
}

// d = e^-1 mod phi for a small prime e not dividing phi: with k = -phi^-1 mod e, 1 + k * phi
// is divisible by e and d = (1 + k * phi) / e < phi.
void PrivateExponent(KeygenScratch& s, size_t phiLimbs, Limb e) {
  const Limb phiModE = DivSmallVartime(s.d, s.phi, phiLimbs, e);
  const Limb k = e - Limb(InverseSmall(int64_t(phiModE), int64_t(e)));
  // s.d = k * phi + 1 over phiLimbs + 1 limbs; each step's k * phi[i] + carry < 2^128.
  WideLimb carry = 1;
  for (size_t i = 0; i < phiLimbs; ++i) {
    carry += WideLimb(k) * s.phi[i];
    s.d[i] = Limb(carry);
    carry >>= kLimbBits;
  }
  s.d[phiLimbs] = Limb(carry);
  DivSmallVartime(s.d, s.d, phiLimbs + 1, e);
}

bool GeneratePrimes(KeygenScratch& s, uint32_t bits) {
  // P takes the extra bit of an odd size; both have their top two bits set, so that
  // P * Q >= (3/4)^2 * 2^bits > 2^(bits-1): exactly `bits` bits.
  const size_t pBits = (bits + 1) / 2, qBits = bits / 2;
  const size_t limbs = kMaxHalfLimbs;
  do {
    Zero(s.p, limbs);
    Zero(s.q, limbs);
    if (!GeneratePrime(s.p, pBits, kRsaPublicExponent) || !GeneratePrime(s.q, qBits, kRsaPublicExponent)) {
      return false;
    }
  } while (CompareVartime(s.p, s.q, limbs) == 0);
  if (CompareVartime(s.p, s.q, limbs) < 0) {
    Limb swap[kMaxHalfLimbs];
    Copy(swap, s.p, limbs);
    Copy(s.p, s.q, limbs);
    Copy(s.q, swap, limbs);
    SecureWipe(swap, sizeof(swap));
  }
  return true;
}

bool Generate(KeygenScratch& s, uint32_t bits, RsaPrivateKey& out) {
  if (!GeneratePrimes(s, bits)) return false;
  const Limb one[kMaxHalfLimbs] = {1};
  Sub(s.pMinusOne, s.p, one, kMaxHalfLimbs);
  Sub(s.qMinusOne, s.q, one, kMaxHalfLimbs);
  Mul(s.n, s.p, kMaxHalfLimbs, s.q, kMaxHalfLimbs);
  Mul(s.phi, s.pMinusOne, kMaxHalfLimbs, s.qMinusOne, kMaxHalfLimbs);
  s.phi[kMaxLimbs] = 0;
  PrivateExponent(s, kMaxLimbs, kRsaPublicExponent);

  out.bits = bits;
  EncodeBigEndian(s.n, kMaxLimbs, out.modulus, sizeof(out.modulus));
  const Limb e[1] = {kRsaPublicExponent};
  EncodeBigEndian(e, 1, out.publicExponent, sizeof(out.publicExponent));
  EncodeBigEndian(s.d, kMaxLimbs, out.exponent, sizeof(out.exponent));
  EncodeBigEndian(s.p, kMaxHalfLimbs, out.prime[0], kRsaMaxPrimeBytes);
  EncodeBigEndian(s.q, kMaxHalfLimbs, out.prime[1], kRsaMaxPrimeBytes);
  return CompletePrivateKey(out) && ComputeCoefficient(out);
}

}  // namespace

bool GenerateRsaKey(uint32_t bits, RsaPrivateKey& out) {
  std::memset(&out, 0, sizeof(out));
  if (bits < kRsaMinGeneratedBits || bits > kRsaMaxGeneratedBits) return false;
  bool ok;
  {
    KeygenScratch scratch;
    WipeOnExit<KeygenScratch> wipe(scratch);
    ok = Generate(scratch, bits, out);
  }
  BurnStack();
  if (!ok) SecureWipe(&out, sizeof(out));
  return ok;
}

}  // namespace vesk
