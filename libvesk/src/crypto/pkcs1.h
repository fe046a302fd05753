#pragma once
// PKCS#1 v1.5 blocks (type 1 for signatures, type 2 for encryption) around the RSA operations.
// k is the key's modulus length in bytes; D the data, at most k - 11 bytes.
// Every output buffer must hold 256 bytes. Any input bytes are safe: malformed blocks are
// DataError, inputs longer than k or data longer than k - 11 are LengthError.

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/random_generator.h"
#include "libvesk/src/crypto/rsa.h"

namespace vesk {

constexpr size_t kPkcs1MinPadding = 8;
constexpr size_t kPkcs1Overhead = 3 + kPkcs1MinPadding;  // 11

// 00 01 FF..FF 00 D through the private operation; k bytes out.
ArithStatus Pkcs1SignBlock(const RsaPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen);
ArithStatus Pkcs1SignBlock(const PreparedPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out,
                           size_t* outLen);
// The public operation, then D from a type-1 block with at least eight FF bytes.
ArithStatus Pkcs1VerifyRecover(const RsaPublicKey& key, const uint8_t* sig, size_t len, uint8_t* out, size_t* outLen);
ArithStatus Pkcs1VerifyRecover(const PreparedPublicKey& key, const uint8_t* sig, size_t len, uint8_t* out,
                               size_t* outLen);
// 00 02 (non-zero random bytes) 00 D through the public operation; k bytes out.
ArithStatus Pkcs1Encrypt(const RsaPublicKey& key, RandomGenerator& random, const uint8_t* data, size_t len,
                         uint8_t* out, size_t* outLen);
ArithStatus Pkcs1Encrypt(const PreparedPublicKey& key, RandomGenerator& random, const uint8_t* data, size_t len,
                         uint8_t* out, size_t* outLen);
// The private operation, then D (not empty) from a type-2 block with at least eight padding bytes.
ArithStatus Pkcs1Decrypt(const RsaPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen);
ArithStatus Pkcs1Decrypt(const PreparedPrivateKey& key, const uint8_t* data, size_t len, uint8_t* out, size_t* outLen);

}  // namespace vesk
