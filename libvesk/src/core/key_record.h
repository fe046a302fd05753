#pragma once

#include <cstdint>

namespace vesk {

inline constexpr int kMaxModulusBits = 2048;
inline constexpr int kModulusBytes = kMaxModulusBits / 8;
inline constexpr int kPrimeBytes = kModulusBytes / 2;
inline constexpr int kRecordNameSize = 24;

inline constexpr uint16_t kTagSignature = 2;
inline constexpr uint16_t kTagSecretKey = 5;
inline constexpr uint16_t kTagPublicKey = 6;
inline constexpr uint16_t kTagTrust = 12;
inline constexpr uint16_t kTagUserId = 13;

inline constexpr uint16_t kAlgorithmRsa = 1;

// A decoded key packet, as the key formats and the engines exchange it. Numbers are
// big-endian and right-aligned in their fields. Value-initialise before use.
struct KeyRecord {
  uint16_t version;
  uint16_t tag;   // kTagSecretKey or kTagPublicKey
  uint16_t bits;  // bit count of n
  uint32_t serial;
  char name[kRecordNameSize];
  uint32_t created;    // seconds since 1970-01-01 UTC
  uint16_t check;      // check value of the name
  uint16_t algorithm;  // kAlgorithmRsa
  uint8_t n[kModulusBytes];
  uint8_t e[kModulusBytes];
  uint8_t d[kModulusBytes];
  uint8_t p[kPrimeBytes];    // the smaller prime
  uint8_t q[kPrimeBytes];    // the larger prime
  uint8_t u[kModulusBytes];  // p^-1 mod q
};

}  // namespace vesk
