#pragma once
// SHA-256 (FIPS 180-2), fed incrementally.

#include <cstddef>
#include <cstdint>

namespace vesk {

class Sha256 {
 public:
  static constexpr size_t kDigestSize = 32;

  Sha256() { Start(); }
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Start();
  void Add(const uint8_t* data, size_t len);
  // Writes the digest and wipes the state; Start() begins a new message.
  void Finish(uint8_t digest[kDigestSize]);

  static void Digest(const uint8_t* data, size_t len, uint8_t digest[kDigestSize]);

 private:
  void Compress(const uint8_t block[64]);

  uint32_t state_[8];
  uint64_t length_;  // bytes added so far
  uint8_t buffer_[64];
  size_t buffered_;
};

}  // namespace vesk
