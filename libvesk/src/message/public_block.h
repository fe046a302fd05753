#pragma once

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/engine/crypt_engine.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// The engine's public_encrypt result as both message forms carry it: the largest block any
// engine yields, with its leading zero bytes dropped.
class PublicBlock {
 public:
  // 0, or the engine's error.
  int Encrypt(const CryptEngine& engine, const CryptKeyHandle& key, const uint8_t* data, size_t length);

  const uint8_t* data() const { return block_ + start_; }
  size_t size() const { return sizeof block_ - start_; }

 private:
  uint8_t block_[kModulusBytes] = {};
  size_t start_ = sizeof block_;
};

}  // namespace vesk
