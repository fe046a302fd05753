// RSA and PKCS#1 v1.5 of the engine against OpenSSL 3, over keys of both origins.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rsa.h>

#include <cstring>

#include "libvesk/src/crypto/pkcs1.h"
#include "libvesk/src/crypto/rsa.h"
#include "libvesk/src/crypto/rsa_keygen.h"
#include "tests/vesk_crypto/mont_kernels.h"
#include "tests/vesk_crypto/openssl_test_keys.h"
#include "tests/vesk_crypto/test_keys.h"

namespace vesk::test {
namespace {

// Sizes that are not a multiple of 8 leave the top byte of n partly empty: 508 bits still take 64
// bytes, with a first byte of 0x08 to 0x0F, and 1023 bits take 128, with a first byte of 0x40 to
// 0x7F.
const KeyCase kKeyCases[] = {
    {"OpenSsl512", kOpenSslKey512, 512},
    {"OpenSsl1023", kOpenSslKey1023, 1023},
    {"OpenSsl1024", kOpenSslKey1024, 1024},
    {"OpenSsl2048", kOpenSslKey2048, 2048},
    {"Ours508", nullptr, 508},
    {"Ours1023", nullptr, 1023},
    {"Ours1024", nullptr, 1024},
    {"Ours2048", nullptr, 2048},
};

// DER DigestInfo prefixes of PKCS #1 for MD5 and SHA-256.
const Bytes kMd5Prefix = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48,
                          0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
const Bytes kSha256Prefix = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                             0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RsaInterop : public ::testing::TestWithParam<KeyCase> {
 protected:
  const TestKey& key_ = GetTestKey(GetParam());
  // Members are initialised in the order of declaration, so key_ must stay above k_.
  const size_t k_ = RsaModulusBytes(key_.key.bits);

  Bytes Modulus() const { return Bytes(std::end(key_.key.modulus) - k_, std::end(key_.key.modulus)); }

  // Inputs below n: zero, one, n - 1 and random numbers with a zero top byte.
  std::vector<Bytes> BlocksBelowModulus() const {
    // The results for these three are known: 0 and 1 map to themselves under any exponent, and n -
    // 1, which is -1 mod n, does so because e and d are odd. All blocks are k_ bytes long, as
    // RSA_NO_PADDING requires.
    Bytes zero(k_, 0), one(k_, 0), nMinusOne = Modulus();
    one.back() = 1;
    nMinusOne.back() -= 1;  // n is odd
    std::vector<Bytes> blocks = {zero, one, nMinusOne};
    for (int i = 0; i < 3; ++i) {
      Bytes random = RandomBytes(k_);
      // The top byte of n is never zero, as k_ is the shortest length that holds n, so a number
      // with a zero there is below n for each key size.
      random[0] = 0;
      blocks.push_back(random);
    }
    return blocks;
  }

  Bytes OursPublic(const Bytes& in) const {
    Bytes out(kRsaMaxModulusBytes);
    size_t len = 0;
    EXPECT_EQ(RsaPublicBlock(key_.publicKey, in.data(), in.size(), out.data(), &len), ArithStatus::Ok);
    out.resize(len);
    return out;
  }

  Bytes OursPrivate(const Bytes& in) const {
    Bytes out(kRsaMaxModulusBytes);
    size_t len = 0;
    EXPECT_EQ(RsaPrivateBlock(key_.key, in.data(), in.size(), out.data(), &len), ArithStatus::Ok);
    out.resize(len);
    return out;
  }
};

TEST_P(RsaInterop, RawOperationsMatchOpenSslOnEveryKernel) {
  for (mp::MontKernel kernel : AvailableMontKernels()) {
    SCOPED_TRACE(mp::MontKernelName(kernel));
    // The kernel choice is shared state; the destructor puts the former one back at the end of
    // each round.
    ScopedMontKernel active(kernel);
    for (const Bytes& block : BlocksBelowModulus()) {
      const Bytes publicResult = OursPublic(block);
      // A refusal by OpenSSL gives an empty vector, which cannot equal the k_ bytes of our result.
      EXPECT_EQ(publicResult, OpenSslEncrypt(key_.openssl.get(), block, RSA_NO_PADDING));
      const Bytes privateResult = OursPrivate(block);
      EXPECT_EQ(privateResult, OpenSslDecrypt(key_.openssl.get(), block, RSA_NO_PADDING));
      // The round trip needs no reference: the private operation must return the block that went
      // in.
      EXPECT_EQ(OursPrivate(publicResult), block);
    }
  }
}

TEST_P(RsaInterop, SignaturesEqualOpenSslAndVerifyBothWays) {
  const Bytes message = RandomBytes(100);
  // The encoded lengths are 18 + 16 = 34 and 19 + 32 = 51 bytes, so both fit even the 64-byte
  // keys, which take up to 53.
  for (const Bytes& encoded : {Concat(kMd5Prefix, Md5Digest(message)), Concat(kSha256Prefix, Sha256Digest(message))}) {
    Bytes ours(kRsaMaxModulusBytes);
    size_t len = 0;
    ASSERT_EQ(Pkcs1SignBlock(key_.key, encoded.data(), encoded.size(), ours.data(), &len), ArithStatus::Ok);
    ASSERT_EQ(len, k_);
    ours.resize(len);
    // Type 1 padding is deterministic: both libraries must produce the same bytes.
    const Bytes theirs = OpenSslSign(key_.openssl.get(), encoded, RSA_PKCS1_PADDING);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(OpenSslVerifyRecover(key_.openssl.get(), ours, RSA_PKCS1_PADDING), encoded);

    Bytes recovered(kRsaMaxModulusBytes);
    // Recovers from OpenSSL's signature, while the check above gave ours to OpenSSL, so each
    // library reads the other's output.
    ASSERT_EQ(Pkcs1VerifyRecover(key_.publicKey, theirs.data(), theirs.size(), recovered.data(), &len),
              ArithStatus::Ok);
    recovered.resize(len);
    EXPECT_EQ(recovered, encoded);
  }
}

TEST_P(RsaInterop, EncryptionInteroperatesBothWays) {
  RandomGenerator random;
  random.SeedFromSystem();
  // k_ - 11 is the longest data a key takes, 53 bytes at 512 bits and 245 at 2048, and leaves the
  // minimum of eight padding bytes.
  for (const size_t dataLen : {size_t(1), size_t(16), k_ - 11}) {
    const Bytes data = RandomBytes(dataLen);
    Bytes ours(kRsaMaxModulusBytes);
    size_t len = 0;
    ASSERT_EQ(Pkcs1Encrypt(key_.publicKey, random, data.data(), data.size(), ours.data(), &len), ArithStatus::Ok);
    ours.resize(len);
    // Type 2 padding is random, so the two ciphertexts cannot be compared; each library has to
    // decrypt what the other produced.
    EXPECT_EQ(OpenSslDecrypt(key_.openssl.get(), ours, RSA_PKCS1_PADDING), data);

    const Bytes theirs = OpenSslEncrypt(key_.openssl.get(), data, RSA_PKCS1_PADDING);
    Bytes decrypted(kRsaMaxModulusBytes);
    ASSERT_EQ(Pkcs1Decrypt(key_.key, theirs.data(), theirs.size(), decrypted.data(), &len), ArithStatus::Ok);
    decrypted.resize(len);
    EXPECT_EQ(decrypted, data);
  }
}

TEST_P(RsaInterop, CompletionAndCoefficientReproduceTheKey) {
  RsaPrivateKey rebuilt = key_.key;
  // Overwriting the derived values with a pattern makes sure they are computed again and not just
  // left over from the copy.
  std::memset(rebuilt.primeExponent, 0xA5, sizeof(rebuilt.primeExponent));
  std::memset(rebuilt.coefficient, 0xA5, sizeof(rebuilt.coefficient));
  ASSERT_TRUE(CompletePrivateKey(rebuilt));
  ASSERT_TRUE(ComputeCoefficient(rebuilt));
  // Comparing the whole struct also shows that the modulus, primes and exponents came through
  // unchanged.
  EXPECT_EQ(0, std::memcmp(&rebuilt, &key_.key, sizeof(rebuilt)));
  EXPECT_TRUE(OpenSslAcceptsKey(key_.openssl.get()));
}

INSTANTIATE_TEST_SUITE_P(Keys, RsaInterop, ::testing::ValuesIn(kKeyCases),
                         [](const auto& row) { return KeyCaseName(row.param); });

// Keys of the engine's own generator: size, shape and OpenSSL's own checks.
class GeneratedKey : public ::testing::TestWithParam<uint32_t> {};

TEST_P(GeneratedKey, HasExactSizeLargerFirstPrimeAndPassesOpenSslChecks) {
  RsaPrivateKey key;
  ASSERT_TRUE(GenerateRsaKey(GetParam(), key));
  EXPECT_EQ(key.bits, GetParam());
  // Passing the key on as plain numbers lets OpenSSL judge it without relying on the engine's
  // arithmetic.
  const EvpKey openssl = ToOpenSslKey(key);
  EXPECT_EQ(EVP_PKEY_get_bits(openssl.get()), int(GetParam()));
  EXPECT_TRUE(OpenSslAcceptsKey(openssl.get()));
  // The fields are big-endian and equally wide, so memcmp compares the primes as numbers.
  EXPECT_GT(std::memcmp(key.prime[0], key.prime[1], kRsaMaxPrimeBytes), 0);
  const uint8_t* e = key.publicExponent;
  // The last three bytes of the field spell 65537, 0x010001.
  EXPECT_EQ(Bytes(e + 253, e + 256), (Bytes{0x01, 0x00, 0x01}));
}

// 508 is the smallest size accepted. The other three are odd, so their bits cannot be shared
// equally between two primes.
INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedKey, ::testing::Values(508u, 509u, 767u, 1023u),
                         [](const auto& row) { return "Bits" + std::to_string(row.param); });

// 507 and 2049 lie one step outside the range on either side, so a limit that is off by one shows
// up.
TEST(GenerateRsaKey, RefusesSizesOutsideTheRange) {
  RsaPrivateKey key;
  EXPECT_FALSE(GenerateRsaKey(507, key));
  EXPECT_FALSE(GenerateRsaKey(2049, key));
  EXPECT_FALSE(GenerateRsaKey(0, key));
}

}  // namespace
}  // namespace vesk::test
