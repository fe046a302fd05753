// The exact recovery and size rules of PKCS#1 v1.5 blocks, on crafted blocks.
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "libvesk/src/crypto/pkcs1.h"
#include "libvesk/src/crypto/rsa.h"
#include "libvesk/src/crypto/rsa_keygen.h"
#include "tests/vesk_crypto/openssl_test_keys.h"
#include "tests/vesk_crypto/test_keys.h"

namespace vesk::test {
namespace {

// PKCS#1 v1.5 takes at least 11 of these bytes (two header bytes, eight of padding, one
// separator), which leaves the 53 data bytes that recur below.
constexpr size_t kK = 64;  // the 512-bit key's length in bytes

// A braced part such as {0} is one zero byte, not an empty vector, because vector prefers its
// initializer-list constructor. Use Repeat for runs.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }
// The values climb from 0x30 to 0x6F before repeating, so data recovered from a position one byte
// off does not compare equal.
Bytes Filler(size_t count) {  // data bytes, none zero
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = uint8_t(0x30 + i % 64);
  return out;
}

struct RecoveryCase {
  const char* name;
  Bytes block;  // exactly k bytes, below n
  ArithStatus expected;
  Bytes data;  // D when expected is Ok
};

// Private and Public are the bare RSA operations without any padding rules. Since each undoes the
// other, a test can craft a block, pass it through one of them, and know that the padding code
// under test will see exactly that block after applying the other.
class Pkcs1Rules : public ::testing::Test {
 protected:
  const TestKey& key_ = GetTestKey({"OpenSsl512", kOpenSslKey512, 512});

  Bytes Private(const Bytes& in) const {
    Bytes out(kRsaMaxModulusBytes);
    size_t len = 0;
    // EXPECT rather than ASSERT, because the ASSERT macros only work in functions that return
    // void.
    EXPECT_EQ(RsaPrivateBlock(key_.key, in.data(), in.size(), out.data(), &len), ArithStatus::Ok);
    out.resize(len);
    return out;
  }
  Bytes Public(const Bytes& in) const {
    Bytes out(kRsaMaxModulusBytes);
    size_t len = 0;
    EXPECT_EQ(RsaPublicBlock(key_.publicKey, in.data(), in.size(), out.data(), &len), ArithStatus::Ok);
    out.resize(len);
    return out;
  }
  Bytes Modulus() const { return Bytes(std::end(key_.key.modulus) - kK, std::end(key_.key.modulus)); }
};

// Each block adds up to 64 bytes, so only the structure can fail it: 2 + 8 + 1 + 53 is accepted,
// while 2 + 7 + 1 + 54 has one padding byte too few. Empty data is legal here. The block that
// starts with 1 is still below n, whose top byte is at least 0x80 at 512 bits, so it passes the
// raw operation and is refused for its format.
TEST_F(Pkcs1Rules, SignatureRecoveryFollowsTheType1Rules) {
  const RecoveryCase cases[] = {
      {"eight padding bytes", Join({{0, 1}, Repeat(0xFF, 8), {0}, Filler(53)}), ArithStatus::Ok, Filler(53)},
      {"empty data", Join({{0, 1}, Repeat(0xFF, 61), {0}}), ArithStatus::Ok, {}},
      {"data with zeros", Join({{0, 1}, Repeat(0xFF, 8), {0}, Repeat(0, 53)}), ArithStatus::Ok, Repeat(0, 53)},
      {"seven padding bytes", Join({{0, 1}, Repeat(0xFF, 7), {0}, Filler(54)}), ArithStatus::DataError, {}},
      {"no separator", Join({{0, 1}, Repeat(0xFF, 62)}), ArithStatus::DataError, {}},
      {"separator not zero", Join({{0, 1}, Repeat(0xFF, 8), {1}, Filler(53)}), ArithStatus::DataError, {}},
      {"block type 2", Join({{0, 2}, Repeat(0xFF, 8), {0}, Filler(53)}), ArithStatus::DataError, {}},
      {"leading byte not zero", Join({{1, 1}, Repeat(0xFF, 8), {0}, Filler(53)}), ArithStatus::DataError, {}},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.block.size(), kK);
    const Bytes signature = Private(c.block);
    // The 0xEE fill and the length of 999 make sure that a result was really written: the
    // empty-data case passes only if len is set to 0.
    Bytes out(kRsaMaxModulusBytes, 0xEE);
    size_t len = 999;
    EXPECT_EQ(Pkcs1VerifyRecover(key_.publicKey, signature.data(), signature.size(), out.data(), &len), c.expected);
    if (c.expected == ArithStatus::Ok) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + long(len)), c.data);
    }
  }
}

// The first zero after the header ends the padding and later zeros are data, so the block with 53
// zero data bytes comes back whole. Unlike type 1, a block with no data is refused: 2 + 60 + 1 + 1
// is accepted, 2 + 61 + 1 is not.
TEST_F(Pkcs1Rules, DecryptionRecoveryFollowsTheType2Rules) {
  const RecoveryCase cases[] = {
      {"eight padding bytes", Join({{0, 2}, Filler(8), {0}, Filler(53)}), ArithStatus::Ok, Filler(53)},
      {"one data byte", Join({{0, 2}, Filler(60), {0}, {0x42}}), ArithStatus::Ok, {0x42}},
      {"data with zeros", Join({{0, 2}, Filler(8), {0}, Repeat(0, 53)}), ArithStatus::Ok, Repeat(0, 53)},
      {"seven padding bytes", Join({{0, 2}, Filler(7), {0}, Filler(54)}), ArithStatus::DataError, {}},
      {"zero right after the header", Join({{0, 2, 0}, Filler(61)}), ArithStatus::DataError, {}},
      {"separator is the last byte", Join({{0, 2}, Filler(61), {0}}), ArithStatus::DataError, {}},
      {"no separator", Join({{0, 2}, Filler(62)}), ArithStatus::DataError, {}},
      {"block type 1", Join({{0, 1}, Repeat(0xFF, 8), {0}, Filler(53)}), ArithStatus::DataError, {}},
      {"leading byte not zero", Join({{1, 2}, Filler(8), {0}, Filler(53)}), ArithStatus::DataError, {}},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.block.size(), kK);
    // Encrypting the crafted block without padding makes the private operation inside Pkcs1Decrypt
    // bring back that very block.
    const Bytes ciphertext = Public(c.block);
    Bytes out(kRsaMaxModulusBytes, 0xEE);
    size_t len = 999;
    EXPECT_EQ(Pkcs1Decrypt(key_.key, ciphertext.data(), ciphertext.size(), out.data(), &len), c.expected);
    if (c.expected == ArithStatus::Ok) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + long(len)), c.data);
    }
  }
}

TEST_F(Pkcs1Rules, DataOfKMinus11BytesFitsAndKMinus10DoesNot) {
  RandomGenerator random;
  // Encryption draws its padding from the generator, and an unseeded one gives NeedsSeeding
  // instead of the statuses checked here.
  random.SeedFromSystem();
  Bytes out(kRsaMaxModulusBytes);
  size_t len = 0;
  // 64 - 11 = 53 bytes leave room for exactly eight padding bytes; 54 would leave seven.
  const Bytes fits = Filler(kK - 11), tooLong = Filler(kK - 10);
  EXPECT_EQ(Pkcs1SignBlock(key_.key, fits.data(), fits.size(), out.data(), &len), ArithStatus::Ok);
  EXPECT_EQ(Pkcs1SignBlock(key_.key, tooLong.data(), tooLong.size(), out.data(), &len), ArithStatus::LengthError);
  EXPECT_EQ(Pkcs1Encrypt(key_.publicKey, random, fits.data(), fits.size(), out.data(), &len), ArithStatus::Ok);
  EXPECT_EQ(Pkcs1Encrypt(key_.publicKey, random, tooLong.data(), tooLong.size(), out.data(), &len),
            ArithStatus::LengthError);
}

TEST_F(Pkcs1Rules, InputsOfNOrAboveAreDataErrorsAndLongerThanKLengthErrors) {
  Bytes nMinusOne = Modulus();
  // n is odd, so its last byte is at least 1 and no borrow is needed.
  nMinusOne.back() -= 1;
  // n itself is the smallest value that must be refused, and 64 bytes of 0xFF the largest that k
  // bytes can hold.
  const Bytes inputs[] = {Modulus(), Repeat(0xFF, kK)};
  Bytes out(kRsaMaxModulusBytes);
  size_t len = 0;
  for (const Bytes& in : inputs) {
    EXPECT_EQ(RsaPublicBlock(key_.publicKey, in.data(), in.size(), out.data(), &len), ArithStatus::DataError);
    EXPECT_EQ(RsaPrivateBlock(key_.key, in.data(), in.size(), out.data(), &len), ArithStatus::DataError);
    EXPECT_EQ(Pkcs1VerifyRecover(key_.publicKey, in.data(), in.size(), out.data(), &len), ArithStatus::DataError);
    EXPECT_EQ(Pkcs1Decrypt(key_.key, in.data(), in.size(), out.data(), &len), ArithStatus::DataError);
  }
  // Together with the refusal of n above, this pins the limit to the exact value.
  EXPECT_EQ(RsaPublicBlock(key_.publicKey, nMinusOne.data(), nMinusOne.size(), out.data(), &len), ArithStatus::Ok);

  // The length counts even when the value is in range: these 65 bytes hold n - 1, which was just
  // accepted as 64 bytes.
  const Bytes longer = Join({{0}, nMinusOne});  // the same number, one byte more than k
  EXPECT_EQ(RsaPublicBlock(key_.publicKey, longer.data(), longer.size(), out.data(), &len), ArithStatus::LengthError);
  EXPECT_EQ(RsaPrivateBlock(key_.key, longer.data(), longer.size(), out.data(), &len), ArithStatus::LengthError);
  EXPECT_EQ(Pkcs1VerifyRecover(key_.publicKey, longer.data(), longer.size(), out.data(), &len),
            ArithStatus::LengthError);
  EXPECT_EQ(Pkcs1Decrypt(key_.key, longer.data(), longer.size(), out.data(), &len), ArithStatus::LengthError);
}

// Input is a big-endian number, so 01 23 means 291 with or without the 62 zeros in front. Output,
// by contrast, keeps its leading zeros and is k bytes long.
TEST_F(Pkcs1Rules, ShortInputsReadAsNumbersWithoutLeadingZeros) {
  const Bytes shortInput = {0x01, 0x23};
  const Bytes padded = Join({Repeat(0, kK - 2), shortInput});
  EXPECT_EQ(Private(shortInput), Private(padded));
  EXPECT_EQ(Public(shortInput), Public(padded));
  EXPECT_EQ(Private(shortInput).size(), kK);
}

TEST_F(Pkcs1Rules, MalformedKeysAreRefused) {
  Bytes out(kRsaMaxModulusBytes);
  size_t len = 0;
  // A valid input, well below n, so each refusal below comes from the key.
  const uint8_t in[1] = {2};

  RsaPublicKey tooLarge = key_.publicKey;
  // One more than the largest size, 2048. The modulus bytes stay as they were, so the bits field
  // alone causes the refusal.
  tooLarge.bits = 2049;
  EXPECT_EQ(RsaPublicBlock(tooLarge, in, 1, out.data(), &len), ArithStatus::LengthError);

  RsaPublicKey evenModulus = key_.publicKey;
  // Montgomery reduction needs an odd modulus, as it uses an inverse modulo a power of two.
  evenModulus.modulus[kRsaMaxModulusBytes - 1] &= 0xFE;
  EXPECT_EQ(RsaPublicBlock(evenModulus, in, 1, out.data(), &len), ArithStatus::DataError);

  RsaPrivateKey zeroPrime = key_.key;
  std::memset(zeroPrime.prime[1], 0, kRsaMaxPrimeBytes);
  EXPECT_EQ(RsaPrivateBlock(zeroPrime, in, 1, out.data(), &len), ArithStatus::DataError);
}

// The k-byte message m with m = 0 mod p and m = -1 mod q: m = p * (q - p^-1 mod q).
Bytes CrtMessage(const uint8_t* pBytes, const uint8_t* qBytes) {
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  auto bn = [](BIGNUM* x) { return std::unique_ptr<BIGNUM, decltype(&BN_free)>(x, BN_free); };
  auto p = bn(BN_bin2bn(pBytes, int(kRsaMaxPrimeBytes), nullptr));
  auto q = bn(BN_bin2bn(qBytes, int(kRsaMaxPrimeBytes), nullptr));
  // With p = 5 and q = 7 the inverse is 3, the factor 7 - 3 = 4 and m = 20, which is 0 mod 5 and 6
  // mod 7. As the factor is below q, m is below n and fits in kK bytes.
  auto factor = bn(BN_mod_inverse(nullptr, p.get(), q.get(), ctx.get()));
  BN_sub(factor.get(), q.get(), factor.get());
  auto m = bn(BN_new());
  BN_mul(m.get(), p.get(), factor.get(), ctx.get());
  Bytes out(kK);
  BN_bn2binpad(m.get(), out.data(), int(kK));
  return out;
}

// Keys from elsewhere may hold the smaller prime first; the CRT result must not depend on it.
TEST_F(Pkcs1Rules, PrivateOperationWorksWithTheSmallerPrimeFirst) {
  RsaPrivateKey swapped = key_.key;
  // Each prime exponent belongs to its prime, so both pairs swap together. The coefficient is the
  // inverse of the second prime modulo the first and has to be computed again for the new order.
  std::swap(swapped.prime[0], swapped.prime[1]);
  std::swap(swapped.primeExponent[0], swapped.primeExponent[1]);
  ASSERT_TRUE(ComputeCoefficient(swapped));
  // memcmp orders the primes as numbers because both are big-endian and equally wide.
  ASSERT_LT(std::memcmp(swapped.prime[0], swapped.prime[1], kRsaMaxPrimeBytes), 0);
  // m = 0 mod P and m = -1 mod Q: then mQ - mP = Q - 1 > P, where a single correction by P
  // does not bring mP - mQ back into range.
  const Bytes m = CrtMessage(swapped.prime[0], swapped.prime[1]);
  // Encrypting m makes the private operation arrive at these residues. For 5 and 7 the difference
  // is 0 - 6 = -6; adding 5 once gives -1, still negative, and only a second addition gives 4.
  std::vector<Bytes> inputs = {Public(m)};
  for (int i = 0; i < 4; ++i) {
    inputs.push_back(RandomBytes(kK));
    // A zero top byte keeps the random number below n.
    inputs.back()[0] = 0;
  }
  for (const Bytes& in : inputs) {
    Bytes out(kRsaMaxModulusBytes);
    size_t len = 0;
    ASSERT_EQ(RsaPrivateBlock(swapped, in.data(), in.size(), out.data(), &len), ArithStatus::Ok);
    out.resize(len);
    // Private uses the key in its original order, so both orders must agree on each input.
    EXPECT_EQ(out, Private(in));
  }
  // Checks the original order against the known m as well, so that the two orders cannot merely
  // agree on a wrong answer.
  EXPECT_EQ(Private(inputs[0]), m);
}

TEST_F(Pkcs1Rules, CompletionRefusesKeysWhosePrimesDoNotMakeTheModulus) {
  RsaPrivateKey wrongModulus = key_.key;
  // Flipping bit 1 leaves bit 0 set, so the key cannot be refused merely for an even modulus.
  wrongModulus.modulus[kRsaMaxModulusBytes - 1] ^= 2;  // still odd
  EXPECT_FALSE(CompletePrivateKey(wrongModulus));

  RsaPrivateKey primeOfOne = key_.key;  // n = 1 * n: the product matches, but d mod 0 has no value
  std::memset(primeOfOne.prime[0], 0, kRsaMaxPrimeBytes);
  primeOfOne.prime[0][kRsaMaxPrimeBytes - 1] = 1;
  std::memset(primeOfOne.prime[1], 0, kRsaMaxPrimeBytes);
  // Both fields are right-aligned, so the last kK bytes of the modulus go to the last kK bytes of
  // the prime.
  std::memcpy(primeOfOne.prime[1] + kRsaMaxPrimeBytes - kK, primeOfOne.modulus + kRsaMaxModulusBytes - kK, kK);
  EXPECT_FALSE(CompletePrivateKey(primeOfOne));

  RsaPrivateKey zeroPrimes = key_.key;
  std::memset(zeroPrimes.prime, 0, sizeof(zeroPrimes.prime));
  EXPECT_FALSE(CompletePrivateKey(zeroPrimes));
}

// The padding bytes are the generator's bytes in order, zero bytes skipped.
TEST_F(Pkcs1Rules, EncryptionPaddingIsTheGeneratorStreamWithoutZeros) {
  const Bytes data = {0x42};
  // 64 bytes less two header bytes, the separator and one data byte leave 60 for padding.
  const size_t paddingLen = kK - 3 - data.size();
  // A seed whose stream has a zero byte inside the padding, so that the skipping shows.
  uint8_t seed[RandomGenerator::kSeedBytesNeeded] = {};
  Bytes stream;
  // For evenly spread output, about one seed in five has a zero among its first 60 bytes (1 -
  // (255/256)^60 is roughly 0.21), so the search ends after a few rounds.
  for (;; ++seed[0]) {
    RandomGenerator probe;
    probe.MixSeed(seed, sizeof(seed));
    // The 16 spare bytes replace the zeros that get skipped, so that 60 nonzero bytes can still be
    // collected.
    stream.assign(paddingLen + 16, 0);
    ASSERT_TRUE(probe.Generate(stream.data(), stream.size()));
    // Only a zero within the first paddingLen bytes counts, since encryption might never reach a
    // later one.
    if (std::find(stream.begin(), stream.begin() + long(paddingLen), 0) != stream.begin() + long(paddingLen)) break;
  }
  Bytes expectedPadding;
  for (uint8_t byte : stream) {
    if (byte != 0 && expectedPadding.size() < paddingLen) expectedPadding.push_back(byte);
  }

  // The probe has already used up part of its stream. A new generator with the same seed starts
  // that stream again, so the test also requires that Pkcs1Encrypt draws nothing ahead of the
  // padding.
  RandomGenerator random;
  random.MixSeed(seed, sizeof(seed));
  Bytes ciphertext(kRsaMaxModulusBytes);
  size_t len = 0;
  ASSERT_EQ(Pkcs1Encrypt(key_.publicKey, random, data.data(), data.size(), ciphertext.data(), &len), ArithStatus::Ok);
  ciphertext.resize(len);
  // Undoing the RSA step without removing the padding lays the whole block open: 2 + 60 + 1 + 1 =
  // 64 bytes.
  EXPECT_EQ(Private(ciphertext), Join({{0, 2}, expectedPadding, {0}, data}));
}

TEST_F(Pkcs1Rules, EncryptionWithAnUnseededGeneratorFails) {
  // Neither SeedFromSystem nor MixSeed is called. One data byte fits the key easily, so the
  // generator is the only reason to fail.
  RandomGenerator unseeded;
  const uint8_t data[1] = {1};
  Bytes out(kRsaMaxModulusBytes);
  size_t len = 0;
  EXPECT_EQ(Pkcs1Encrypt(key_.publicKey, unseeded, data, 1, out.data(), &len), ArithStatus::NeedsSeeding);
}

}  // namespace
}  // namespace vesk::test
