#pragma once
// A private key ready for the private operation: P and Q in Montgomery form with R^2 mod each,
// the prime exponents as limbs, the coefficient in Montgomery form mod P, and n with e for the
// check of every result. Computed once when the key is opened instead of for every signature.

#include <cstddef>

#include "libvesk/src/crypto/montgomery.h"
#include "libvesk/src/crypto/rsa_keys.h"

namespace vesk {

struct PreparedPrivateKey {
  RsaPrivateKey key;                             // first, so that the handle's key object reads as the plain key too
  mp::MontgomeryModulus prime[2];                // P, Q
  mp::Limb primeExponent[2][mp::kMaxHalfLimbs];  // d mod (P - 1), d mod (Q - 1)
  size_t exponentBits;                           // bits both exponentiations scan
  mp::Limb coefficient[mp::kMaxHalfLimbs];       // Q^-1 * R mod P
  mp::MontgomeryModulus modulus;                 // n, public
  mp::Limb publicExponent[mp::kMaxLimbs];        // e
  bool usable;  // n and both primes odd and at least 3; every operation of an unusable key is a DataError
};
static_assert(offsetof(PreparedPrivateKey, key) == 0, "the plain key must stay at the front of the key object");

// Fills the rest of `prepared` from prepared.key; call again after changing the key.
// Constant-time in the secret numbers.
void PreparePrivateKey(PreparedPrivateKey& prepared);

}  // namespace vesk
