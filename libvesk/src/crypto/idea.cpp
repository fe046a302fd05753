#include "libvesk/src/crypto/idea.h"

#include "libvesk/src/crypto/wipe.h"

namespace vesk {
namespace {

// Multiplication modulo 65537 where the word 0 stands for 65536, without branches on the data.
inline uint16_t MulMod65537(uint16_t a, uint16_t b) {
  // x - 1 wraps to all ones exactly when x is 0, so bit 31 marks the zero word.
  const uint32_t wideA = uint32_t(a) | (((uint32_t(a) - 1) >> 31) << 16);
  const uint32_t wideB = uint32_t(b) | (((uint32_t(b) - 1) >> 31) << 16);
  const uint64_t product = uint64_t(wideA) * wideB;  // at most 2^32
  // 2^16 = -1 (mod 65537): product = hi*2^16 + lo = lo - hi, with lo - hi in (-65537, 65536).
  const int64_t lo = int64_t(product & 0xFFFF);
  const int64_t hi = int64_t(product >> 16);
  int64_t r = lo - hi;
  r += (r >> 63) & 65537;  // now in [0, 65536]; 65536 is written as the word 0
  return uint16_t(r);
}

}  // namespace

void IdeaCipher::SetKey(const uint8_t key[16]) {
  // The 128-bit key as two halves; each group of eight subkeys follows a 25-bit left rotation.
  uint64_t hi = 0, lo = 0;
  for (int i = 0; i < 8; ++i) {
    hi = (hi << 8) | key[i];
    lo = (lo << 8) | key[8 + i];
  }
  for (int i = 0; i < kSubkeys; ++i) {
    const int word = i % 8;
    subkeys_[i] = uint16_t(word < 4 ? hi >> (48 - 16 * word) : lo >> (48 - 16 * (word - 4)));
    if (word == 7) {
      const uint64_t newHi = (hi << 25) | (lo >> 39);
      lo = (lo << 25) | (hi >> 39);
      hi = newHi;
    }
  }
  SecureWipe(&hi, sizeof(hi));
  SecureWipe(&lo, sizeof(lo));
}

void IdeaCipher::EncryptBlock(uint8_t block[8]) const {
  uint16_t x1 = uint16_t(block[0] << 8 | block[1]);
  uint16_t x2 = uint16_t(block[2] << 8 | block[3]);
  uint16_t x3 = uint16_t(block[4] << 8 | block[5]);
  uint16_t x4 = uint16_t(block[6] << 8 | block[7]);
  const uint16_t* z = subkeys_;
  for (int round = 0; round < 8; ++round, z += 6) {
    x1 = MulMod65537(x1, z[0]);
    x2 = uint16_t(x2 + z[1]);
    x3 = uint16_t(x3 + z[2]);
    x4 = MulMod65537(x4, z[3]);
    uint16_t t0 = MulMod65537(uint16_t(x1 ^ x3), z[4]);
    const uint16_t t1 = MulMod65537(uint16_t((x2 ^ x4) + t0), z[5]);
    t0 = uint16_t(t0 + t1);
    x1 ^= t1;
    x4 ^= t0;
    const uint16_t swapped = uint16_t(x2 ^ t0);
    x2 = uint16_t(x3 ^ t1);
    x3 = swapped;
  }
  // The output transformation undoes the last round's swap of the middle words.
  const uint16_t y[4] = {MulMod65537(x1, z[0]), uint16_t(x3 + z[1]), uint16_t(x2 + z[2]),
                         MulMod65537(x4, z[3])};
  for (int i = 0; i < 4; ++i) {
    block[2 * i] = uint8_t(y[i] >> 8);
    block[2 * i + 1] = uint8_t(y[i]);
  }
}

void IdeaCipher::Wipe() { SecureWipe(subkeys_, sizeof(subkeys_)); }

}  // namespace vesk
