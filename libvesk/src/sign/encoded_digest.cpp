/*
 * Hashes the signed bytes with MD5 or SHA-256 and puts the matching DER prefix in front, giving
 * the block an engine signs or verifies. One SignatureHash serves one signature: construct it, Add
 * the parts in signing order, then Finish.
 */
#include "libvesk/src/sign/encoded_digest.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/signature_record.h"
#include "libvesk/src/core/vesk_error.h"

#include <cstring>

namespace vesk {

namespace {

// DER DigestInfo prefixes of PKCS #1 for MD5 (1.2.840.113549.2.5) and SHA-256
// (2.16.840.1.101.3.4.2.1).
constexpr uint8_t kMd5Prefix[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                  0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
// The second byte counts what follows it: 0x31 is 49, the 17 prefix bytes left plus the 32 of the
// digest.
constexpr uint8_t kSha256Prefix[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

}  // namespace

// The total length tells the hashes apart: 18 + 16 = 34 means MD5 and any other length is read as
// SHA-256, so call this only after Finish.
const uint8_t* EncodedDigest::digest() const {
  const size_t prefix = length == sizeof kMd5Prefix + 16 ? sizeof kMd5Prefix : sizeof kSha256Prefix;
  return bytes + prefix;
}

SignatureHash::SignatureHash(uint16_t packetHashAlgorithm) : algorithm_(packetHashAlgorithm) {
  if (algorithm_ != kHashMd5 && algorithm_ != kHashSha256) throw VeskError(CRYPT_ERR_ALGORITHM);
  md5_.Start();
  sha256_.Start();
}

void SignatureHash::Add(const uint8_t* data, size_t length) {
  if (algorithm_ == kHashMd5) {
    md5_.Add(data, length);
  } else {
    sha256_.Add(data, length);
  }
}

void SignatureHash::Finish(EncodedDigest& encoded) {
  if (algorithm_ == kHashMd5) {
    std::memcpy(encoded.bytes, kMd5Prefix, sizeof kMd5Prefix);
    md5_.Finish(encoded.bytes + sizeof kMd5Prefix);
    encoded.length = sizeof kMd5Prefix + 16;
  } else {
    std::memcpy(encoded.bytes, kSha256Prefix, sizeof kSha256Prefix);
    sha256_.Finish(encoded.bytes + sizeof kSha256Prefix);
    encoded.length = sizeof kSha256Prefix + 32;
  }
}

}  // namespace vesk
