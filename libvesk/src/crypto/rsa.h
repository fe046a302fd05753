#pragma once
// The raw RSA operations. k = ceil(bits / 8) of the key; the input is a big-endian number of at
// most k bytes (leading zeros may be missing) that must be below n; the result is written as
// exactly k bytes into out, which must hold k bytes (at most 256).

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/rsa_keys.h"
#include "libvesk/src/crypto/rsa_private_key_state.h"
#include "libvesk/src/crypto/rsa_public_key_state.h"

namespace vesk {

enum class ArithStatus { Ok, LengthError, DataError, NeedsSeeding };

// c^e mod n; variable-time (nothing secret is involved). The first form prepares the key for
// this one call.
ArithStatus RsaPublicBlock(const RsaPublicKey& key, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen);
ArithStatus RsaPublicBlock(const PreparedPublicKey& key, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen);

// c^d mod n by the Chinese remainder theorem from P, Q, d mod (P-1), d mod and
// Q^-1 mod P. Constant-time in the key and the data. The first form prepares the key for this
// one call.
ArithStatus RsaPrivateBlock(const RsaPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen);
ArithStatus RsaPrivateBlock(const PreparedPrivateKey& key, const uint8_t* in, size_t inLen, uint8_t* out,
                            size_t* outLen);

}  // namespace vesk
