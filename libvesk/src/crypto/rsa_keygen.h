#pragma once
// Completion of loaded private keys and generation of new RSA key pairs.

#include <cstdint>

#include "libvesk/src/crypto/rsa_keys.h"

namespace vesk {

constexpr uint32_t kRsaMinGeneratedBits = 508;
constexpr uint32_t kRsaMaxGeneratedBits = 2048;
constexpr uint32_t kRsaPublicExponent = 65537;

// Computes exponent 1 = d mod (P - 1) and exponent 2 = d mod (Q - 1) into the key. False when
// P * Q != n, or when a prime is below 2 (no exponent can be formed).
bool CompletePrivateKey(RsaPrivateKey& key);

// Computes the coefficient Q^-1 mod P of a key whose P is prime. False when P is even or below 3.
bool ComputeCoefficient(RsaPrivateKey& key);

// A new key pair of exactly `bits` bits (508..2048, odd sizes too), e = 65537, P the larger
// prime, the coefficient and both exponents computed. Seeded from the kernel's random source.
// False for a size out of range or when the random source fails; `out` is then zeroed.
bool GenerateRsaKey(uint32_t bits, RsaPrivateKey& out);

}  // namespace vesk
