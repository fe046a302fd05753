#pragma once
// The long form: the message under a fresh IDEA session key in CFB mode, the session key under
// the recipient's public key, the whole block in radix-64 armor.

#include "libvesk/src/engine/crypt_engine.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Armored characters written (a terminator follows them); CRYPT_ERR_MEMORY when they do not
// fit; the engine's error when it cannot encrypt the session key.
int EncryptLongMessage(const CryptEngine& engine, const CryptKeyHandle& publicKey, const uint8_t* text, size_t length,
                       char* output, size_t outputSize);

// Plaintext bytes written, no terminator added. CRYPT_ERR_DECODE for bad armor, the errors of
// ReadLongMessageBlock, CRYPT_ERR_DECRYPT for a session key that is not 16 bytes,
// CRYPT_ERR_MEMORY for a message longer than the output.
int DecryptLongMessage(const CryptEngine& engine, const CryptKeyHandle& secretKey, const char* text, size_t length,
                       char* output, size_t outputSize);

}  // namespace vesk
