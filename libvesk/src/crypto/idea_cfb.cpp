/*
 * XORs data with a key stream made by encrypting the last eight ciphertext bytes, so both
 * directions need only block encryption. Start comes before any data; Crypt then carries a partly
 * used block across calls in register_ and available_, and Resync realigns the feedback between
 * pieces.
 */
#include "libvesk/src/crypto/idea_cfb.h"

#include <cstring>

#include "libvesk/src/crypto/wipe.h"

namespace vesk {

void IdeaCfb::Start(const uint8_t key[16]) {
  cipher_.SetKey(key);
  std::memset(previous_, 0, sizeof(previous_));
  std::memset(register_, 0, sizeof(register_));
  available_ = 0;
}

void IdeaCfb::NextKeyStream() {
  // Resync needs this ciphertext block, which the encryption below overwrites with key stream.
  std::memcpy(previous_, register_, kBlockSize);
  cipher_.EncryptBlock(register_);
}

void IdeaCfb::Crypt(uint8_t* data, size_t len, Direction direction) {
  size_t i = 0;
  while (i < len) {
    if (available_ == 0 && len - i >= kBlockSize) {
      // A whole block on a block boundary: eight bytes at once, the ciphertext the next register.
      NextKeyStream();
      uint64_t stream, in;
      std::memcpy(&stream, register_, kBlockSize);
      std::memcpy(&in, data + i, kBlockSize);
      const uint64_t out = in ^ stream;
      std::memcpy(data + i, &out, kBlockSize);
      std::memcpy(register_, direction == Direction::kEncrypt ? &out : &in, kBlockSize);
      i += kBlockSize;
      continue;
    }
    if (available_ == 0) {
      NextKeyStream();
      available_ = kBlockSize;
    }
    // With available_ = 5 the next byte is register_[3]. Each used key-stream byte gives way to
    // its ciphertext byte, so the register is all ciphertext once available_ reaches 0.
    uint8_t& feedback = register_[kBlockSize - available_--];
    const uint8_t in = data[i];
    data[i] = uint8_t(in ^ feedback);
    feedback = direction == Direction::kEncrypt ? data[i] : in;  // the ciphertext byte
    ++i;
  }
}

void IdeaCfb::Encrypt(uint8_t* data, size_t len) { Crypt(data, len, Direction::kEncrypt); }

void IdeaCfb::Decrypt(uint8_t* data, size_t len) { Crypt(data, len, Direction::kDecrypt); }

void IdeaCfb::Resync() {
  if (available_ == 0 || available_ >= kBlockSize) return;
  const size_t used = kBlockSize - available_;
  // The last `available_` bytes of the previous ciphertext block, then the `used` new ones.
  uint8_t joined[kBlockSize];
  // After three bytes of a block, used = 3: previous_[3..7] comes first, then register_[0..2].
  std::memcpy(joined, previous_ + used, available_);
  std::memcpy(joined + available_, register_, used);
  std::memcpy(register_, joined, kBlockSize);
  SecureWipe(joined, sizeof(joined));
  available_ = 0;
}

void IdeaCfb::Wipe() {
  cipher_.Wipe();
  SecureWipe(previous_, sizeof(previous_));
  SecureWipe(register_, sizeof(register_));
  available_ = 0;
}

}  // namespace vesk
