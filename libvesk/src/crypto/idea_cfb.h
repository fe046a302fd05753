#pragma once
// IDEA in the 64-bit cipher feedback of PGP 2.x key rings, with resynchronisation.

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/idea.h"

namespace vesk {

class IdeaCfb {
 public:
  static constexpr size_t kBlockSize = 8;

  IdeaCfb() = default;
  ~IdeaCfb() { Wipe(); }
  IdeaCfb(const IdeaCfb&) = delete;
  IdeaCfb& operator=(const IdeaCfb&) = delete;

  // Key schedule from the 16-byte key; feedback register zero; no key stream available.
  void Start(const uint8_t key[16]);
  void Encrypt(uint8_t* data, size_t len);  // in place
  void Decrypt(uint8_t* data, size_t len);  // in place
  // Makes the register the last eight ciphertext bytes when a block was used only in part.
  void Resync();
  void Wipe();

 private:
  enum class Direction { kEncrypt, kDecrypt };
  void Crypt(uint8_t* data, size_t len, Direction direction);
  // Keeps the register as the previous block and encrypts it into the next key stream.
  void NextKeyStream();

  IdeaCipher cipher_;
  uint8_t previous_[kBlockSize] = {};
  uint8_t register_[kBlockSize] = {};
  size_t available_ = 0;  // unused key-stream bytes at the end of register_
};

}  // namespace vesk
