/*
 * Declares the functions that a token engine's row forwards to, with the engine's context as their
 * first argument; keys are named by the serial in their handle or record.
 */
#pragma once
// The key operations of a token engine's row, each on a session of its own.

#include "libvesk/src/engine/token_context.h"

namespace vesk::token {

int OpenSecret(TokenContext& context, CryptKeyHandle& handle);
int OpenPublic(TokenContext& context, CryptKeyHandle& handle);
int Sign(TokenContext& context, const uint8_t* digest, size_t digestLength, uint8_t* output, size_t outputSize,
         const CryptKeyHandle& handle);
int Verify(TokenContext& context, const uint8_t* signature, size_t signatureLength, const uint8_t* expected,
           size_t expectedLength, const CryptKeyHandle& handle);
int ExportPublic(TokenContext& context, KeyRecord& record, const CryptKeyHandle& handle);
int ImportPublic(TokenContext& context, const KeyRecord& record);
int Generate(TokenContext& context, CryptKeyHandle& secretKey, CryptKeyHandle& publicKey, int bits);
// Returns the number of bytes written, 0 on any failure.
int Random(TokenContext& context, uint8_t* buffer, size_t length);
int PublicEncrypt(TokenContext& context, const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                  const CryptKeyHandle& handle);
// Returns the plaintext length on success, not CRYPT_OK, so callers must treat positive results as
// success.
int PrivateDecrypt(TokenContext& context, const uint8_t* data, size_t length, uint8_t* output, size_t outputSize,
                   const CryptKeyHandle& handle);

}  // namespace vesk::token
