// The multi-precision layer against OpenSSL's BIGNUM, for every limb count up to 2048 bits:
// every Montgomery kernel the processor has (portable C always), exponentiation, and both
// reductions.
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <random>

#include "libvesk/src/crypto/divide_vartime.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"
#include "libvesk/src/crypto/reduce_bitwise.h"
#include "tests/vesk_crypto/mont_kernels.h"

namespace vesk::test {
namespace {

using mp::kMaxLimbs;
using mp::Limb;

// A Bn made inside a call's argument list is freed at the end of the full expression, so the raw
// pointers taken from such temporaries stay valid for the whole OpenSSL call.
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

// Limbs are stored least significant first, each in host (little-endian) order.
Bn ToBn(const Limb* x, size_t n) { return Bn(BN_lebin2bn(reinterpret_cast<const uint8_t*>(x), int(n * 8), nullptr)); }

// Pads with zeros up to n limbs, so results compare equal to the fixed-length output of the code
// under test. BN_bn2lebinpad returns -1 when the value does not fit, which fails the expectation
// instead of passing a truncated number on.
std::vector<Limb> FromBn(const BIGNUM* bn, size_t n) {
  std::vector<Limb> out(n);
  EXPECT_EQ(BN_bn2lebinpad(bn, reinterpret_cast<uint8_t*>(out.data()), int(n * 8)), int(n * 8));
  return out;
}

class Arith : public ::testing::Test {
 protected:
  // A fixed seed makes failures repeatable. GoogleTest builds a new fixture for each test, so
  // every test starts from the same sequence, whichever tests ran before it.
  std::mt19937_64 rng_{12345};
  std::unique_ptr<BN_CTX, CtxFree> ctx_{BN_CTX_new()};

  std::vector<Limb> Random(size_t n) {
    std::vector<Limb> x(n);
    for (Limb& limb : x) limb = rng_();
    return x;
  }
  // Odd, top limb non-zero; now and then a top limb of 1 or an all-ones modulus.
  std::vector<Limb> RandomModulus(size_t n, int variant) {
    std::vector<Limb> m = Random(n);
    if (variant == 1) m[n - 1] = 1;
    if (variant == 2) m.assign(n, ~Limb(0));
    // Keeps the top limb non-zero, so that the modulus really takes n limbs; MontgomeryInit counts
    // limbs without leading zeros, as the last test shows.
    m[n - 1] |= 1;
    m[0] |= 1;
    // With one limb, variant 1 yields the modulus 1, which MontgomeryInit refuses. 3 is the
    // smallest modulus it takes.
    if (n == 1 && m[0] < 3) m[0] = 3;
    return m;
  }
  // The result has the length of m, whatever the length of x.
  std::vector<Limb> Mod(const std::vector<Limb>& x, const std::vector<Limb>& m) {
    Bn r(BN_new());
    BN_mod(r.get(), ToBn(x.data(), x.size()).get(), ToBn(m.data(), m.size()).get(), ctx_.get());
    return FromBn(r.get(), m.size());
  }
  // a * b / R mod m with R = 2^(64n).
  std::vector<Limb> MontgomeryProduct(const std::vector<Limb>& a, const std::vector<Limb>& b,
                                      const std::vector<Limb>& m) {
    const size_t n = m.size();
    const Bn bm = ToBn(m.data(), n);
    Bn rInverse(BN_new()), product(BN_new());
    // Setting bit 64n of a fresh zero gives R itself, which is then inverted in place. The inverse
    // exists because m is odd and R is a power of two. For one limb and m = 3, R = 2^64 leaves 1,
    // its inverse is 1, and a = b = 2 gives 4 mod 3 = 1.
    BN_set_bit(rInverse.get(), int(64 * n));
    BN_mod_inverse(rInverse.get(), rInverse.get(), bm.get(), ctx_.get());
    BN_mod_mul(product.get(), ToBn(a.data(), n).get(), ToBn(b.data(), n).get(), bm.get(), ctx_.get());
    BN_mod_mul(product.get(), product.get(), rInverse.get(), bm.get(), ctx_.get());
    return FromBn(product.get(), n);
  }
};

// Products and squares on every kernel, single and in pairs (two moduli of the same length,
// the paired kernels' case), for every length.
TEST_F(Arith, MontgomeryKernelsMatchOpenSslForEveryLength) {
  for (mp::MontKernel kernel : AvailableMontKernels()) {
    ScopedMontKernel active(kernel);
    for (size_t n = 1; n <= kMaxLimbs; ++n) {
      for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(testing::Message() << mp::MontKernelName(kernel) << ", " << n << " limbs, modulus variant "
                                        << variant);
        // The two moduli are of different kinds: variant 2, all ones, is paired with variant 0, a
        // random one. A paired kernel that mixed up its two moduli would then give wrong products.
        const std::vector<Limb> m[2] = {RandomModulus(n, variant), RandomModulus(n, (variant + 1) % 3)};
        mp::MontgomeryModulus mod[2];
        ASSERT_TRUE(mp::MontgomeryInit(mod[0], m[0].data(), n));
        ASSERT_TRUE(mp::MontgomeryInit(mod[1], m[1].data(), n));
        const std::vector<Limb> a[2] = {Mod(Random(n), m[0]), Mod(Random(n), m[1])};
        const std::vector<Limb> b[2] = {Mod(Random(n), m[0]), Mod(Random(n), m[1])};
        const std::vector<Limb> unreduced = Random(n);  // any a < R is allowed in a product
        std::vector<Limb> r(n);

        // Results are compared limb by limb, so a kernel has to return the fully reduced value; r
        // + m would be congruent and still fail.
        mp::MontMul(r.data(), a[0].data(), b[0].data(), mod[0]);
        EXPECT_EQ(r, MontgomeryProduct(a[0], b[0], m[0]));
        mp::MontSqr(r.data(), a[0].data(), mod[0]);
        EXPECT_EQ(r, MontgomeryProduct(a[0], a[0], m[0]));
        mp::MontMul(r.data(), unreduced.data(), b[0].data(), mod[0]);
        EXPECT_EQ(r, MontgomeryProduct(Mod(unreduced, m[0]), b[0], m[0]));

        std::vector<Limb> pair[2] = {std::vector<Limb>(n), std::vector<Limb>(n)};
        Limb* const results[2] = {pair[0].data(), pair[1].data()};
        const Limb* const as[2] = {a[0].data(), a[1].data()};
        const Limb* const bs[2] = {b[0].data(), b[1].data()};
        const mp::MontgomeryModulus* const moduli[2] = {&mod[0], &mod[1]};
        mp::MontMulPair(results, as, bs, moduli);
        for (size_t k = 0; k < 2; ++k) EXPECT_EQ(pair[k], MontgomeryProduct(a[k], b[k], m[k])) << "pair " << k;
        mp::MontSqrPair(results, as, moduli);
        for (size_t k = 0; k < 2; ++k) EXPECT_EQ(pair[k], MontgomeryProduct(a[k], a[k], m[k])) << "pair " << k;
      }
    }
  }
}

// Every length from one limb to 2048 bits, on every kernel: BN_mod_exp's result, and the same
// result from every kernel for the same operands.
TEST_F(Arith, ExponentiationMatchesOpenSslAndAgreesAcrossKernels) {
  const std::vector<mp::MontKernel> kernels = AvailableMontKernels();
  for (size_t n = 1; n <= kMaxLimbs; ++n) {
    // The length picks the kind of modulus: one limb gives 3, two limbs all ones, three limbs a
    // random one, and so on in turn.
    const std::vector<Limb> m = RandomModulus(n, int(n % 3));
    mp::MontgomeryModulus mod, publicMod;
    ASSERT_TRUE(mp::MontgomeryInit(mod, m.data(), n));
    // The second modulus is set up by the variable-time path and used by ModExpVartime alone, so
    // both initialisations are tested through the results they lead to.
    ASSERT_TRUE(mp::MontgomeryInitVartime(publicMod, m.data(), n));
    // The base need not be reduced; a reduced one takes the kernels' own paths.
    for (const std::vector<Limb>& base : {Random(n), Mod(Random(n), m)}) {
      for (size_t expLimbs : {size_t(0), size_t(1), n}) {
        std::vector<Limb> e = Random(expLimbs);
        // Short exponents are widened with zero limbs, since both functions are told to read n
        // limbs. An exponent of no limbs thus becomes zero, and the expected result is 1.
        e.resize(n, 0);
        Bn expected(BN_new());
        BN_mod_exp(expected.get(), ToBn(base.data(), n).get(), ToBn(e.data(), n).get(), ToBn(m.data(), n).get(),
                   ctx_.get());
        const std::vector<Limb> want = FromBn(expected.get(), n);
        std::vector<Limb> first;
        for (mp::MontKernel kernel : kernels) {
          SCOPED_TRACE(testing::Message()
                       << mp::MontKernelName(kernel) << ", " << n << " limbs, exponent of " << expLimbs << " limbs");
          ScopedMontKernel active(kernel);
          std::vector<Limb> r(n), rVartime(n);
          // 64 * n is the full width of the exponent, leading zero limbs included, not its actual
          // bit length.
          mp::ModExpConstTime(r.data(), base.data(), e.data(), n, 64 * n, mod);
          mp::ModExpVartime(rVartime.data(), base.data(), e.data(), n, publicMod);
          EXPECT_EQ(r, want);
          EXPECT_EQ(rVartime, want);
          // Empty only before the first kernel has run, as r has at least one limb.
          if (first.empty()) first = r;
          EXPECT_EQ(r, first) << "differs from the " << mp::MontKernelName(kernels[0]) << " kernel";
        }
      }
    }
  }
}

// The CRT pair on every kernel: prime-sized moduli of equal and of different lengths, all-ones
// moduli (every digit carries), bases 0 (a result equal to the modulus before the last
// reduction), m - 1 and random, exponents empty, random and all ones.
TEST_F(Arith, ExponentiationPairsMatchOpenSslOnEveryKernel) {
  // Unequal sizes come with the longer modulus first and with it second, so neither position is
  // assumed to hold the larger one.
  const std::pair<size_t, size_t> sizes[] = {{1, 1}, {2, 1}, {5, 5}, {8, 7}, {9, 16}, {16, 16}, {16, 15}};
  for (mp::MontKernel kernel : AvailableMontKernels()) {
    ScopedMontKernel active(kernel);
    for (const auto& [n0, n1] : sizes) {
      for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(testing::Message() << mp::MontKernelName(kernel) << ", " << n0 << " and " << n1
                                        << " limbs, modulus variant " << variant);
        const size_t ns[2] = {n0, n1};
        // Both exponents are passed with one common length. For sizes 9 and 16 each has 16 limbs,
        // so the 9-limb modulus gets an exponent longer than itself.
        const size_t en = std::max(n0, n1);
        std::vector<Limb> m[2], base[2], e[2], r[2];
        mp::MontgomeryModulus mod[2];
        for (size_t k = 0; k < 2; ++k) {
          m[k] = RandomModulus(ns[k], variant);
          ASSERT_TRUE(mp::MontgomeryInit(mod[k], m[k].data(), ns[k]));
          r[k].assign(ns[k], 0);
        }
        for (int baseCase = 0; baseCase < 3; ++baseCase) {
          for (int expCase = 0; expCase < 3; ++expCase) {
            for (size_t k = 0; k < 2; ++k) {
              base[k] = baseCase == 2 ? Mod(Random(ns[k]), m[k]) : std::vector<Limb>(ns[k], 0);
              if (baseCase == 1) {
                base[k] = m[k];
                // The low limb is at least 1, so nothing has to be borrowed from the next limb.
                // The base is then -1 modulo m: an all-ones exponent, being odd, must give m - 1,
                // and an empty one must give 1.
                base[k][0] -= 1;  // m is odd
              }
              // With base 0 the zero exponent is a case of its own: BN_mod_exp takes 0^0 as 1, and
              // the pair function must agree.
              e[k] = expCase == 0   ? std::vector<Limb>(en, 0)
                     : expCase == 1 ? Random(en)
                                    : std::vector<Limb>(en, ~Limb(0));
            }
            Limb* const results[2] = {r[0].data(), r[1].data()};
            const Limb* const bases[2] = {base[0].data(), base[1].data()};
            const Limb* const exponents[2] = {e[0].data(), e[1].data()};
            const mp::MontgomeryModulus* const moduli[2] = {&mod[0], &mod[1]};
            mp::ModExpConstTimePair(results, bases, exponents, en, 64 * en, moduli);
            for (size_t k = 0; k < 2; ++k) {
              Bn expected(BN_new());
              BN_mod_exp(expected.get(), ToBn(base[k].data(), ns[k]).get(), ToBn(e[k].data(), en).get(),
                         ToBn(m[k].data(), ns[k]).get(), ctx_.get());
              EXPECT_EQ(r[k], FromBn(expected.get(), ns[k]))
                  << "base case " << baseCase << ", exponent case " << expCase << ", modulus " << k;
            }
          }
        }
      }
    }
  }
}

TEST_F(Arith, ReductionsMatchOpenSsl) {
  for (size_t n : {1, 2, 7, 8, 16, 32}) {
    // Longer than a double-length product, so the reductions cannot rely on x being below m * R.
    const std::vector<Limb> x = Random(2 * n + 3);
    const std::vector<Limb> odd = RandomModulus(n, 0);
    std::vector<Limb> even = odd;
    // Clears the low bit, which is set in every modulus from RandomModulus, and so gives odd - 1.
    // Only ReduceBitwise is run on it, because a Montgomery modulus has to be odd.
    even[0] ^= 1;
    mp::MontgomeryModulus mod;
    ASSERT_TRUE(mp::MontgomeryInit(mod, odd.data(), n));
    std::vector<Limb> r(n);
    mp::ReduceLong(r.data(), x.data(), x.size(), mod);
    EXPECT_EQ(r, Mod(x, odd)) << n;
    for (const auto& m : {odd, even}) {
      ASSERT_TRUE(mp::ReduceBitwise(r.data(), x.data(), x.size(), m.data(), n));
      EXPECT_EQ(r, Mod(x, m)) << n;
    }
  }
}

// Long division on public numbers: divisors whose top limb is small or all ones (the quotient
// estimate is then off the most), dividends shorter and longer than the divisor.
TEST_F(Arith, LongDivisionMatchesOpenSsl) {
  for (size_t mn : {1, 2, 3, 16, 31, 32}) {
    for (int variant = 0; variant < 3; ++variant) {
      // No low bit is forced here, so even divisors occur too: plain division, unlike the
      // Montgomery code, does not need an odd one.
      std::vector<Limb> m = Random(mn);
      if (variant == 1) m[mn - 1] = 1;
      if (variant == 2) m[mn - 1] = ~Limb(0);
      // For a divisor of 16 limbs the dividends have 1, 16, 17 and 33. The one-limb dividend is
      // shorter than the divisor, so x has to come back padded with zeros to mn limbs.
      for (size_t xn : {size_t(1), mn, mn + 1, 2 * mn + 1}) {
        SCOPED_TRACE(testing::Message() << xn << " by " << mn << " limbs, variant " << variant);
        std::vector<Limb> x = Random(xn);
        if (variant == 2) x.back() = ~Limb(0);
        std::vector<Limb> r(mn);
        mp::ReduceVartime(r.data(), x.data(), xn, m.data(), mn);
        EXPECT_EQ(r, Mod(x, m));
      }
    }
    // Both ways to R^2 agree.
    const std::vector<Limb> odd = RandomModulus(mn, 0);
    mp::MontgomeryModulus constTime, vartime;
    ASSERT_TRUE(mp::MontgomeryInit(constTime, odd.data(), mn));
    ASSERT_TRUE(mp::MontgomeryInitVartime(vartime, odd.data(), mn));
    // Only the first mn limbs of r2 are compared, the length of this modulus.
    EXPECT_EQ(std::vector<Limb>(vartime.r2, vartime.r2 + mn), std::vector<Limb>(constTime.r2, constTime.r2 + mn));
  }
}

TEST(ArithModulus, MontgomeryNeedsAnOddModulusAboveTwo) {
  // Limbs are given low first, so {4, 1} is 2^64 + 4 and {0, 1} is 2^64. All the values are even
  // except 1, which is odd but too small.
  const Limb values[][2] = {{0, 0}, {1, 0}, {2, 0}, {4, 1}, {0, 1}};
  mp::MontgomeryModulus mod;
  for (const auto& m : values) {
    EXPECT_FALSE(mp::MontgomeryInit(mod, m, 2)) << m[0] << " " << m[1];
    EXPECT_FALSE(mp::MontgomeryInitVartime(mod, m, 2)) << m[0] << " " << m[1];
  }
  const Limb three[2] = {3, 0};
  EXPECT_TRUE(mp::MontgomeryInit(mod, three, 2));
  // The zero high limb is not counted: a modulus passed as two limbs ends up with n = 1.
  EXPECT_EQ(mod.n, 1u);
  const Limb zero[1] = {0};
  Limb r[1];
  // A zero modulus has no remainder to give, so the call must report failure; r is not looked at.
  EXPECT_FALSE(mp::ReduceBitwise(r, three, 2, zero, 1));
}

}  // namespace
}  // namespace vesk::test
