// Row 3 on the platform's cryptographic provider against engine 0 with the same key: the
// signatures and ciphertexts must agree byte for byte, which shows the numbers cross the
// provider's little-endian boundary the right way round; and each handle's container must go
// when the handle closes.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/engine/system_engine_win.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <string>

namespace vesk::test {
namespace {

// The signing test puts these bytes ahead of a digest. The lengths add up to 18 + 16 = 34 and 19 +
// 32 = 51, so both inputs fit its 64-byte buffer.
constexpr uint8_t kMd5DigestInfo[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                      0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
constexpr uint8_t kSha256DigestInfo[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                         0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

// With flags of 0 the call opens an existing container and creates none, so asking does not change
// the answer. Releasing the context closes it but does not delete the container.
bool ContainerExists(const std::string& name) {
  HCRYPTPROV context = 0;
  if (!CryptAcquireContextA(&context, name.c_str(), nullptr, PROV_RSA_FULL, 0)) return false;
  CryptReleaseContext(context, 0);
  return true;
}

// Holds one RSA key pair in two engines at once; the digit in a handle's name is the engine's row.
// The pair is generated in the software engine, exported into `record_` and opened from there by
// row 3, so any difference in results comes from the engines and not from the key. The test
// parameter is the key size in bits.
class SystemProvider : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
    ASSERT_EQ(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, 515, "Provider key", &secret0_, &public0_, GetParam()), CRYPT_OK);
    // The export must come before the two Open calls, which read the key from the record.
    ASSERT_EQ(Engines()[0].export_secret(record_, secret0_), CRYPT_OK);
    record_.serial = 515;
    ASSERT_EQ(Open(CRYPT_KEY_SECRET, secret3_), CRYPT_OK);
    ASSERT_EQ(Open(CRYPT_KEY_PUBLIC, public3_), CRYPT_OK);
  }
  // Runs after a failed SetUp as well, when some handles may still be zero, and after the
  // container test, which has already closed two of them. Crypt_Done comes last because closing
  // keys still needs the library.
  void TearDown() override {
    Crypt_CloseKey(&secret0_);
    Crypt_CloseKey(&public0_);
    Crypt_CloseKey(&secret3_);
    Crypt_CloseKey(&public3_);
    Crypt_Done();
  }
  // Calls the engine's row directly, so it fills in the engine, kind and serial of the handle
  // itself before the row sees it.
  int Open(uint16_t kind, CryptKeyHandle& handle) {
    handle = CryptKeyHandle{};
    handle.engine = CRYPT_ENGINE_SYSTEM;
    handle.kind = kind;
    handle.serial = 515;
    const CryptEngine& row = Engines()[3];
    return kind == CRYPT_KEY_SECRET ? row.open_secret(record_, handle) : row.open_public(record_, handle);
  }
  // Key length in bytes, which is also the length of a signature or ciphertext: 128 for 1024 bits,
  // 256 for 2048.
  size_t Block() const { return static_cast<size_t>(GetParam()) / 8; }

  KeyRecord record_{};
  CryptKeyHandle secret0_{};
  CryptKeyHandle public0_{};
  CryptKeyHandle secret3_{};
  CryptKeyHandle public3_{};
};

TEST_P(SystemProvider, SignaturesEqualEngine0sByteForByte) {
  struct Case {
    const uint8_t* prefix;
    size_t prefixLength;
    size_t digestLength;
  } cases[] = {{kMd5DigestInfo, sizeof kMd5DigestInfo, 16}, {kSha256DigestInfo, sizeof kSha256DigestInfo, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digestLength);
    uint8_t encoded[64];
    std::memcpy(encoded, c.prefix, c.prefixLength);
    for (size_t i = 0; i < c.digestLength; ++i) encoded[c.prefixLength + i] = static_cast<uint8_t>(i * 7 + 1);
    const size_t length = c.prefixLength + c.digestLength;
    // Larger than any block here on purpose. The signature stands at the end of the buffer: with
    // 1024 bits it starts at 300 - 128 = 172. The comparison covers all 300 bytes, so the engines
    // must also fill the space before it alike.
    uint8_t byEngine0[300];
    uint8_t byEngine3[300];
    ASSERT_EQ(Engines()[0].sign(encoded, length, byEngine0, sizeof byEngine0, secret0_), CRYPT_OK);
    ASSERT_EQ(Engines()[3].sign(encoded, length, byEngine3, sizeof byEngine3, secret3_), CRYPT_OK);
    EXPECT_EQ(std::memcmp(byEngine0, byEngine3, sizeof byEngine0), 0);
    // Both sides check each other's signatures, however long the buffer around them.
    EXPECT_EQ(Engines()[3].verify(byEngine0, sizeof byEngine0, encoded, length, public3_), CRYPT_OK);
    // Engine 0 gets the bare signature without the space before it, while engine 3 above got the
    // whole buffer.
    EXPECT_EQ(Engines()[0].verify(byEngine3 + sizeof byEngine3 - Block(), Block(), encoded, length, public0_),
              CRYPT_OK);
    encoded[length - 1] ^= 1;
    EXPECT_EQ(Engines()[3].verify(byEngine3, sizeof byEngine3, encoded, length, public3_), CRYPT_ERR_BAD_SIGNATURE);
    // The digest is restored first, so the next refusal can come only from the changed signature.
    encoded[length - 1] ^= 1;
    byEngine3[sizeof byEngine3 - 1] ^= 1;
    EXPECT_EQ(Engines()[3].verify(byEngine3, sizeof byEngine3, encoded, length, public3_), CRYPT_ERR_BAD_SIGNATURE);
  }
}

TEST_P(SystemProvider, EncryptionCrossesBetweenTheEngines) {
  uint8_t data[64];
  // The bytes run from 255 down to 192, so a reversed result could not pass for the right one.
  for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(255 - i);
  // Each ciphertext is judged by decrypting it, not by comparing it with another. The pairs cross
  // in both directions, and the last stays within engine 3.
  struct Case {
    int encryptEngine;
    const CryptKeyHandle* publicKey;
    int decryptEngine;
    const CryptKeyHandle* secretKey;
  } cases[] = {{3, &public3_, 0, &secret0_}, {0, &public0_, 3, &secret3_}, {3, &public3_, 3, &secret3_}};
  for (const Case& c : cases) {
    // Shows the pair as one number: 30 is encrypted by engine 3 and decrypted by engine 0, 3 is
    // the reverse, 33 is engine 3 alone.
    SCOPED_TRACE(c.encryptEngine * 10 + c.decryptEngine);
    uint8_t cipher[256];
    uint8_t plain[256] = {};
    ASSERT_EQ(Engines()[c.encryptEngine].public_encrypt(data, sizeof data, cipher, Block(), *c.publicKey), CRYPT_OK);
    // Success returns the length of the plaintext, 64 here, and not CRYPT_OK.
    ASSERT_EQ(Engines()[c.decryptEngine].private_decrypt(cipher, Block(), plain, sizeof plain, *c.secretKey),
              static_cast<int>(sizeof data));
    EXPECT_EQ(std::memcmp(plain, data, sizeof data), 0);
  }
}

TEST_P(SystemProvider, EdgesOfTheProvider) {
  const CryptEngine& row = Engines()[3];
  const size_t block = Block();
  uint8_t output[256];
  uint8_t data[256] = {1};
  // The padding takes at least 11 bytes, so a 128-byte block carries at most 117. A message of 118
  // is refused, then a message of 117 with an output one byte too short, and only then the fitting
  // pair passes.
  EXPECT_EQ(row.public_encrypt(data, block - 10, output, sizeof output, public3_), CRYPT_ERR_LENGTH);
  EXPECT_EQ(row.public_encrypt(data, block - 11, output, block - 1, public3_), CRYPT_ERR_LENGTH);
  ASSERT_EQ(row.public_encrypt(data, block - 11, output, block, public3_), CRYPT_OK);
  uint8_t plain[256];
  // The plaintext is block - 11 bytes long, so room for one byte less must fail and exact room
  // must do. The ciphertext in turn must be exactly one block long.
  EXPECT_EQ(row.private_decrypt(output, block, plain, block - 12, secret3_), CRYPT_ERR_DECRYPT);
  EXPECT_EQ(row.private_decrypt(output, block, plain, block - 11, secret3_), static_cast<int>(block - 11));
  EXPECT_EQ(row.private_decrypt(output, block + 1, plain, sizeof plain, secret3_), CRYPT_ERR_DECRYPT);
  output[block / 2] ^= 1;
  EXPECT_EQ(row.private_decrypt(output, block, plain, sizeof plain, secret3_), CRYPT_ERR_DECRYPT);
  // First a usable input length with an output one byte short, then ample output with 15 bytes of
  // input, less than either digest prefix alone.
  EXPECT_EQ(row.sign(data, 34, output, block - 1, secret3_), CRYPT_ERR_SIGN);
  EXPECT_EQ(row.sign(data, 15, output, sizeof output, secret3_), CRYPT_ERR_SIGN);
  // Wrong kinds and other engines' objects are refused before the provider is asked.
  EXPECT_EQ(row.sign(data, 34, output, sizeof output, public3_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(row.sign(data, 34, output, sizeof output, secret0_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(row.verify(output, block, data, 34, secret3_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(row.public_encrypt(data, 8, output, sizeof output, public0_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(row.private_decrypt(output, block, plain, sizeof plain, public3_), CRYPT_ERR_KEY_UNUSABLE);
  uint8_t random[2][32] = {};
  // Success returns the number of bytes written.
  EXPECT_EQ(row.random(random[0], 32), 32);
  EXPECT_EQ(row.random(random[1], 32), 32);
  EXPECT_NE(std::memcmp(random[0], random[1], 32), 0);
  // An empty record holds no key. Both ways of opening must refuse it and leave the handle's key
  // null, so that nothing is left to close.
  KeyRecord empty{};
  CryptKeyHandle handle{};
  EXPECT_EQ(row.open_public(empty, handle), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(row.open_secret(empty, handle), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(handle.key, nullptr);
  // From here on, operations this engine does not offer: each must answer that it is unsupported
  // instead of failing in some other way.
  EXPECT_EQ(Crypt_Ctrl_Int(CRYPT_ENGINE_SYSTEM, CRYPT_CTRL_SET_PIN, 0), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Crypt_GetKeyBits(&secret3_), CRYPT_ERR_UNSUPPORTED);
  KeyRecord exported{};
  EXPECT_EQ(row.export_public(exported, public3_), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(row.import_public(record_), CRYPT_ERR_UNSUPPORTED);
  CryptKeyHandle a{};
  CryptKeyHandle b{};
  EXPECT_EQ(Crypt_GenKey2(CRYPT_ENGINE_SYSTEM, 1, "x", &a, &b, 1024), CRYPT_ERR_UNSUPPORTED);
}

TEST_P(SystemProvider, EachHandleHasAContainerThatGoesWithIt) {
  const char* secretName = SystemContainerName(secret3_);
  const char* publicName = SystemContainerName(public3_);
  ASSERT_NE(secretName, nullptr);
  ASSERT_NE(publicName, nullptr);
  // Only the handles of engine 3 have a container, so one from engine 0 gives null.
  EXPECT_EQ(SystemContainerName(secret0_), nullptr);
  // Copied while the handles are open, because the names are looked up again after the handles
  // close.
  const std::string names[] = {secretName, publicName};
  EXPECT_NE(names[0], names[1]);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A search backwards from position 0 can match only at the start, so this tests the prefix,
    // which carries the serial 515.
    EXPECT_EQ(name.rfind("halcy-515-", 0), 0u);
    EXPECT_LE(name.size(), 33u);
    // The container must be seen to exist first; otherwise its absence after closing would prove
    // nothing.
    EXPECT_TRUE(ContainerExists(name));
  }
  EXPECT_EQ(Crypt_CloseKey(&secret3_), CRYPT_OK);
  EXPECT_EQ(Crypt_CloseKey(&public3_), CRYPT_OK);
  EXPECT_EQ(secret3_.key, nullptr);
  for (const std::string& name : names) EXPECT_FALSE(ContainerExists(name)) << name;
  // A closed handle has nothing left to work with.
  uint8_t output[256];
  // 34 bytes is a length that this engine signs elsewhere, so the refusal comes from the closed
  // handle.
  const uint8_t data[34] = {1};
  EXPECT_EQ(Engines()[3].sign(data, sizeof data, output, sizeof output, secret3_), CRYPT_ERR_KEY_UNUSABLE);
}

// Runs every test of the fixture once for each key size. The suffix, such as "1024Bits", uses only
// letters and digits, as test names require.
INSTANTIATE_TEST_SUITE_P(KeySizes, SystemProvider, ::testing::Values(1024, 2048),
                         [](const ::testing::TestParamInfo<int>& row) { return std::to_string(row.param) + "Bits"; });

}  // namespace
}  // namespace vesk::test
