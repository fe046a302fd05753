#pragma once
// MD5 (RFC 1321), fed incrementally.

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/md_block_buffer.h"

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
  uint32_t state_[4];
  MdBlockBuffer blocks_;
};

}  // namespace vesk
