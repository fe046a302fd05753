#pragma once
// Keys and independent reference operations for the message tests.

#include "libvesk/include/vesk.h"

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

using Bytes = std::vector<uint8_t>;

struct EvpKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// A key pair from Crypt_GenKey2 and the same key in OpenSSL. Made once per size per test
// program; the library stays initialised for the program's life.
struct MessageKeys {
  MessageKeys() = default;
  ~MessageKeys() {
    Crypt_CloseKey(&secret);
    Crypt_CloseKey(&open);
  }
  MessageKeys(const MessageKeys&) = delete;
  MessageKeys& operator=(const MessageKeys&) = delete;

  CryptKeyHandle secret{};
  CryptKeyHandle open{};
  std::unique_ptr<EVP_PKEY, EvpKeyFree> openssl;
  size_t blockBytes = 0;  // k: the modulus length in bytes
};

const MessageKeys& KeysOfSize(int bits);

// PKCS#1 v1.5 block type 2 by OpenSSL: k bytes, leading zeros kept.
Bytes OpenSslEncrypt(const MessageKeys& keys, const Bytes& plain);
// Accepts a block with its leading zeros missing; nothing when the block does not parse.
std::optional<Bytes> OpenSslDecrypt(const MessageKeys& keys, Bytes cipher);

// libgcrypt's IDEA in 64-bit CFB, IV zero: the mode without resynchronisation.
Bytes GcryptIdeaCfb(const Bytes& key, Bytes data, bool encrypt);

std::string Hex(const Bytes& bytes, bool upperCase);
Bytes FromHex(const std::string& hex);
Bytes DropLeadingZeros(Bytes bytes);
Bytes BytesOf(const std::string& text);

}  // namespace vesk::test
