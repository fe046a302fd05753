#pragma once

#include "libvesk/src/crypto/md5.h"
#include "libvesk/src/crypto/sha256.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// What an engine signs: the PKCS #1 DigestInfo prefix of the hash, then the digest.
struct EncodedDigest {
  static constexpr size_t kMaxLength = 19 + 32;
  uint8_t bytes[kMaxLength] = {};
  size_t length = 0;
  const uint8_t* digest() const;  // the digest part
};

// One hash run for a signature, chosen by the hash code of the signature packet
// (kHashMd5 or kHashSha256; anything else raises CRYPT_ERR_ALGORITHM).
class SignatureHash {
 public:
  explicit SignatureHash(uint16_t packetHashAlgorithm);
  void Add(const uint8_t* data, size_t length);
  void Finish(EncodedDigest& encoded);

 private:
  uint16_t algorithm_;
  Md5 md5_;
  Sha256 sha256_;
};

}  // namespace vesk
