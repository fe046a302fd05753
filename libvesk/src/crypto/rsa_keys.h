#pragma once
// In-memory RSA keys of the software engine. Every number is big-endian and right-aligned in
// its field, zero bytes in front.

#include <cstddef>
#include <cstdint>

namespace vesk {

constexpr size_t kRsaMaxModulusBytes = 256;  // 2048 bits
constexpr size_t kRsaMaxPrimeBytes = 128;

struct RsaPublicKey {
  uint32_t bits;  // modulus size in bits
  uint8_t modulus[kRsaMaxModulusBytes];
  uint8_t exponent[kRsaMaxModulusBytes];
};

struct RsaPrivateKey {
  uint32_t bits;
  uint8_t modulus[kRsaMaxModulusBytes];
  uint8_t publicExponent[kRsaMaxModulusBytes];
  uint8_t exponent[kRsaMaxModulusBytes];        // d
  uint8_t prime[2][kRsaMaxPrimeBytes];          // P (the larger in generated keys), Q
  uint8_t primeExponent[2][kRsaMaxPrimeBytes];  // d mod (P - 1), d mod (Q - 1)
  uint8_t coefficient[kRsaMaxPrimeBytes];       // Q^-1 mod P
};

// Modulus length in bytes, ceil(bits / 8).
inline size_t RsaModulusBytes(uint32_t bits) { return (size_t(bits) + 7) / 8; }

}  // namespace vesk
