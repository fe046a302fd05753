/*
 * Hashes a message with SHA-256 in incremental pieces. Add passes data through the block buffer,
 * which hands whole 64-byte blocks to the kernel picked at construction, and the kernel updates
 * state_. Finish pads, runs the last blocks and writes the digest, then wipes the state, so Start
 * must come before the next message.
 */
#include "libvesk/src/crypto/sha256.h"

#include <cstring>

#include "libvesk/src/crypto/sha256_constants.h"
#include "libvesk/src/crypto/wipe.h"

namespace vesk {
namespace {

// n must stay within 1 to 31: with 0 the left shift would be by 32 bits, which is undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline uint32_t LoadBe32(const uint8_t* p) {
  // The casts come before the shifts because a byte promotes to signed int, where 0x80 << 24 does
  // not fit.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void StoreBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace

Sha256::~Sha256() {
  SecureWipe(state_, sizeof(state_));
  SecureWipe(&blocks_, sizeof(blocks_));
}

void Sha256::Start() {
  static constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(state_, kInitial, sizeof(state_));
  blocks_.Reset();
}

void Sha256BlocksPortable(uint32_t state[8], const uint8_t* blocks, size_t count) {
  uint32_t w[64];
  for (; count > 0; --count, blocks += 64) {
    for (int i = 0; i < 16; ++i) w[i] = LoadBe32(blocks + 4 * i);
    // Each schedule word depends on words 2, 7, 15 and 16 places back, so the order must ascend.
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      // The e, f, g term takes the bit of f where e has a 1 and the bit of g where it has a 0.
      const uint32_t t1 =
          h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + (g ^ (e & (f ^ g))) + kSha256RoundConstants[i] + w[i];
      // The last term is the bitwise majority of a, b and c.
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) | (c & (a | b)));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
  SecureWipe(w, sizeof(w));
}

Sha256Blocks Sha256BestBlocks() {
  // The static local makes the processor probe run once, on the first call.
  static const Sha256Blocks best = Sha256ShaNiAvailable() ? &Sha256BlocksShaNi : &Sha256BlocksPortable;
  return best;
}

void Sha256::Add(const uint8_t* data, size_t len) {
  blocks_.Add(data, len, [this](const uint8_t* blocks, size_t count) { blocks_fn_(state_, blocks, count); });
}

void Sha256::Finish(uint8_t digest[kDigestSize]) {
  // Padding still runs the kernel, so state_ holds the digest only after this call.
  blocks_.Pad(MdBlockBuffer::LengthOrder::BigEndian,
              [this](const uint8_t* blocks, size_t count) { blocks_fn_(state_, blocks, count); });
  for (int i = 0; i < 8; ++i) StoreBe32(digest + 4 * i, state_[i]);
  SecureWipe(state_, sizeof(state_));
  SecureWipe(&blocks_, sizeof(blocks_));
}

void Sha256::Digest(const uint8_t* data, size_t len, uint8_t digest[kDigestSize]) {
  Sha256 sha;
  sha.Add(data, len);
  sha.Finish(digest);
}

}  // namespace vesk
