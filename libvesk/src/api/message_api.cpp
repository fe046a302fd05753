// Message encryption for the holder of a public key: one RSA block as hex text, or a message of
// any length under a session key in radix-64 armor.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/message/long_message.h"
#include "libvesk/src/message/short_message.h"

namespace vesk {
namespace {

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

size_t OutputSize(int size) { return size > 0 ? static_cast<size_t>(size) : 0; }

// An empty input gives an empty text, terminated when the output has room for it.
int EmptyText(char* output, int outputSize) {
  if (outputSize > 0) output[0] = '\0';
  return 0;
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_Encrypt(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* publicKey) {
  return Guarded([&] {
    RequireArguments(text, output, publicKey);
    const CryptEngine& engine = RequireOperation<&CryptEngine::public_encrypt>(publicKey->engine);
    const size_t textLength = TextLength(text, length);
    if (textLength == 0) return EmptyText(output, outputSize);
    return EncryptShortMessage(engine, *publicKey, Bytes(text), textLength, output, OutputSize(outputSize));
  });
}

int Crypt_Decrypt(const char* hexText, int length, char* output, int outputSize, const CryptKeyHandle* secretKey) {
  return Guarded([&] {
    RequireArguments(hexText, output, secretKey);
    const CryptEngine& engine = RequireOperation<&CryptEngine::private_decrypt>(secretKey->engine);
    const size_t textLength = TextLength(hexText, length);
    if (textLength == 0) return EmptyText(output, outputSize);
    // Not even the terminator would fit.
    if (outputSize < 1) return CRYPT_ERR_ARGS;
    return DecryptShortMessage(engine, *secretKey, hexText, textLength, output, OutputSize(outputSize));
  });
}

int Crypt_EncryptLong(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* publicKey) {
  return Guarded([&] {
    RequireArguments(text, publicKey);
    const CryptEngine& engine = RequireOperation<&CryptEngine::public_encrypt>(publicKey->engine);
    if (engine.random == nullptr) return CRYPT_ERR_UNSUPPORTED;
    // The armored text is refused as not fitting when there is no output to hold it.
    if (output == nullptr) return CRYPT_ERR_MEMORY;
    // A zero-terminated text travels with its terminator, so it comes back terminated.
    size_t textLength = TextLength(text, length);
    if (length < 0) ++textLength;
    if (textLength == 0) return EmptyText(output, outputSize);
    return EncryptLongMessage(engine, *publicKey, Bytes(text), textLength, output, OutputSize(outputSize));
  });
}

int Crypt_DecryptLong(const char* armoredText, int length, char* output, int outputSize,
                      const CryptKeyHandle* secretKey) {
  return Guarded([&] {
    RequireArguments(armoredText, output, secretKey);
    const CryptEngine& engine = RequireOperation<&CryptEngine::private_decrypt>(secretKey->engine);
    const size_t textLength = TextLength(armoredText, length);
    if (textLength == 0) return EmptyText(output, outputSize);
    return DecryptLongMessage(engine, *secretKey, armoredText, textLength, output, OutputSize(outputSize));
  });
}

}  // extern "C"
