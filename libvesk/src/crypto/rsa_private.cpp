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
  MontgomeryModulus modP;
  MontgomeryModulus modQ;
  Limb c[kMaxLimbs];
  Limb exponent[2][kMaxHalfLimbs];
  Limb cReduced[2][kMaxHalfLimbs];
  Limb reduced[kMaxHalfLimbs];
  Limb mP[kMaxHalfLimbs];
  Limb mQ[kMaxHalfLimbs];
  Limb t[kMaxHalfLimbs];
  Limb qInv[kMaxHalfLimbs];
  Limb m[kMaxLimbs];
  MontgomeryModulus modN;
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

// mP = c^dP mod P and mQ = c^dQ mod Q, both exponentiations scanning the same number of bits.
void PowModPrimes(CrtScratch& s, size_t cn, const RsaPrivateKey& key) {
  const MontgomeryModulus* const mod[2] = {&s.modP, &s.modQ};
  size_t expBits = 0;
  for (size_t k = 0; k < 2; ++k) {
    DecodeBigEndian(key.primeExponent[k], kRsaMaxPrimeBytes, s.exponent[k], kMaxHalfLimbs);
    ReduceLong(s.cReduced[k], s.c, cn, *mod[k]);
    const size_t bits = ExponentBits(s.exponent[k], mod[k]->bits);
    if (bits > expBits) expBits = bits;
  }
  Limb* const results[2] = {s.mP, s.mQ};
  const Limb* const bases[2] = {s.cReduced[0], s.cReduced[1]};
  const Limb* const exponents[2] = {s.exponent[0], s.exponent[1]};
  ModExpConstTimePair(results, bases, exponents, kMaxHalfLimbs, expBits, mod);
}

bool PreparePrime(MontgomeryModulus& mod, Limb* scratch, const uint8_t* primeBytes) {
  DecodeBigEndian(primeBytes, kRsaMaxPrimeBytes, scratch, kMaxHalfLimbs);
  return MontgomeryInit(mod, scratch, kMaxHalfLimbs);
}

// True when m^e mod n gives c back. A fault anywhere in the CRT (a wrong coefficient or prime
// exponent in the key, a glitch) yields an m that is right modulo one prime only, and a single
// such result lets anyone factor n: it must never leave. e is public; m is compared in full.
bool ResultChecks(CrtScratch& s, const RsaPrivateKey& key, const Limb* n) {
  if (!MontgomeryInitVartime(s.modN, n, kMaxLimbs)) return false;  // n is public
  Limb e[kMaxLimbs];
  DecodeBigEndian(key.publicExponent, sizeof(key.publicExponent), e, kMaxLimbs);
  ModExpVartime(s.check, s.m, e, kMaxLimbs, s.modN);
  Zero(s.check + s.modN.n, kMaxLimbs - s.modN.n);
  Sub(s.check, s.check, s.c, kMaxLimbs);
  // Whether the result is refused is public: it decides what the caller gets.
  return Declassified(ZeroMask(s.check, kMaxLimbs)) != 0;
}

ArithStatus CrtPrivate(CrtScratch& s, const RsaPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out,
                       size_t k) {
  Limb n[kMaxLimbs];
  DecodeBigEndian(key.modulus, sizeof(key.modulus), n, kMaxLimbs);
  DecodeBigEndian(in, inLen, s.c, kMaxLimbs);
  if (CompareVartime(s.c, n, kMaxLimbs) >= 0) return ArithStatus::DataError;
  if (!PreparePrime(s.modP, s.t, key.prime[0]) || !PreparePrime(s.modQ, s.t, key.prime[1])) {
    return ArithStatus::DataError;
  }
  const size_t cn = (k + 7) / 8;
  const size_t np = s.modP.n;
  const size_t nq = s.modQ.n;

  PowModPrimes(s, cn, key);

  // t = (mP - mQ) mod P. mQ is reduced mod P first so that a Q larger than P works too.
  ReduceLong(s.reduced, s.mQ, nq, s.modP);
  ModSub(s.t, s.mP, s.reduced, s.modP.m, np);

  // t = t * qInv mod P: MontMul leaves a factor 1/R, the multiplication by R^2 / R removes it.
  DecodeBigEndian(key.coefficient, sizeof(key.coefficient), s.qInv, kMaxHalfLimbs);
  ReduceLong(s.reduced, s.qInv, kMaxHalfLimbs, s.modP);
  MontMul(s.t, s.t, s.reduced, s.modP);
  MontMul(s.t, s.t, s.modP.r2, s.modP);

  // m = t * Q + mQ <= (P - 1) * Q + Q - 1 < P * Q: no carry out of np + nq limbs.
  Mul(s.m, s.t, np, s.modQ.m, nq);
  AddInto(s.m, np + nq, s.mQ, nq);
  Zero(s.m + np + nq, kMaxLimbs - np - nq);
  if (!ResultChecks(s, key, n)) return ArithStatus::DataError;
  EncodeBigEndian(s.m, np + nq, out, k);
  return ArithStatus::Ok;
}

}  // namespace

ArithStatus RsaPrivateBlock(const RsaPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen) {
  const size_t k = RsaModulusBytes(key.bits);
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

}  // namespace vesk
