/*
 * Derives the CRT values of an RSA private key from its primes and private exponent, and checks
 * that the primes multiply to the modulus. Both entry points decode the big-endian key fields into
 * limbs, compute in a scratch struct that is wiped at the end of its scope, and encode the results
 * back into the same key. With P = 11, Q = 5 and d = 27 the exponents are 7 and 3, and the
 * coefficient is 9.
 */
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/reduce_bitwise.h"
#include "libvesk/src/crypto/rsa_keygen.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk {

using namespace mp;

namespace {

struct CompletionScratch {
  Limb n[kMaxLimbs];
  Limb d[kMaxLimbs];
  Limb primes[2][kMaxHalfLimbs];
  Limb product[kMaxLimbs];
  Limb primeMinusOne[kMaxHalfLimbs];
  Limb exponent[kMaxHalfLimbs];
};

struct CoefficientScratch {
  MontgomeryModulus modP;
  Limb q[kMaxHalfLimbs];
  Limb qModP[kMaxHalfLimbs];
  Limb pMinusTwo[kMaxHalfLimbs];
  Limb coefficient[kMaxHalfLimbs];
};

bool CompleteWith(CompletionScratch& s, RsaPrivateKey& key) {
  DecodeBigEndian(key.modulus, sizeof(key.modulus), s.n, kMaxLimbs);
  DecodeBigEndian(key.exponent, sizeof(key.exponent), s.d, kMaxLimbs);
  // Lengths follow the public modulus; only a d longer than n (a malformed key) goes further.
  const size_t nLimbs = SignificantLimbs(s.n, kMaxLimbs);
  const size_t dLimbsOwn = SignificantLimbs(s.d, kMaxLimbs);
  // A d shorter than n is still scanned over n's limbs, so its own length does not change the
  // time.
  const size_t dLimbs = dLimbsOwn > nLimbs ? dLimbsOwn : nLimbs;
  Limb one[kMaxHalfLimbs] = {1};
  bool usable = true;
  for (int i = 0; i < 2; ++i) {
    DecodeBigEndian(key.prime[i], kRsaMaxPrimeBytes, s.primes[i], kMaxHalfLimbs);
    // A prime of 0 leaves a borrow, a prime of 1 a zero modulus: no exponent exists then.
    const Limb borrow = Sub(s.primeMinusOne, s.primes[i], one, kMaxHalfLimbs);
    const size_t primeLimbs = SignificantLimbs(s.primeMinusOne, kMaxHalfLimbs);
    // P - 1 is even for an odd prime, which rules out Montgomery reduction with its odd modulus;
    // hence the bitwise one.
    if (borrow != 0 || !ReduceBitwise(s.exponent, s.d, dLimbs, s.primeMinusOne, primeLimbs)) {
      usable = false;
      continue;
    }
    EncodeBigEndian(s.exponent, primeLimbs, key.primeExponent[i], kRsaMaxPrimeBytes);
  }
  Mul(s.product, s.primes[0], kMaxHalfLimbs, s.primes[1], kMaxHalfLimbs);
  Limb difference[kMaxLimbs];
  Sub(difference, s.product, s.n, kMaxLimbs);
  // ZeroMask is non-zero only when every limb of the difference is 0, so the borrow of Sub is not
  // needed.
  const bool productMatches = ZeroMask(difference, kMaxLimbs) != 0;
  SecureWipe(difference, sizeof(difference));
  return usable && productMatches;
}

}  // namespace

// A false result can still leave new values in primeExponent, as they are stored before the
// product is checked.
bool CompletePrivateKey(RsaPrivateKey& key) {
  bool ok;
  {
    CompletionScratch scratch;
    WipeOnExit<CompletionScratch> wipe(scratch);
    ok = CompleteWith(scratch, key);
  }
  BurnStack();
  return ok;
}

bool ComputeCoefficient(RsaPrivateKey& key) {
  bool ok = false;
  {
    CoefficientScratch s;
    WipeOnExit<CoefficientScratch> wipe(s);
    // Holds P itself until the modulus is prepared; 2 is subtracted afterwards. MontgomeryInit
    // refuses P below 3, so that subtraction cannot borrow.
    DecodeBigEndian(key.prime[0], kRsaMaxPrimeBytes, s.pMinusTwo, kMaxHalfLimbs);
    if (MontgomeryInit(s.modP, s.pMinusTwo, kMaxHalfLimbs)) {
      // Q^-1 = Q^(P-2) mod P for a prime P (Fermat), in constant time.
      const Limb two[1] = {2};
      Limb twoWide[kMaxHalfLimbs] = {};
      Copy(twoWide, two, 1);
      Sub(s.pMinusTwo, s.pMinusTwo, twoWide, kMaxHalfLimbs);
      DecodeBigEndian(key.prime[1], kRsaMaxPrimeBytes, s.q, kMaxHalfLimbs);
      // Q may exceed P in a loaded key, so it is reduced before serving as the base.
      ReduceLong(s.qModP, s.q, kMaxHalfLimbs, s.modP);
      // P's bit length bounds that of P - 2, so no exponent bit is missed.
      ModExpConstTime(s.coefficient, s.qModP, s.pMinusTwo, kMaxHalfLimbs, BitLength(s.modP.m, s.modP.n), s.modP);
      EncodeBigEndian(s.coefficient, s.modP.n, key.coefficient, kRsaMaxPrimeBytes);
      ok = true;
    }
  }
  BurnStack();
  return ok;
}

}  // namespace vesk
