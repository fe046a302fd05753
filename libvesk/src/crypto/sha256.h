#pragma once
// SHA-256 (FIPS 180-2), fed incrementally.

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/md_block_buffer.h"

namespace vesk {

// A compression kernel: runs `count` whole 64-byte blocks through the eight-word state.
using Sha256Blocks = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);

// The compiled-C kernel, for every processor.
void Sha256BlocksPortable(uint32_t state[8], const uint8_t* blocks, size_t count);
// The kernel on the x86 SHA extensions; only where Sha256ShaNiAvailable().
void Sha256BlocksShaNi(uint32_t state[8], const uint8_t* blocks, size_t count);
bool Sha256ShaNiAvailable();
// The fastest kernel this processor runs, chosen once.
Sha256Blocks Sha256BestBlocks();

class Sha256 {
 public:
  static constexpr size_t kDigestSize = 32;

  Sha256() : Sha256(Sha256BestBlocks()) {}
  // With a given kernel, so that tests can run each one.
  explicit Sha256(Sha256Blocks blocks) : blocks_fn_(blocks) { Start(); }
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Start();
  void Add(const uint8_t* data, size_t len);
  // Writes the digest and wipes the state; Start() begins a new message.
  void Finish(uint8_t digest[kDigestSize]);

  static void Digest(const uint8_t* data, size_t len, uint8_t digest[kDigestSize]);

 private:
  Sha256Blocks blocks_fn_;
  uint32_t state_[8];
  MdBlockBuffer blocks_;
};

}  // namespace vesk
