#pragma once
// MD5 (RFC 1321), fed incrementally.

#include <cstddef>
#include <cstdint>

namespace vesk {

class Md5 {
 public:
  static constexpr size_t kDigestSize = 16;

  Md5() { Start(); }
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Start();
  void Add(const uint8_t* data, size_t len);
  // Writes the digest and wipes the state; Start() begins a new message.
  void Finish(uint8_t digest[kDigestSize]);

  // One-shot digest of a whole buffer.
  static void Digest(const uint8_t* data, size_t len, uint8_t digest[kDigestSize]);

 private:
  void Compress(const uint8_t block[64]);

  uint32_t state_[4];
  uint64_t length_;  // bytes added so far
  uint8_t buffer_[64];
  size_t buffered_;
};

}  // namespace vesk
