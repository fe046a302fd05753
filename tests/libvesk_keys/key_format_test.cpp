// Key packets and key file envelopes against fixtures written from the format, byte for byte.
#include "tests/libvesk_keys/key_test_support.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/format/buffer_stream.h"
#include "libvesk/src/format/packet_framing.h"
#include "libvesk/src/format/packet_reader.h"
#include "libvesk/src/format/packet_writer.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vesk::test {
namespace {

using Bytes = std::vector<uint8_t>;

// 4321 is 0x10E1, which shows up as 00 00 10 E1 in the packet.
constexpr uint32_t kTinySerial = 4321;
constexpr uint32_t kTinyCreated = 0x5F5E1000;

// n = 53 * 61 = 3233, e = 17, d = 2753, u = 53^-1 mod 61 = 38.
KeyRecord TinyKey(uint16_t tag) {
  // The numbers are stored big-endian and right-aligned in fixed fields, so the last byte of each
  // array is the lowest one. For n, 0x0C and 0xA1 give 12 * 256 + 161 = 3233. Starting from a
  // zeroed record matters, because the leading bytes must be 0.
  KeyRecord record{};
  record.version = 3;
  record.tag = tag;
  // 3233 lies between 2048 and 4096, so it takes 12 bits.
  record.bits = 12;
  record.serial = kTinySerial;
  std::strcpy(record.name, "Petrov");
  record.created = kTinyCreated;
  record.algorithm = kAlgorithmRsa;
  record.n[254] = 0x0C;
  record.n[255] = 0xA1;
  record.e[255] = 17;
  record.d[254] = 0x0A;
  record.d[255] = 0xC1;
  record.p[127] = 53;
  record.q[127] = 61;
  record.u[255] = 38;
  return record;
}

// The secret key packet body of the tiny key, unprotected.
const Bytes kPublicPart = {0x03, 0x00, 0x00, 0x10, 0xE1,  // version, serial 4321
                           0x5F, 0x5E, 0x10, 0x00,        // created
                           0x00, 0x00, 0x01,              // check, RSA
                           0x00, 0x0C, 0x0C, 0xA1,        // n: 12 bits
                           0x00, 0x05, 0x11};             // e: 5 bits
// Each number is preceded by its bit count in two bytes: 53, 61 and 38 all need 6 bits and so fill
// one byte each.
const Bytes kSecretNumbers = {0x00, 0x0C, 0x0A, 0xC1,     // d
                              0x00, 0x06, 0x35,           // p
                              0x00, 0x06, 0x3D,           // q
                              0x00, 0x06, 0x26};          // u
// The sum of all bytes in kSecretNumbers, bit counts included: 215 for d, 59 for p, 67 for q and
// 44 for u make 385, or 0x0181.
const Bytes kChecksum = {0x01, 0x81};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The zero byte between the parts, at offset 19, says that the numbers are unprotected. The whole
// body is 35 bytes long.
Bytes UnprotectedBody() { return Join({kPublicPart, {0x00}, kSecretNumbers, kChecksum}); }

// Puts the body into a packet frame and runs the real reader over it. The reader reports faults by
// throwing, and the code is taken from the exception so that tests can compare it like a library
// result.
int ReadKeyPacket(const Bytes& body, uint16_t tag, const char* passphrase, KeyRecord& record) {
  uint8_t framed[1024];
  BufferStream stream = BufferStream::ForWriting(framed, sizeof framed);
  WritePacket(stream, tag, body.data(), body.size());
  PacketReadTargets targets;
  targets.key = &record;
  targets.passphrase = passphrase;
  try {
    ReadPackets(framed, stream.EndOfData(), targets);
    return CRYPT_OK;
  } catch (const VeskError& error) {
    return error.code();
  }
}

// Both the passphrase and the random bytes are chosen by the caller, which makes protected output
// repeatable. The source only borrows them, so they must live until the write returns.
Bytes WrittenKeyPacket(const KeyRecord& record, const char* passphrase, const Bytes& random) {
  uint8_t out[1024];
  KeyPacketSource source;
  source.key = &record;
  source.passphrase = passphrase;
  source.randomBlock = random.data();
  source.randomLength = random.size();
  const size_t length = WriteKeyPackets(out, sizeof out, source, nullptr);
  return Bytes(out + 3, out + length);  // the body, past the tag and two length bytes
}

class KeyFormats : public ::testing::Test {
 protected:
  // Called for its side effect: Keys() initializes the library, which these tests need even though
  // they use the tiny key.
  void SetUp() override { Keys(); }
  // The clock is global library state that some tests replace; without this reset the fixed time
  // would leak into later tests.
  void TearDown() override { Library().now = CurrentTime; }

  // Hands the record straight to the software engine, so writing can be tested without first
  // trusting the reader. The caller has to close the handle.
  int OpenTiny(uint16_t kind, CryptKeyHandle& handle) {
    handle = CryptKeyHandle{};
    handle.engine = CRYPT_ENGINE_SOFTWARE;
    handle.kind = kind;
    handle.serial = kTinySerial;
    std::strcpy(handle.name, "Petrov");
    handle.created = kTinyCreated;
    const CryptEngine& engine = Engines()[CRYPT_ENGINE_SOFTWARE];
    return kind == CRYPT_KEY_SECRET ? engine.open_secret(TinyKey(kTagSecretKey), handle)
                                    : engine.open_public(TinyKey(kTagPublicKey), handle);
  }

  TempFolder folder_;
};

TEST_F(KeyFormats, UnprotectedSecretPacketIsWrittenByteForByte) {
  // No random bytes are passed, and none are needed while the numbers stay unprotected. A null and
  // an empty passphrase must give the same body.
  EXPECT_EQ(WrittenKeyPacket(TinyKey(kTagSecretKey), nullptr, {}), UnprotectedBody());
  EXPECT_EQ(WrittenKeyPacket(TinyKey(kTagSecretKey), "", {}), UnprotectedBody());
}

// libgcrypt's IDEA in CFB with its PGP resynchronisation is the independent side.
Bytes GcryptProtected(const char* passphrase, const Bytes& random) {
  // libgcrypt requires this call before its other functions.
  gcry_check_version(nullptr);
  uint8_t key[16];
  // The cipher key is the MD5 of the passphrase, whose 16 bytes are exactly the key size of IDEA.
  gcry_md_hash_buffer(GCRY_MD_MD5, key, passphrase, std::strlen(passphrase));
  gcry_cipher_hd_t cipher = nullptr;
  EXPECT_EQ(gcry_cipher_open(&cipher, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_CFB, GCRY_CIPHER_ENABLE_SYNC), 0u);
  EXPECT_EQ(gcry_cipher_setkey(cipher, key, sizeof key), 0u);
  const uint8_t iv[8] = {};
  gcry_cipher_setiv(cipher, iv, sizeof iv);
  // The random block is encrypted first from a zero vector and stored in front of the numbers. It
  // makes the cipher stream of the numbers differ from one export to the next.
  Bytes block = random;
  gcry_cipher_encrypt(cipher, block.data(), block.size(), nullptr, 0);
  Bytes body = Join({kPublicPart, {0x01}, block});
  // Each number: bit count in clear, bytes encrypted on a fresh feedback block.
  for (const Bytes& number : {Bytes{0x0A, 0xC1}, Bytes{0x35}, Bytes{0x3D}, Bytes{0x26}}) {
    Bytes encrypted = number;
    // The numbers are not multiples of 8 bytes long. After the two bytes of d, for example, p
    // would use up the rest of the old key stream; the sync makes it start from the last 8 cipher
    // bytes.
    gcry_cipher_sync(cipher);
    gcry_cipher_encrypt(cipher, encrypted.data(), encrypted.size(), nullptr, 0);
    const uint16_t bits = number.size() == 2 ? 12 : 6;
    body.push_back(static_cast<uint8_t>(bits >> 8));
    body.push_back(static_cast<uint8_t>(bits));
    body.insert(body.end(), encrypted.begin(), encrypted.end());
  }
  gcry_cipher_close(cipher);
  // The checksum stays in clear and is the same as in the unprotected body, since it is taken over
  // the plain numbers.
  return Join({body, kChecksum});
}

TEST_F(KeyFormats, ProtectedSecretPacketMatchesAnIndependentCipher) {
  const Bytes random = {1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes written = WrittenKeyPacket(TinyKey(kTagSecretKey), "pass phrase", random);
  // Comparing with the other implementation first matters: the round trip below would also pass if
  // writer and reader shared the same mistake.
  EXPECT_EQ(written, GcryptProtected("pass phrase", random));

  KeyRecord read{};
  ASSERT_EQ(ReadKeyPacket(written, kTagSecretKey, "pass phrase", read), CRYPT_OK);
  const KeyRecord expected = TinyKey(kTagSecretKey);
  EXPECT_EQ(0, std::memcmp(read.d, expected.d, sizeof read.d));
  EXPECT_EQ(0, std::memcmp(read.u, expected.u, sizeof read.u));
  EXPECT_EQ(read.tag, kTagSecretKey);
}

TEST_F(KeyFormats, ShortRandomBlockFallsBackToSerialAndTime) {
  Library().now = [] { return uint32_t{0x01020304}; };
  // The serial 0x10E1 and then the time 0x01020304, both with the lowest byte first, fill the
  // 8-byte block. The three random bytes passed below are too few and leave no trace.
  const Bytes fallback = {0xE1, 0x10, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(WrittenKeyPacket(TinyKey(kTagSecretKey), "pw", {9, 9, 9}), GcryptProtected("pw", fallback));
}

// The body is stored without its frame, which ReadKeyPacket adds, so shortened bodies still get a
// matching packet length.
struct PacketFault {
  const char* what;
  Bytes body;
  const char* passphrase;
  int expected;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const PacketFault& c, std::ostream* os) { *os << c.what; }

class KeyPacketFaults : public KeyFormats, public ::testing::WithParamInterface<PacketFault> {};

TEST_P(KeyPacketFaults, AreReported) {
  KeyRecord record{};
  EXPECT_EQ(ReadKeyPacket(GetParam().body, kTagSecretKey, GetParam().passphrase, record), GetParam().expected)
      << GetParam().what;
}

// Overwrites bytes without changing the length, so later offsets stay valid. The patch has to lie
// inside the body.
Bytes With(Bytes body, size_t offset, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), body.begin() + static_cast<std::ptrdiff_t>(offset));
  return body;
}

Bytes Cut(Bytes body, size_t count) {
  body.resize(body.size() - count);
  return body;
}

// Built during static initialization. This works because kPublicPart and kChecksum are defined
// earlier in the same file and so already hold their bytes.
const Bytes kProtected = GcryptProtected("right", {1, 2, 3, 4, 5, 6, 7, 8});

// The offsets index the 35-byte body: 11 algorithm, 12 bit count of n, 19 protection, 20 and 24
// bit counts of d and p, 33 checksum. 0x0801 is 2049 bits, one more than the 256 bytes of n hold,
// and 0x0401 is 1025, one more than the 128 bytes of p. A bad checksum is reported as a wrong
// passphrase even when the key is unprotected.
INSTANTIATE_TEST_SUITE_P(
    Packets, KeyPacketFaults,
    ::testing::Values(
        PacketFault{"plain", UnprotectedBody(), nullptr, CRYPT_OK},
        PacketFault{"plain opens with any passphrase", UnprotectedBody(), "any", CRYPT_OK},
        PacketFault{"protected, right passphrase", kProtected, "right", CRYPT_OK},
        PacketFault{"protected, wrong passphrase", kProtected, "wrong", CRYPT_ERR_PASSPHRASE},
        PacketFault{"protected, no passphrase", kProtected, nullptr, CRYPT_ERR_PASSPHRASE},
        PacketFault{"protected, empty passphrase", kProtected, "", CRYPT_ERR_PASSPHRASE},
        PacketFault{"checksum off", With(UnprotectedBody(), 33, {0x01, 0x82}), nullptr, CRYPT_ERR_PASSPHRASE},
        PacketFault{"algorithm 2", With(UnprotectedBody(), 11, {0x02}), nullptr, CRYPT_ERR_ALGORITHM},
        PacketFault{"protection 2", With(UnprotectedBody(), 19, {0x02}), nullptr, CRYPT_ERR_ALGORITHM},
        PacketFault{"n of 0 bits", With(UnprotectedBody(), 12, {0x00, 0x00}), nullptr, CRYPT_ERR_LENGTH},
        PacketFault{"n of 2049 bits", With(UnprotectedBody(), 12, {0x08, 0x01}), nullptr, CRYPT_ERR_LENGTH},
        PacketFault{"d of 0 bits", With(UnprotectedBody(), 20, {0x00, 0x00}), nullptr, CRYPT_ERR_LENGTH},
        PacketFault{"p larger than its field", With(UnprotectedBody(), 24, {0x04, 0x01}), nullptr, CRYPT_ERR_LENGTH},
        PacketFault{"cut before the checksum", Cut(UnprotectedBody(), 1), nullptr, CRYPT_ERR_TRUNCATED}),
    [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST_F(KeyFormats, PublicKeyEnvelopeIsWrittenAsTheFixture) {
  CryptKeyHandle key{};
  ASSERT_EQ(OpenTiny(CRYPT_KEY_PUBLIC, key), CRYPT_OK);
  char out[2048];
  const std::string expected = Fixture("public_petrov.txt");
  ASSERT_EQ(Crypt_ExportPublicKey(out, sizeof out, &key, nullptr), static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(out), expected);
  // The returned length leaves out the terminator, so a buffer of exactly that size is one byte
  // short and the export answers 0.
  EXPECT_EQ(Crypt_ExportPublicKey(out, static_cast<int>(expected.size()), &key, nullptr), 0);

  const std::string path = folder_.Path("pubkeys.key");
  ASSERT_EQ(Crypt_ExportPublicKeyToFile(path.c_str(), &key, nullptr), static_cast<int>(expected.size() + 2));
  EXPECT_EQ(ReadBytes(path), expected + "\r\n");
  Crypt_CloseKey(&key);
}

TEST_F(KeyFormats, SecretKeyFileIsWrittenAsTheFixture) {
  CryptKeyHandle key{};
  ASSERT_EQ(OpenTiny(CRYPT_KEY_SECRET, key), CRYPT_OK);
  // The output depends on the current time, so the clock has to be fixed before the export for a
  // byte comparison to hold.
  Library().now = [] { return kTinyCreated; };
  const std::string expected = Fixture("secret_petrov.txt");
  const std::string path = folder_.Path("secret.key");
  ASSERT_EQ(Crypt_ExportSecretKeyToFile(path.c_str(), nullptr, &key), static_cast<int>(expected.size() + 2));
  EXPECT_EQ(ReadBytes(path), expected + "\r\n");
  Crypt_CloseKey(&key);
}

TEST_F(KeyFormats, FixturesOpenWithTheirFields) {
  CryptKeyHandle key{};
  const std::string secretText = Fixture("secret_petrov.txt");
  ASSERT_EQ(Crypt_OpenSecretKey(CRYPT_ENGINE_SOFTWARE, secretText.c_str(), -1, nullptr, &key), CRYPT_OK);
  EXPECT_EQ(key.kind, CRYPT_KEY_SECRET);
  EXPECT_EQ(key.serial, kTinySerial);
  EXPECT_STREQ(key.name, "Petrov");
  // n has 12 bits but fills two bytes, and the result is 16.
  EXPECT_EQ(Crypt_GetKeyBits(&key), 16);
  Crypt_CloseKey(&key);

  const std::string publicText = Fixture("public_petrov.txt");
  ASSERT_EQ(Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, publicText.c_str(), -1, 0, &key, nullptr), CRYPT_OK);
  EXPECT_EQ(key.kind, CRYPT_KEY_PUBLIC);
  EXPECT_EQ(key.serial, kTinySerial);
  EXPECT_STREQ(key.name, "Petrov");
  EXPECT_EQ(key.created, kTinyCreated);
  EXPECT_EQ(key.flags, 0u);
  Crypt_CloseKey(&key);
}

TEST_F(KeyFormats, TokenCheckValueMarksThePublicKey) {
  CryptKeyHandle key{};
  const std::string text = Fixture("public_petrov_token.txt");
  ASSERT_EQ(Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, text.c_str(), -1, kTinySerial, &key, nullptr), CRYPT_OK);
  // The mark is read from the check value in the packet; the plain fixture of the same key gives
  // flags of 0.
  EXPECT_EQ(key.flags, static_cast<uint32_t>(CRYPT_KEY_FLAG_TOKEN_EXPORT));
  // Exported again from engine 0, the key loses the mark.
  char out[2048];
  ASSERT_GT(Crypt_ExportPublicKey(out, sizeof out, &key, nullptr), 0);
  CryptKeyHandle reopened{};
  ASSERT_EQ(Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, out, -1, 0, &reopened, nullptr), CRYPT_OK);
  EXPECT_EQ(reopened.flags, 0u);
  EXPECT_EQ(std::string(out), Fixture("public_petrov.txt"));
  Crypt_CloseKey(&key);
  Crypt_CloseKey(&reopened);
}

}  // namespace
}  // namespace vesk::test
