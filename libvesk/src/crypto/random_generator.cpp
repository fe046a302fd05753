/*
 * Produces random bytes by hashing a 128-bit big-endian counter with MD5, 16 bytes at a time.
 * Seeds are hashed and added to the counter, and output is refused until their lengths reach the
 * required count. Bytes left from one block serve the next request, so a seed mixed in meanwhile
 * shows only once they are used up or dropped by DiscardOutput.
 */
#include "libvesk/src/crypto/random_generator.h"

#include <cstring>
#include <ctime>

#include "libvesk/src/crypto/md5.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk {
namespace {

// state += addend, both 128-bit big-endian, modulo 2^128.
void AddBigEndian128(uint8_t state[16], const uint8_t addend[16]) {
  unsigned carry = 0;
  for (int i = 15; i >= 0; --i) {
    const unsigned sum = unsigned(state[i]) + addend[i] + carry;  // at most 511
    state[i] = uint8_t(sum);
    carry = sum >> 8;
  }
}

void IncrementBigEndian128(uint8_t state[16]) {
  // Moves to the next higher byte only when this one wraps to 0: 00 FF becomes 01 00.
  for (int i = 15; i >= 0 && ++state[i] == 0; --i) {}
}

}  // namespace

void RandomGenerator::Reset() {
  bytesNeeded_ = kSeedBytesNeeded;
  std::memset(state_, 0, sizeof(state_));
  outputAvailable_ = 0;
  std::memset(output_, 0, sizeof(output_));
}

void RandomGenerator::MixSeed(const uint8_t* seed, size_t len) {
  uint8_t digest[Md5::kDigestSize];
  Md5::Digest(seed, len, digest);
  AddBigEndian128(state_, digest);
  SecureWipe(digest, sizeof(digest));
  // Clamped at 0, since the unsigned difference would wrap for a seed longer than what is still
  // needed.
  bytesNeeded_ = len >= bytesNeeded_ ? 0 : bytesNeeded_ - uint32_t(len);
}

void RandomGenerator::SeedFromSystem() {
  uint8_t seed[16] = {};
  if (!SystemRandom(seed, sizeof(seed))) {
    std::memset(seed, 0, sizeof(seed));
    const uint32_t now = uint32_t(std::time(nullptr));
    std::memcpy(seed, &now, sizeof(now));
  }
  while (NeedsSeed()) MixSeed(seed, sizeof(seed));
  SecureWipe(seed, sizeof(seed));
}

bool RandomGenerator::Generate(uint8_t* out, size_t len) {
  if (NeedsSeed()) return false;
  while (len > 0) {
    if (outputAvailable_ == 0) {
      Md5::Digest(state_, sizeof(state_), output_);
      IncrementBigEndian128(state_);
      outputAvailable_ = kBlock;
    }
    const size_t take = len < outputAvailable_ ? len : outputAvailable_;
    // Unread bytes sit at the end: a 20-byte request on an empty buffer takes 16, then 4 of a new
    // block, and the next read starts at offset 4.
    std::memcpy(out, output_ + (kBlock - outputAvailable_), take);
    out += take;
    len -= take;
    outputAvailable_ -= uint32_t(take);
  }
  return true;
}

void RandomGenerator::DiscardOutput() {
  SecureWipe(output_, sizeof(output_));
  outputAvailable_ = 0;
}

void RandomGenerator::Wipe() {
  SecureWipe(state_, sizeof(state_));
  SecureWipe(output_, sizeof(output_));
  bytesNeeded_ = kSeedBytesNeeded;
  outputAvailable_ = 0;
}

}  // namespace vesk
