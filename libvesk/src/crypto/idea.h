#pragma once
// The IDEA block cipher, encryption direction only (64-bit block, 128-bit key).

#include <cstdint>

namespace vesk {

class IdeaCipher {
 public:
  static constexpr int kSubkeys = 52;

  IdeaCipher() = default;
  ~IdeaCipher() { Wipe(); }
  IdeaCipher(const IdeaCipher&) = delete;
  IdeaCipher& operator=(const IdeaCipher&) = delete;

  void SetKey(const uint8_t key[16]);
  void EncryptBlock(uint8_t block[8]) const;  // in place, 16-bit words big-endian
  void Wipe();

 private:
  uint16_t subkeys_[kSubkeys] = {};
};

}  // namespace vesk
