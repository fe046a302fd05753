#pragma once

#include "libvesk/src/core/key_record.h"

#include <cstdint>

namespace vesk {

inline constexpr int kMaxTrailerLength = 32;
inline constexpr int kLibraryTrailerLength = 9;

inline constexpr uint16_t kClassDocument = 1;
inline constexpr uint16_t kClassKeyCertification = 16;

inline constexpr uint16_t kHashMd5 = 1;
inline constexpr uint16_t kHashSha256 = 8;

// A decoded signature packet. The signer name is filled when signing and never carried in
// the packet. Value-initialise before use.
struct SignatureRecord {
  uint16_t version;
  uint16_t signatureClass;  // kClassDocument or kClassKeyCertification
  uint16_t bits;            // bit length of the value
  uint32_t signerSerial;
  char signerName[kRecordNameSize];
  uint32_t created;
  uint8_t trailer[kMaxTrailerLength];
  uint16_t trailerLength;
  uint16_t publicKeyAlgorithm;
  uint16_t hashAlgorithm;  // kHashMd5 or kHashSha256
  uint8_t quickCheck[2];
  uint8_t value[kModulusBytes];  // big-endian, right-aligned
};

}  // namespace vesk
