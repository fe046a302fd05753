#pragma once
// The hex form: the message is one public-key block, written as lowercase hex digits.

#include "libvesk/src/engine/crypt_engine.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Hex characters written (a terminator follows them); CRYPT_ERR_ARGS when the digits and the
// terminator do not fit; the engine's error when it cannot encrypt.
int EncryptShortMessage(const CryptEngine& engine, const CryptKeyHandle& publicKey, const uint8_t* text, size_t length,
                        char* output, size_t outputSize);

// Plaintext bytes written, a terminator after them; a plaintext that does not leave room for
// the terminator is cut to outputSize - 1 bytes. CRYPT_ERR_FORMAT for malformed or overlong
// hex text; the engine's error (or 0) unchanged. outputSize must be at least 1.
int DecryptShortMessage(const CryptEngine& engine, const CryptKeyHandle& secretKey, const char* hex, size_t length,
                        char* output, size_t outputSize);

}  // namespace vesk
