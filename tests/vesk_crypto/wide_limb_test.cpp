// The 128-bit number of 32-bit builds against the compiler's unsigned __int128, on the values
// where carries and borrows cross the 32- and 64-bit boundaries and on seeded random pairs.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "libvesk/src/crypto/wide_limb.h"

namespace vesk::test {
namespace {

using mp::PortableWide;
__extension__ typedef unsigned __int128 Native;

Native ToNative(PortableWide x) { return (Native(x.high()) << 64) | x.low(); }
PortableWide FromNative(Native x) { return {uint64_t(x >> 64), uint64_t(x)}; }

std::vector<Native> Operands() {
  const uint64_t edges[] = {0, 1, 2, 0xffffffffu, 0x100000000u, 0x8000000000000000u, ~uint64_t(0) - 1, ~uint64_t(0)};
  std::vector<Native> values;
  for (uint64_t high : edges) {
    for (uint64_t low : edges) values.push_back((Native(high) << 64) | low);
  }
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 64; ++i) {
    const uint64_t high = random();
    // Short numbers too: division by one limb is what the arithmetic uses most.
    values.push_back((Native(i % 2 == 0 ? high : 0) << 64) | random());
  }
  return values;
}

TEST(PortableWide, ArithmeticMatchesTheBuiltInType) {
  const std::vector<Native> values = Operands();
  for (Native a : values) {
    for (Native b : values) {
      const PortableWide x = FromNative(a), y = FromNative(b);
      SCOPED_TRACE(testing::Message() << std::hex << x.high() << ':' << x.low() << " and " << y.high() << ':'
                                      << y.low());
      ASSERT_TRUE(ToNative(x + y) == a + b);
      ASSERT_TRUE(ToNative(x - y) == a - b);
      ASSERT_TRUE(ToNative(x * y) == a * b);
      ASSERT_TRUE(ToNative(x | y) == (a | b));
      ASSERT_EQ(x < y, a < b);
      ASSERT_EQ(x == y, a == b);
      ASSERT_EQ(x >= y, a >= b);
      if (b != 0) {
        ASSERT_TRUE(ToNative(x / y) == a / b);
        ASSERT_TRUE(ToNative(x % y) == a % b);
      }
    }
  }
}

TEST(PortableWide, ShiftsAcrossTheLimbBoundary) {
  for (Native a : Operands()) {
    for (size_t n : {0, 1, 31, 32, 63, 64, 65, 96, 127}) {
      const PortableWide x = FromNative(a);
      ASSERT_TRUE(ToNative(x << n) == a << n) << n;
      ASSERT_TRUE(ToNative(x >> n) == a >> n) << n;
    }
  }
}

// The forms the limb code writes: a full product of two limbs, a carry taken from the top,
// a borrow read from the top bit of a wrapped difference.
TEST(PortableWide, LimbIdioms) {
  const uint64_t all = ~uint64_t(0);
  const PortableWide square = PortableWide(all) * all;  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
  EXPECT_EQ(square.high(), all - 1);
  EXPECT_EQ(square.low(), 1u);

  PortableWide carry = PortableWide(all) + all;
  EXPECT_EQ(uint64_t(carry), all - 1);
  carry >>= 64;
  EXPECT_EQ(uint64_t(carry), 1u);

  const PortableWide diff = PortableWide(3) - 5 - 1;
  EXPECT_EQ(uint64_t(diff >> 127), 1u);
  EXPECT_EQ(uint64_t(diff), all - 2);

  PortableWide q = (PortableWide(7) << 64 | 9) / 8;
  EXPECT_EQ(q.high(), 0u);
  EXPECT_EQ(q.low(), (uint64_t(7) << 61) + 1);
  EXPECT_TRUE(--q < PortableWide(uint64_t(7) << 61 | 1));
}

}  // namespace
}  // namespace vesk::test
