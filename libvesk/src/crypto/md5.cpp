/*
 * Computes MD5 by folding 64-byte blocks into four 32-bit state words. Add and Finish go through
 * the block buffer, which calls back into Md5Blocks with one or more whole blocks, while a partial
 * block waits there for more data or the padding. A message runs Start, Add in pieces of any size,
 * then Finish; the constructor already does the first Start, and Finish wipes the object.
 */
#include "libvesk/src/crypto/md5.h"

#include "libvesk/src/crypto/wipe.h"

namespace vesk {
namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must stay within 1 to 31: a shift by 32 is undefined.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembled byte by byte, so p needs no alignment and host byte order does not matter; the casts
// keep the shift by 24 out of signed int.
inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// One step of each round. The message word and the constant are added before the round
// function so that only the function and the rotation sit on the dependency chain.
template <int Shift>
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk) {
  // Picks c where a bit of b is set and d where it is clear, without needing ~b.
  a += xk + (d ^ (b & (c ^ d)));
  a = Rotl(a, Shift) + b;
}
template <int Shift>
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk) {
  // The same selection with d choosing: b where d is set, else c.
  a += xk + (c ^ (d & (b ^ c)));
  a = Rotl(a, Shift) + b;
}
template <int Shift>
inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk) {
  a += xk + (b ^ c ^ d);
  a = Rotl(a, Shift) + b;
}
template <int Shift>
inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t xk) {
  a += xk + (c ^ (b | ~d));
  a = Rotl(a, Shift) + b;
}

void Md5Blocks(uint32_t state[4], const uint8_t* blocks, size_t count) {
  uint32_t x[16];
  for (; count > 0; --count, blocks += 64) {
    for (int i = 0; i < 16; ++i) x[i] = LoadLe32(blocks + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Rounds of 16 steps, four at a time with the roles of a, b, c, d rotating; step i uses
    // word (i), (5i + 1), (3i + 5), (7i) mod 16 in rounds 1 to 4.
#pragma GCC unroll 4
    for (int i = 0; i < 16; i += 4) {
      StepF<7>(a, b, c, d, x[i] + kSine[i]);
      StepF<12>(d, a, b, c, x[i + 1] + kSine[i + 1]);
      StepF<17>(c, d, a, b, x[i + 2] + kSine[i + 2]);
      StepF<22>(b, c, d, a, x[i + 3] + kSine[i + 3]);
    }
#pragma GCC unroll 4
    for (int i = 16; i < 32; i += 4) {
      // The step's offset is already multiplied in: step i + 1 reads 5(i + 1) + 1 = 5i + 6. For i
      // = 16 the four words are 1, 6, 11 and 0.
      StepG<5>(a, b, c, d, x[(5 * i + 1) % 16] + kSine[i]);
      StepG<9>(d, a, b, c, x[(5 * i + 6) % 16] + kSine[i + 1]);
      StepG<14>(c, d, a, b, x[(5 * i + 11) % 16] + kSine[i + 2]);
      StepG<20>(b, c, d, a, x[(5 * i + 16) % 16] + kSine[i + 3]);
    }
#pragma GCC unroll 4
    for (int i = 32; i < 48; i += 4) {
      StepH<4>(a, b, c, d, x[(3 * i + 5) % 16] + kSine[i]);
      StepH<11>(d, a, b, c, x[(3 * i + 8) % 16] + kSine[i + 1]);
      StepH<16>(c, d, a, b, x[(3 * i + 11) % 16] + kSine[i + 2]);
      StepH<23>(b, c, d, a, x[(3 * i + 14) % 16] + kSine[i + 3]);
    }
#pragma GCC unroll 4
    for (int i = 48; i < 64; i += 4) {
      StepI<6>(a, b, c, d, x[(7 * i) % 16] + kSine[i]);
      StepI<10>(d, a, b, c, x[(7 * i + 7) % 16] + kSine[i + 1]);
      StepI<15>(c, d, a, b, x[(7 * i + 14) % 16] + kSine[i + 2]);
      StepI<21>(b, c, d, a, x[(7 * i + 21) % 16] + kSine[i + 3]);
    }
    // Each group of four steps brings the roles back to their start, so a to d line up with
    // state[0] to state[3] here.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  }
  // x still holds the last block's message words, which may be secret.
  SecureWipe(x, sizeof(x));
}

}  // namespace

Md5::~Md5() { SecureWipe(this, sizeof(*this)); }

void Md5::Start() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  blocks_.Reset();
}

void Md5::Add(const uint8_t* data, size_t len) {
  blocks_.Add(data, len, [this](const uint8_t* blocks, size_t count) { Md5Blocks(state_, blocks, count); });
}

void Md5::Finish(uint8_t digest[kDigestSize]) {
  // Padding must run before state_ is read: it compresses the final block, or two when 56 or more
  // bytes are buffered.
  blocks_.Pad(MdBlockBuffer::LengthOrder::LittleEndian,
              [this](const uint8_t* blocks, size_t count) { Md5Blocks(state_, blocks, count); });
  for (int i = 0; i < 4; ++i) StoreLe32(digest + 4 * i, state_[i]);
  SecureWipe(this, sizeof(*this));
}

void Md5::Digest(const uint8_t* data, size_t len, uint8_t digest[kDigestSize]) {
  Md5 md5;
  md5.Add(data, len);
  md5.Finish(digest);
}

}  // namespace vesk
