#pragma once
// The Miller-Rabin probabilistic primality test with random bases.

#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

enum class PrimeTest { kComposite, kProbablePrime, kRandomFailed };

// n = mod.m, odd and above 2^64 (candidates of RSA primes). Bases come from the system source.
PrimeTest MillerRabin(const MontgomeryModulus& mod, int rounds);

// Rounds for a random candidate of `bits` bits: a composite passes with probability below 2^-100.
int MillerRabinRounds(size_t bits);

}  // namespace vesk::mp
