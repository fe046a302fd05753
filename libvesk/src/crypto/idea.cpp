#include "libvesk/src/crypto/idea.h"

#include "libvesk/src/crypto/force_inline.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk {
namespace {

// Multiplication modulo 65537 where the word 0 stands for 65536, without branches on the data.
// For non-zero words the 32-bit product p = hi * 2^16 + lo is lo - hi (mod 65537), as
// 2^16 = -1; that difference is negative exactly when lo < hi, and adding 65537 then is the
// same in 16 bits as adding 1: the borrow of the subtraction. A zero word is -1, so the product
// is 1 - a - b (mod 2^16): the only case where p is zero. On x86 the borrow goes in by adc and
// the zero case by cmov, the shortest chain (the compiler may turn the C form into branches).
VESK_FORCE_INLINE uint16_t MulMod65537(uint16_t a, uint16_t b) {
  const uint32_t p = uint32_t(a) * b;
  uint32_t r = p & 0xFFFF;
  const uint32_t hi = p >> 16;
  const uint32_t zeroWord = 1u - a - b;
#if defined(__x86_64__) || defined(__i386__)
  asm("subl %[hi], %[r]\n\t"
      "adcl $0, %[r]\n\t"
      "testl %[p], %[p]\n\t"
      "cmovzl %[zeroWord], %[r]"
      : [r] "+&r"(r)
      : [hi] "r"(hi), [p] "r"(p), [zeroWord] "r"(zeroWord)
      : "cc");
#else
  const uint32_t d = r - hi;
  const uint32_t zeroMask = uint32_t((uint64_t(p) - 1) >> 32);  // all ones when p == 0
  r = ((d + (d >> 31)) & ~zeroMask) | (zeroWord & zeroMask);
#endif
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
  VESK_UNROLL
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
  const uint16_t y[4] = {MulMod65537(x1, z[0]), uint16_t(x3 + z[1]), uint16_t(x2 + z[2]), MulMod65537(x4, z[3])};
  for (int i = 0; i < 4; ++i) {
    block[2 * i] = uint8_t(y[i] >> 8);
    block[2 * i + 1] = uint8_t(y[i]);
  }
}

void IdeaCipher::Wipe() { SecureWipe(subkeys_, sizeof(subkeys_)); }

}  // namespace vesk
