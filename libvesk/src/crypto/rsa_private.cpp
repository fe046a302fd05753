#include "libvesk/src/crypto/declassify.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/rsa.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk {

using namespace mp;

namespace {

// Every key-dependent temporary of one private operation, wiped as a whole.
struct CrtScratch {
  Limb c[kMaxLimbs];
  Limb cReduced[2][kMaxHalfLimbs];
  Limb reduced[kMaxHalfLimbs];
  Limb mP[kMaxHalfLimbs];
  Limb mQ[kMaxHalfLimbs];
  Limb t[kMaxHalfLimbs];
  Limb m[kMaxLimbs];
  Limb check[kMaxLimbs];
};

// Exponent bits to scan for a prime of `primeBits` bits: the prime's size, or the whole field
// in a malformed key whose exponent is not reduced. Only that malformation shows in timing.
size_t ExponentBits(const Limb* exponent, size_t primeBits) {
  Limb above = 0;
  for (size_t i = 0; i < kMaxHalfLimbs; ++i) {
    const size_t low = i * kLimbBits;
    if (low + kLimbBits <= primeBits) continue;
    above |= low >= primeBits ? exponent[i] : exponent[i] >> (primeBits - low);
  }
  return Declassified(MaskNonZero(above)) != 0 ? kMaxHalfLimbs * kLimbBits : primeBits;
}

bool PreparePrime(MontgomeryModulus& mod, const uint8_t* primeBytes) {
  Limb limbs[kMaxHalfLimbs];
  WipeOnExit<Limb[kMaxHalfLimbs]> wipe(limbs);
  DecodeBigEndian(primeBytes, kRsaMaxPrimeBytes, limbs, kMaxHalfLimbs);
  return MontgomeryInit(mod, limbs, kMaxHalfLimbs);
}

// The exponents as limbs and the bits both exponentiations scan: the longer of the two.
void PrepareExponents(PreparedPrivateKey& prepared) {
  size_t expBits = 0;
  for (size_t k = 0; k < 2; ++k) {
    DecodeBigEndian(prepared.key.primeExponent[k], kRsaMaxPrimeBytes, prepared.primeExponent[k], kMaxHalfLimbs);
    const size_t bits = ExponentBits(prepared.primeExponent[k], prepared.prime[k].bits);
    if (bits > expBits) expBits = bits;
  }
  prepared.exponentBits = expBits;
}

// Q^-1 mod P times R: one Montgomery product by it multiplies by Q^-1 mod P.
void PrepareCoefficient(PreparedPrivateKey& prepared) {
  const MontgomeryModulus& modP = prepared.prime[0];
  Limb qInv[kMaxHalfLimbs];
  WipeOnExit<Limb[kMaxHalfLimbs]> wipe(qInv);
  DecodeBigEndian(prepared.key.coefficient, sizeof(prepared.key.coefficient), qInv, kMaxHalfLimbs);
  ReduceLong(qInv, qInv, kMaxHalfLimbs, modP);
  ToMontgomery(prepared.coefficient, qInv, modP);
}

// mP = c^dP mod P and mQ = c^dQ mod Q, both exponentiations scanning the same number of bits.
void PowModPrimes(CrtScratch& s, size_t cn, const PreparedPrivateKey& key) {
  const MontgomeryModulus* const mod[2] = {&key.prime[0], &key.prime[1]};
  for (size_t k = 0; k < 2; ++k) ReduceLong(s.cReduced[k], s.c, cn, *mod[k]);
  Limb* const results[2] = {s.mP, s.mQ};
  const Limb* const bases[2] = {s.cReduced[0], s.cReduced[1]};
  const Limb* const exponents[2] = {key.primeExponent[0], key.primeExponent[1]};
  ModExpConstTimePair(results, bases, exponents, kMaxHalfLimbs, key.exponentBits, mod);
}

// True when m^e mod n gives c back. A fault anywhere in the CRT (a wrong coefficient or prime
// exponent in the key, a glitch) yields an m that is right modulo one prime only, and a single
// such result lets anyone factor n: it must never leave. e is public; m is compared in full.
bool ResultChecks(CrtScratch& s, const PreparedPrivateKey& key) {
  const MontgomeryModulus& modN = key.modulus;
  ModExpVartime(s.check, s.m, key.publicExponent, kMaxLimbs, modN);
  Zero(s.check + modN.n, kMaxLimbs - modN.n);
  Sub(s.check, s.check, s.c, kMaxLimbs);
  // Whether the result is refused is public: it decides what the caller gets.
  return Declassified(ZeroMask(s.check, kMaxLimbs)) != 0;
}

ArithStatus CrtPrivate(CrtScratch& s, const PreparedPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out,
                       size_t k) {
  if (!key.usable) return ArithStatus::DataError;
  const MontgomeryModulus& modP = key.prime[0];
  const MontgomeryModulus& modQ = key.prime[1];
  DecodeBigEndian(in, inLen, s.c, kMaxLimbs);
  if (SignificantLimbs(s.c, kMaxLimbs) > key.modulus.n || CompareVartime(s.c, key.modulus.m, key.modulus.n) >= 0) {
    return ArithStatus::DataError;
  }
  const size_t cn = (k + 7) / 8;
  const size_t np = modP.n;
  const size_t nq = modQ.n;

  PowModPrimes(s, cn, key);

  // t = (mP - mQ) mod P. mQ is reduced mod P first so that a Q larger than P works too.
  ReduceLong(s.reduced, s.mQ, nq, modP);
  ModSub(s.t, s.mP, s.reduced, modP.m, np);

  // t = t * qInv mod P: the coefficient carries the factor R that the product takes away.
  MontMul(s.t, s.t, key.coefficient, modP);

  // m = t * Q + mQ <= (P - 1) * Q + Q - 1 < P * Q: no carry out of np + nq limbs.
  Mul(s.m, s.t, np, modQ.m, nq);
  AddInto(s.m, np + nq, s.mQ, nq);
  Zero(s.m + np + nq, kMaxLimbs - np - nq);
  if (!ResultChecks(s, key)) return ArithStatus::DataError;
  EncodeBigEndian(s.m, np + nq, out, k);
  return ArithStatus::Ok;
}

}  // namespace

void PreparePrivateKey(PreparedPrivateKey& prepared) {
  const RsaPrivateKey& key = prepared.key;
  Limb n[kMaxLimbs];
  DecodeBigEndian(key.modulus, sizeof(key.modulus), n, kMaxLimbs);
  DecodeBigEndian(key.publicExponent, sizeof(key.publicExponent), prepared.publicExponent, kMaxLimbs);
  prepared.usable = MontgomeryInitVartime(prepared.modulus, n, kMaxLimbs) &&  // n is public
                    PreparePrime(prepared.prime[0], key.prime[0]) && PreparePrime(prepared.prime[1], key.prime[1]);
  if (!prepared.usable) return;
  PrepareExponents(prepared);
  PrepareCoefficient(prepared);
  BurnStack();
}

ArithStatus RsaPrivateBlock(const PreparedPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out,
                            size_t* outLen) {
  const size_t k = RsaModulusBytes(key.key.bits);
  if (k > kRsaMaxModulusBytes || inLen > k) return ArithStatus::LengthError;
  ArithStatus status;
  {
    CrtScratch scratch;
    WipeOnExit<CrtScratch> wipe(scratch);
    status = CrtPrivate(scratch, key, in, inLen, out, k);
  }
  BurnStack();
  if (status == ArithStatus::Ok) *outLen = k;
  return status;
}

ArithStatus RsaPrivateBlock(const RsaPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen) {
  PreparedPrivateKey prepared;
  WipeOnExit<PreparedPrivateKey> wipe(prepared);
  prepared.key = key;
  PreparePrivateKey(prepared);
  return RsaPrivateBlock(prepared, in, inLen, out, outLen);
}

}  // namespace vesk
