// The software engine's random generator: seeding rules and its exact output stream.
#include <gtest/gtest.h>

#include "libvesk/src/crypto/random_generator.h"
#include "tests/vesk_crypto/openssl_rsa.h"

namespace vesk::test {
namespace {

// A refused draw is recorded as a test failure, and the buffer then still holds the 0xEE fill.
Bytes Draw(RandomGenerator& random, size_t len) {
  Bytes out(len, 0xEE);
  EXPECT_TRUE(random.Generate(out.data(), out.size()));
  return out;
}

// state += addend as 128-bit big-endian numbers.
void AddTo(Bytes& state, const Bytes& addend, unsigned carry = 0) {
  // Works from the last byte to the first. For 0xFF + 0 with carry 1 the sum is 0x100: the byte
  // becomes 0 and 1 moves on to the next. A carry out of the first byte is dropped, so the counter
  // wraps at 2^128. With a zero addend and carry 1 this is a plain increment.
  for (size_t i = 16; i-- > 0;) {
    const unsigned sum = state[i] + addend[i] + carry;
    state[i] = uint8_t(sum);
    carry = sum >> 8;
  }
}

TEST(RandomGenerator, RefusesToDrawUntil256SeedBytesWereMixedIn) {
  RandomGenerator random;
  uint8_t out[4] = {};
  EXPECT_FALSE(random.Generate(out, sizeof(out)));
  const Bytes seed = RandomBytes(16);
  for (int i = 0; i < 15; ++i) random.MixSeed(seed.data(), seed.size());
  EXPECT_FALSE(random.Generate(out, sizeof(out)));  // 240 of 256 bytes
  random.MixSeed(seed.data(), seed.size());
  EXPECT_TRUE(random.Generate(out, sizeof(out)));
  // Wiping also resets the seed count, so the generator refuses again until it is reseeded.
  random.Wipe();
  EXPECT_FALSE(random.Generate(out, sizeof(out)));
}

TEST(RandomGenerator, OneLongSeedCountsInFull) {
  RandomGenerator random;
  // The count goes by bytes, not by calls: 300 in one call pass the limit of 256.
  const Bytes seed = RandomBytes(300);
  random.MixSeed(seed.data(), seed.size());
  EXPECT_FALSE(random.NeedsSeed());
}

TEST(RandomGenerator, OutputIsMd5OfTheCounterThatSeedsWereAddedTo) {
  const Bytes seed = RandomBytes(16);
  RandomGenerator random;
  // 16 times 16 bytes reach the required 256 exactly. Because the seeds are equal, XOR in place of
  // addition would cancel the digests to zero and give a different stream.
  for (int i = 0; i < 16; ++i) random.MixSeed(seed.data(), seed.size());

  // State = 16 * MD5(seed); blocks are MD5(state), MD5(state + 1), ...
  Bytes state(16, 0);
  const Bytes seedDigest = Md5Digest(seed);
  for (int i = 0; i < 16; ++i) AddTo(state, seedDigest);
  Bytes expected = Md5Digest(state);
  // The counter goes up by one only after a block was hashed, so the first block comes from the
  // sum itself.
  AddTo(state, Bytes(16, 0), 1);
  const Bytes second = Md5Digest(state);
  expected.insert(expected.end(), second.begin(), second.end());

  EXPECT_EQ(Draw(random, 32), expected);
}

TEST(RandomGenerator, TwoDrawsOfTenBytesEqualOneOfTwenty) {
  const Bytes seed = RandomBytes(16);
  RandomGenerator split, whole;
  for (int i = 0; i < 16; ++i) {
    split.MixSeed(seed.data(), seed.size());
    whole.MixSeed(seed.data(), seed.size());
  }
  // A block has 16 bytes: the second draw must take the 6 left over from the first block, then 4
  // from the next.
  Bytes joined = Draw(split, 10);
  const Bytes rest = Draw(split, 10);
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined, Draw(whole, 20));
}

TEST(RandomGenerator, SeedFromSystemMakesItUsable) {
  RandomGenerator a, b;
  a.SeedFromSystem();
  b.SeedFromSystem();
  EXPECT_NE(Draw(a, 16), Draw(b, 16));
}

TEST(SystemRandom, FillsTheBuffer) {
  // Both buffers start as zeros, so a call that reports success without writing leaves them equal
  // and fails.
  Bytes a(64, 0), b(64, 0);
  ASSERT_TRUE(SystemRandom(a.data(), a.size()));
  ASSERT_TRUE(SystemRandom(b.data(), b.size()));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace vesk::test
