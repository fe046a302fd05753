#include "libvesk/src/message/long_message.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/idea_cfb.h"
#include "libvesk/src/format/radix64.h"
#include "libvesk/src/message/long_message_block.h"
#include "libvesk/src/message/public_block.h"
#include "libvesk/src/message/session_key.h"

#include <cstring>
#include <vector>

namespace vesk {

namespace {

// Four characters per started group of three bytes, before line ends and the checksum.
size_t MinimumArmoredLength(size_t bytes) { return (bytes + 2) / 3 * 4; }

// Bytes that unarmoring `length` characters can produce, with the decoder's room for a group.
size_t UnarmoredCapacity(size_t length) { return length / 4 * 3 + 3; }

}  // namespace

int EncryptLongMessage(const CryptEngine& engine, const CryptKeyHandle& publicKey, const uint8_t* text, size_t length,
                       char* output, size_t outputSize) {
  SessionKey sessionKey;
  // Without fresh random bytes the message would go out under a predictable key.
  if (engine.random(sessionKey.bytes, SessionKey::kSize) != static_cast<int>(SessionKey::kSize)) {
    return CRYPT_ERR_ENCRYPT;
  }
  PublicBlock encryptedKey;
  const int encrypted = encryptedKey.Encrypt(engine, publicKey, sessionKey.bytes, SessionKey::kSize);
  if (encrypted < 0) return encrypted;

  const size_t blockSize = LongMessageBlockSize(encryptedKey.size(), length);
  if (MinimumArmoredLength(blockSize) >= outputSize) return CRYPT_ERR_MEMORY;
  WipedBuffer block(blockSize);
  const size_t messageOffset =
      WriteLongMessageBlock(block.data(), encryptedKey.data(), encryptedKey.size(), text, length);
  IdeaCfb cfb;
  cfb.Start(sessionKey.bytes);
  cfb.Encrypt(block.data() + messageOffset, length);

  // Armor stops with -1 when the output cannot take the next piece or the terminator.
  const int armored = Armor(block.data(), block.size(), output, outputSize);
  return armored < 0 ? CRYPT_ERR_MEMORY : armored;
}

int DecryptLongMessage(const CryptEngine& engine, const CryptKeyHandle& secretKey, const char* text, size_t length,
                       char* output, size_t outputSize) {
  std::vector<uint8_t> block(UnarmoredCapacity(length));
  const int decoded = Unarmor(text, length, block.data(), block.size());
  if (decoded < 0) return CRYPT_ERR_DECODE;
  const LongMessageParts parts = ReadLongMessageBlock(block.data(), static_cast<size_t>(decoded));

  SessionKey sessionKey;
  const int keyLength =
      engine.private_decrypt(parts.encryptedKey, parts.keyLength, sessionKey.bytes, SessionKey::kSize, secretKey);
  if (keyLength < 0) return keyLength;
  // A shorter key would leave part of the IDEA key unset.
  if (keyLength != static_cast<int>(SessionKey::kSize)) return CRYPT_ERR_DECRYPT;
  if (parts.messageLength > outputSize) return CRYPT_ERR_MEMORY;

  if (parts.messageLength > 0) std::memcpy(output, parts.message, parts.messageLength);
  IdeaCfb cfb;
  cfb.Start(sessionKey.bytes);
  cfb.Decrypt(reinterpret_cast<uint8_t*>(output), parts.messageLength);
  return static_cast<int>(parts.messageLength);
}

}  // namespace vesk
