// IDEA against the published vector and libgcrypt; the PGP-style CFB and its resynchronisation
// against libgcrypt's CFB mode with gcry_cipher_sync.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "libvesk/src/crypto/idea.h"
#include "libvesk/src/crypto/idea_cfb.h"
#include "tests/vesk_crypto/openssl_rsa.h"

namespace vesk::test {
namespace {

// One libgcrypt IDEA handle in ECB or CFB mode, IV zero.
class GcryptIdea {
 public:
  GcryptIdea(int mode, const Bytes& key) {
    if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt");
    // ENABLE_SYNC makes gcry_cipher_sync the OpenPGP resynchronisation; without it sync does nothing.
    EXPECT_EQ(gcry_cipher_open(&handle_, GCRY_CIPHER_IDEA, mode, GCRY_CIPHER_ENABLE_SYNC), 0u);
    EXPECT_EQ(gcry_cipher_setkey(handle_, key.data(), key.size()), 0u);
  }
  ~GcryptIdea() { gcry_cipher_close(handle_); }
  GcryptIdea(const GcryptIdea&) = delete;
  GcryptIdea& operator=(const GcryptIdea&) = delete;

  void SetIv(const Bytes& iv) { EXPECT_EQ(gcry_cipher_setiv(handle_, iv.data(), iv.size()), 0u); }
  void Encrypt(uint8_t* data, size_t len) { EXPECT_EQ(gcry_cipher_encrypt(handle_, data, len, nullptr, 0), 0u); }
  void Decrypt(uint8_t* data, size_t len) { EXPECT_EQ(gcry_cipher_decrypt(handle_, data, len, nullptr, 0), 0u); }
  void Sync() { EXPECT_EQ(gcry_cipher_sync(handle_), 0u); }

 private:
  gcry_cipher_hd_t handle_ = nullptr;
};

TEST(Idea, EncryptsThePublishedVector) {
  const uint8_t key[16] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
  uint8_t block[8] = {0, 0, 0, 1, 0, 2, 0, 3};
  IdeaCipher idea;
  idea.SetKey(key);
  idea.EncryptBlock(block);
  const uint8_t expected[8] = {0x11, 0xFB, 0xED, 0x2B, 0x01, 0x98, 0x6D, 0xE5};
  EXPECT_EQ(0, std::memcmp(block, expected, 8));
}

TEST(Idea, MatchesLibgcryptOnRandomKeysAndBlocks) {
  // Zero words exercise multiplication with 0 standing for 65536.
  const Bytes special[] = {Bytes(16, 0), Bytes(16, 0xFF)};
  for (int i = 0; i < 20; ++i) {
    const Bytes key = i < 2 ? special[i] : RandomBytes(16);
    Bytes block = i % 3 == 0 ? Bytes(8, 0) : RandomBytes(8);
    Bytes theirs = block;
    IdeaCipher idea;
    idea.SetKey(key.data());
    idea.EncryptBlock(block.data());
    GcryptIdea reference(GCRY_CIPHER_MODE_ECB, key);
    reference.Encrypt(theirs.data(), theirs.size());
    EXPECT_EQ(block, theirs);
  }
}

// A random run of pieces of 0..20 bytes, resynchronised after some of them.
TEST(IdeaCfb, EncryptAndDecryptWithResyncMatchLibgcrypt) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const Bytes key = RandomBytes(16);
    IdeaCfb oursEncrypt, oursDecrypt;
    oursEncrypt.Start(key.data());
    oursDecrypt.Start(key.data());
    GcryptIdea theirsEncrypt(GCRY_CIPHER_MODE_CFB, key), theirsDecrypt(GCRY_CIPHER_MODE_CFB, key);
    for (int piece = 0; piece < 12; ++piece) {
      const Bytes plain = RandomBytes(rng() % 21);
      Bytes ours = plain, theirs = plain;
      oursEncrypt.Encrypt(ours.data(), ours.size());
      theirsEncrypt.Encrypt(theirs.data(), theirs.size());
      ASSERT_EQ(ours, theirs);
      oursDecrypt.Decrypt(ours.data(), ours.size());
      theirsDecrypt.Decrypt(theirs.data(), theirs.size());
      ASSERT_EQ(ours, plain);
      ASSERT_EQ(theirs, plain);
      if (rng() % 2 == 0) {
        oursEncrypt.Resync();
        oursDecrypt.Resync();
        theirsEncrypt.Sync();
        theirsDecrypt.Sync();
      }
    }
  }
}

// Three bytes, a resync, eight bytes: the register is then five zero bytes and the three
// ciphertext bytes, so the eight bytes encrypt as with that register as the IV.
TEST(IdeaCfb, ResyncAfterThreeBytesRestartsFromTheLastEightCiphertextBytes) {
  const Bytes key = RandomBytes(16);
  Bytes first = RandomBytes(3), second = RandomBytes(8);
  const Bytes secondPlain = second;
  IdeaCfb cfb;
  cfb.Start(key.data());
  cfb.Encrypt(first.data(), first.size());
  cfb.Resync();
  cfb.Encrypt(second.data(), second.size());

  Bytes iv(5, 0);
  iv.insert(iv.end(), first.begin(), first.end());
  GcryptIdea reference(GCRY_CIPHER_MODE_CFB, key);
  reference.SetIv(iv);
  Bytes expected = secondPlain;
  reference.Encrypt(expected.data(), expected.size());
  EXPECT_EQ(second, expected);
}

TEST(IdeaCfb, ResyncOnABlockBoundaryChangesNothing) {
  const Bytes key = RandomBytes(16);
  Bytes withResync = RandomBytes(24);
  Bytes without = withResync;
  IdeaCfb a, b;
  a.Start(key.data());
  b.Start(key.data());
  a.Encrypt(withResync.data(), 8);
  a.Resync();
  a.Encrypt(withResync.data() + 8, 16);
  b.Encrypt(without.data(), 24);
  EXPECT_EQ(withResync, without);
}

}  // namespace
}  // namespace vesk::test
