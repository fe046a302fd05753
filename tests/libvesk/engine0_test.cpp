/*
 * Exercises the software engine, entry 0 of the engine table, both through its function pointers
 * and through the library's public calls. One 512-bit key pair made from a PEM file serves the
 * suite; every test opens it afresh as a secret and a public handle between Crypt_Initialize and
 * Crypt_Done. The tests cover the size limits of signing and encryption, the refusal of wrong or
 * damaged keys, and the random generator, also across fork().
 */
#include "libvesk/include/vesk.h"
#include "libvesk/src/crypto/rsa_private_key_state.h"
#include "libvesk/src/engine/engine_table.h"
#include "tests/libvesk/test_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vesk {
namespace {

class SoftwareEngine : public ::testing::Test {
 protected:
  // release() hands the key over to the raw static pointer, so TearDownTestSuite has to free it.
  static void SetUpTestSuite() { key_ = test::LoadOpenSslKey(VESK_TEST_DATA "/signer512.pem").release(); }
  static void TearDownTestSuite() { EVP_PKEY_free(key_); }

  // The library must be initialised before a key is opened. Both handles come from the same key
  // pair, so what one signs or encrypts the other can verify or decrypt.
  void SetUp() override {
    ASSERT_EQ(Crypt_Initialize(), 0);
    ASSERT_EQ(test::OpenOnEngine0(test::RecordFromOpenSsl(key_, kTagSecretKey), CRYPT_KEY_SECRET, 7, "s", secret_), 0);
    ASSERT_EQ(test::OpenOnEngine0(test::RecordFromOpenSsl(key_, kTagPublicKey), CRYPT_KEY_PUBLIC, 7, "p", public_), 0);
  }
  // Handles are closed while the library is still initialised.
  void TearDown() override {
    Crypt_CloseKey(&secret_);
    Crypt_CloseKey(&public_);
    Crypt_Done();
  }

  const CryptEngine& engine() const { return Engines()[0]; }

  static EVP_PKEY* key_;
  CryptKeyHandle secret_{};
  CryptKeyHandle public_{};
};

EVP_PKEY* SoftwareEngine::key_ = nullptr;

TEST_F(SoftwareEngine, SignsUpToElevenBytesBelowTheModulus) {
  // 512 bits: k = 64, so a 53-byte encoded digest fits and 54 does not.
  std::vector<uint8_t> digest(54, 0x5A);
  // Six bytes more than the 64-byte signature: the result is placed at the end and the front
  // filled with zeros. Verification takes the value with or without those zeros.
  uint8_t value[70];
  ASSERT_EQ(engine().sign(digest.data(), 53, value, sizeof value, secret_), 0);
  EXPECT_EQ(std::vector<uint8_t>(value, value + 6), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(engine().verify(value, sizeof value, digest.data(), 53, public_), 0);
  EXPECT_EQ(engine().verify(value + 6, 64, digest.data(), 53, public_), 0);
  // The signature covers 53 bytes, so a digest one byte shorter must not match, though its bytes
  // are the same.
  EXPECT_EQ(engine().verify(value, sizeof value, digest.data(), 52, public_), CRYPT_ERR_BAD_SIGNATURE);
  EXPECT_EQ(engine().sign(digest.data(), 54, value, sizeof value, secret_), CRYPT_ERR_SIGN);
  // A buffer of 63 bytes cannot hold a 64-byte signature; this is reported as a length error,
  // unlike a digest that is too long.
  EXPECT_EQ(engine().sign(digest.data(), 53, value, 63, secret_), CRYPT_ERR_LENGTH);
}

TEST_F(SoftwareEngine, RefusesHandlesOfTheWrongKind) {
  uint8_t out[256];
  const uint8_t data[4] = {1, 2, 3, 4};
  KeyRecord record{};
  EXPECT_EQ(engine().sign(data, 4, out, sizeof out, public_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(engine().verify(data, 4, data, 4, secret_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(engine().export_secret(record, public_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(engine().export_public(record, secret_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(engine().public_encrypt(data, 4, out, sizeof out, secret_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(engine().private_decrypt(data, 4, out, sizeof out, public_), CRYPT_ERR_KEY_UNUSABLE);
  // The engine leaves these two entries null, so a caller going through the table has to test them
  // before calling.
  EXPECT_EQ(engine().import_secret, nullptr);
  EXPECT_EQ(engine().import_public, nullptr);
}

TEST_F(SoftwareEngine, EncryptsAndDecryptsBlocks) {
  const std::vector<uint8_t> message(53, 0x33);
  uint8_t block[64];
  // Encryption returns 0 on success, while decryption below returns the number of plain bytes.
  ASSERT_EQ(engine().public_encrypt(message.data(), 53, block, sizeof block, public_), 0);
  // The limit is the same as for signing: 64 - 11 = 53 message bytes. The block buffer must hold
  // all 64 bytes, even for a message of 10.
  EXPECT_EQ(engine().public_encrypt(message.data(), 54, block, sizeof block, public_), CRYPT_ERR_LENGTH);
  EXPECT_EQ(engine().public_encrypt(message.data(), 10, block, 63, public_), CRYPT_ERR_LENGTH);
  uint8_t plain[64];
  ASSERT_EQ(engine().private_decrypt(block, sizeof block, plain, sizeof plain, secret_), 53);
  EXPECT_EQ(std::vector<uint8_t>(plain, plain + 53), message);
  // A plain buffer one byte too small gives the same code as a damaged block, so the code alone
  // does not tell the two apart.
  EXPECT_EQ(engine().private_decrypt(block, sizeof block, plain, 52, secret_), CRYPT_ERR_DECRYPT);
  block[10] ^= 1;
  EXPECT_EQ(engine().private_decrypt(block, sizeof block, plain, sizeof plain, secret_), CRYPT_ERR_DECRYPT);
}

TEST_F(SoftwareEngine, ExportsWhatItOpened) {
  KeyRecord exported{};
  ASSERT_EQ(engine().export_secret(exported, secret_), 0);
  // Built anew from the OpenSSL key, so the comparison does not rest on the record that SetUp
  // opened. Whole arrays are compared, with the unused bytes around the numbers.
  const KeyRecord original = test::RecordFromOpenSsl(key_, kTagSecretKey);
  EXPECT_EQ(exported.bits, original.bits);
  EXPECT_EQ(0, std::memcmp(exported.n, original.n, sizeof exported.n));
  EXPECT_EQ(0, std::memcmp(exported.d, original.d, sizeof exported.d));
  EXPECT_EQ(0, std::memcmp(exported.p, original.p, sizeof exported.p));
  EXPECT_EQ(0, std::memcmp(exported.q, original.q, sizeof exported.q));
  EXPECT_EQ(0, std::memcmp(exported.u, original.u, sizeof exported.u));
}

TEST_F(SoftwareEngine, OpeningAnInconsistentKeyFails) {
  KeyRecord record = test::RecordFromOpenSsl(key_, kTagSecretKey);
  // The modulus is no longer the product of the two primes, which opening has to notice.
  record.n[255] ^= 2;
  CryptKeyHandle handle;
  EXPECT_EQ(test::OpenOnEngine0(record, CRYPT_KEY_SECRET, 1, "bad", handle), CRYPT_ERR_KEY_UNUSABLE);
  // A failed open still leaves a key object in the handle, so the caller must close it in this
  // case too.
  EXPECT_NE(handle.key, nullptr);
  EXPECT_EQ(Crypt_CloseKey(&handle), 0);
}

TEST_F(SoftwareEngine, GeneratesKeysOfTheAllowedSizes) {
  CryptKeyHandle secret, open;
  // 507 and 2049 lie just outside the accepted sizes, and 508 is the smallest one taken.
  EXPECT_EQ(Crypt_GenKey2(0, 9, "gen", &secret, &open, 507), CRYPT_ERR_LENGTH);
  EXPECT_EQ(Crypt_GenKey2(0, 9, "gen", &secret, &open, 2049), CRYPT_ERR_LENGTH);
  ASSERT_EQ(Crypt_GenKey2(0, 9, "a name longer than twenty-three", &secret, &open, 508), 0);
  EXPECT_EQ(secret.kind, CRYPT_KEY_SECRET);
  EXPECT_EQ(open.kind, CRYPT_KEY_PUBLIC);
  EXPECT_EQ(open.serial, 9u);
  // The name is cut to 23 characters plus the closing zero.
  EXPECT_STREQ(open.name, "a name longer than twen");
  // The pair reports two sizes: Crypt_GetKeyBits gives 512, the 64 whole bytes that 508 bits
  // occupy, while the control call gives the exact 508.
  EXPECT_EQ(Crypt_GetKeyBits(&secret), 512);
  EXPECT_EQ(Crypt_Ctrl_Ptr(0, CRYPT_CTRL_KEY_BITS, &open), 508);
  char block[512];
  // Crypt_Sign2 returns the length of the signature block, which the verification needs.
  const int written = Crypt_Sign2("g", 1, block, sizeof block, &secret);
  ASSERT_GT(written, 0);
  EXPECT_EQ(Crypt_Verify3("g", 1, block, written, &open), 0);
  EXPECT_EQ(Crypt_CloseKey(&secret), 0);
  EXPECT_EQ(Crypt_CloseKey(&open), 0);
}

// One signature that is right modulo one prime only gives n's factors away (gcd(s^e - m, n)).
// Whatever number the private operation works from is damaged in the key object (the numbers
// prepared when the key was opened), such a result must not leave the engine.
TEST_F(SoftwareEngine, AFaultyPrivateResultNeverLeaves) {
  std::vector<uint8_t> digest(34, 0x5A);
  uint8_t cipher[64];
  const std::vector<uint8_t> message(20, 0x33);
  // Made with the intact public key, so a decryption failure below can only come from the damaged
  // private key.
  ASSERT_EQ(engine().public_encrypt(message.data(), message.size(), cipher, sizeof cipher, public_), 0);
  using Damage = void (*)(PreparedPrivateKey&);
  // Each entry spoils one prepared number: the coefficient, the exponent for either prime, or a
  // value kept with either prime.
  const Damage damages[] = {
      [](PreparedPrivateKey& key) { key.coefficient[0] ^= 1; },
      [](PreparedPrivateKey& key) { key.primeExponent[0][0] ^= 2; },
      [](PreparedPrivateKey& key) { key.primeExponent[1][0] ^= 2; },
      [](PreparedPrivateKey& key) { key.prime[0].r2[0] ^= 1; },
      [](PreparedPrivateKey& key) { key.prime[1].r2[0] ^= 1; },
  };
  for (const Damage damage : damages) {
    CryptKeyHandle secret;
    // A new handle for every case, since the damage stays in the key object. It is done after
    // opening because opening would check or recompute the numbers.
    ASSERT_EQ(test::OpenOnEngine0(test::RecordFromOpenSsl(key_, kTagSecretKey), CRYPT_KEY_SECRET, 7, "s", secret), 0);
    // Relies on the engine keeping a PreparedPrivateKey behind the handle's untyped pointer.
    damage(*static_cast<PreparedPrivateKey*>(secret.key));
    uint8_t value[64];
    // The filler shows whether anything was written: after the error all 64 bytes must still be
    // 0xEE, so not even a partial result reaches the caller.
    std::memset(value, 0xEE, sizeof value);
    EXPECT_EQ(engine().sign(digest.data(), digest.size(), value, sizeof value, secret), CRYPT_ERR_SIGN);
    EXPECT_EQ(std::vector<uint8_t>(value, value + 64), std::vector<uint8_t>(64, 0xEE));
    uint8_t plain[64];
    std::memset(plain, 0xEE, sizeof plain);
    EXPECT_EQ(engine().private_decrypt(cipher, sizeof cipher, plain, sizeof plain, secret), CRYPT_ERR_DECRYPT);
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + 64), std::vector<uint8_t>(64, 0xEE));
    Crypt_CloseKey(&secret);
  }
}

// The coefficient stored with a key is not trusted: a wrong one is computed again on opening.
TEST_F(SoftwareEngine, OpeningComputesTheCoefficientAgain) {
  KeyRecord record = test::RecordFromOpenSsl(key_, kTagSecretKey);
  // Unlike a changed modulus, a wrong coefficient does not make opening fail, because it can be
  // derived from the primes. The export at the end must give the correct value, not the one passed
  // in.
  record.u[sizeof record.u - 1] ^= 1;
  CryptKeyHandle secret;
  ASSERT_EQ(test::OpenOnEngine0(record, CRYPT_KEY_SECRET, 7, "s", secret), 0);
  std::vector<uint8_t> digest(34, 0x5A);
  uint8_t value[64];
  ASSERT_EQ(engine().sign(digest.data(), digest.size(), value, sizeof value, secret), 0);
  EXPECT_EQ(engine().verify(value, sizeof value, digest.data(), digest.size(), public_), 0);
  KeyRecord exported{};
  ASSERT_EQ(engine().export_secret(exported, secret), 0);
  const KeyRecord original = test::RecordFromOpenSsl(key_, kTagSecretKey);
  EXPECT_EQ(0, std::memcmp(exported.u, original.u, sizeof exported.u));
  Crypt_CloseKey(&secret);
}

// After fork() parent and child hold the same generator state; the child must not repeat the
// parent's session keys, padding or random blocks.
TEST_F(SoftwareEngine, AForkedChildDrawsOtherBytesThanItsParent) {
  using Draw = std::vector<uint8_t>;
  // Draws 32 random bytes, then a 64-byte encrypted block. Message and key are the same in both
  // processes, so two blocks can differ only through their random padding. An empty result stands
  // for failure.
  const auto draw = [this] {
    Draw bytes(32 + 64);
    const std::vector<uint8_t> message(10, 0x44);
    const bool ok = engine().random(bytes.data(), 32) == 32 &&
                    engine().public_encrypt(message.data(), message.size(), bytes.data() + 32, 64, public_) == 0;
    if (!ok) bytes.clear();
    return bytes;
  };
  // The pipe has to exist before fork() so that both processes share it.
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Draw bytes = draw();
    const bool sent =
        !bytes.empty() && write(channel[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // _exit ends the child at once; returning would let it run the rest of the test program as a
    // second copy.
    _exit(sent ? 0 : 1);
  }
  // While the parent holds the write end open, read() would never see the end of the data and
  // would hang if the child failed.
  close(channel[1]);
  const Draw parent = draw();
  Draw fromChild(32 + 64);
  size_t got = 0;
  // A pipe may deliver the 96 bytes in pieces, so reading goes on until all have come, or until
  // the end or an error.
  for (ssize_t n;
       got < fromChild.size() && (n = read(channel[0], fromChild.data() + got, fromChild.size() - got)) > 0;) {
    got += static_cast<size_t>(n);
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, fromChild.size());
  ASSERT_EQ(parent.size(), fromChild.size());
  // The two parts are compared separately, since a difference in one would otherwise hide a
  // repetition in the other.
  EXPECT_NE(Draw(parent.begin(), parent.begin() + 32), Draw(fromChild.begin(), fromChild.begin() + 32));
  EXPECT_NE(Draw(parent.begin() + 32, parent.end()), Draw(fromChild.begin() + 32, fromChild.end()));
}

TEST_F(SoftwareEngine, RandomBytesComeFromTheSeededGenerator) {
  uint8_t bytes[32] = {};
  // The call returns the number of bytes produced. Random output of 32 zeros is possible in
  // theory, with a chance of 1 in 2^256.
  EXPECT_EQ(engine().random(bytes, sizeof bytes), 32);
  EXPECT_NE(std::vector<uint8_t>(bytes, bytes + 32), std::vector<uint8_t>(32, 0));
}

}  // namespace
}  // namespace vesk
