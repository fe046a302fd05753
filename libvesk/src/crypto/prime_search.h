#pragma once
// Random primes for RSA keys.

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// A random prime p of exactly `bits` bits (128 <= bits <= 1024) with its top two bits set, so
// that two such primes multiply to a number of exactly their summed bit lengths, and with
// p mod e != 1 for the prime public exponent e (hence gcd(e, p - 1) = 1).
// p receives ceil(bits / 64) limbs. False when the system's random source fails.
bool GeneratePrime(Limb* p, size_t bits, Limb e);

}  // namespace vesk::mp
