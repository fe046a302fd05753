#include "libvesk/src/message/public_block.h"

namespace vesk {

int PublicBlock::Encrypt(const CryptEngine& engine, const CryptKeyHandle& key, const uint8_t* data, size_t length) {
  const int result = engine.public_encrypt(data, length, block_, sizeof block_, key);
  if (result < 0) return result;
  start_ = 0;
  while (start_ < sizeof block_ && block_[start_] == 0) ++start_;
  return CRYPT_OK;
}

}  // namespace vesk
