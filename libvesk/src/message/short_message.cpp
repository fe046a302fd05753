#include "libvesk/src/message/short_message.h"

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/message/hex_text.h"
#include "libvesk/src/message/public_block.h"

#include <cstring>

namespace vesk {

namespace {

constexpr size_t kMaxHexDigits = 2 * kModulusBytes;

}  // namespace

int EncryptShortMessage(const CryptEngine& engine, const CryptKeyHandle& publicKey, const uint8_t* text, size_t length,
                        char* output, size_t outputSize) {
  PublicBlock block;
  const int encrypted = block.Encrypt(engine, publicKey, text, length);
  if (encrypted < 0) return encrypted;
  const size_t digits = 2 * block.size();
  if (digits >= outputSize) return CRYPT_ERR_ARGS;
  WriteHex(block.data(), block.size(), output);
  output[digits] = '\0';
  return static_cast<int>(digits);
}

int DecryptShortMessage(const CryptEngine& engine, const CryptKeyHandle& secretKey, const char* hex, size_t length,
                        char* output, size_t outputSize) {
  if (length > kMaxHexDigits) return CRYPT_ERR_FORMAT;
  uint8_t cipher[kModulusBytes];
  if (!ReadHex(hex, length, cipher)) return CRYPT_ERR_FORMAT;
  // The engine refuses an output shorter than the plaintext; decrypting into room of our own
  // lets a short output receive the text cut to fit.
  WipedBuffer plain(kModulusBytes);
  const int result = engine.private_decrypt(cipher, length / 2, plain.data(), plain.size(), secretKey);
  if (result <= 0) return result;
  const size_t kept = static_cast<size_t>(result) < outputSize ? static_cast<size_t>(result) : outputSize - 1;
  std::memcpy(output, plain.data(), kept);
  output[kept] = '\0';
  return static_cast<int>(kept);
}

}  // namespace vesk
