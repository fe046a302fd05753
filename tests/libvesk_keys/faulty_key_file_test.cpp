// A protected secret key file changed by a local user who does not know the passphrase. The
// numbers are encrypted, but their checksum is in clear: a flipped bit in the last encrypted
// byte (the CRT coefficient's) changes only that byte, and one of the two checksums it could
// then need makes the file open again. A signature made with such a coefficient is right
// modulo one prime only, and gcd(s^e - m, n) is the other: it must never leave the library.
#include "tests/libvesk_keys/key_test_support.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/format/radix64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct ArmoredSection {
  size_t begin;
  size_t end;
};

ArmoredSection TextSection(const std::string& file) {
  const size_t begin = file.find("BEGIN\r\n") + 7;
  return {begin, file.find("\r\nEND\r\n", begin)};
}

// The file with one bit of the coefficient's last byte flipped and the checksum moved by
// `delta`, armored again to the same length.
std::string Tampered(const std::string& file, int bit, int delta) {
  const ArmoredSection section = TextSection(file);
  Bytes packets(2048);
  const int length = Unarmor(file.data() + section.begin, section.end - section.begin, packets.data(), packets.size());
  EXPECT_GT(length, 3);
  // The secret key packet comes first: header byte and two length bytes, then the body,
  // which ends with the last byte of u and the 16-bit checksum.
  EXPECT_EQ(packets[0], 0x80 | 5 << 2 | 1);
  const size_t bodyEnd = 3 + (size_t{packets[1]} << 8 | packets[2]);
  packets[bodyEnd - 3] ^= static_cast<uint8_t>(1 << bit);
  const unsigned checksum = (unsigned{packets[bodyEnd - 2]} << 8 | packets[bodyEnd - 1]) + delta;
  packets[bodyEnd - 2] = static_cast<uint8_t>(checksum >> 8);
  packets[bodyEnd - 1] = static_cast<uint8_t>(checksum);
  std::string armor(4096, '\0');
  const int armored = Armor(packets.data(), static_cast<size_t>(length), armor.data(), armor.size());
  EXPECT_EQ(armored, static_cast<int>(section.end - section.begin));
  return file.substr(0, section.begin) + armor.substr(0, static_cast<size_t>(armored)) + file.substr(section.end);
}

TEST(FaultySecretKeyFiles, AFlippedCoefficientNeverYieldsAWrongSignature) {
  const TestKeys& keys = Keys();
  char out[4096];
  const int written = Crypt_ExportSecretKey(out, sizeof out, "passphrase", &keys.ownerSecret);
  ASSERT_GT(written, 0);
  const std::string file(out, static_cast<size_t>(written));

  const std::string text = "SESSION=42\r\nAMOUNT=100.00\r\n";
  for (int bit = 0; bit < 8; ++bit) {
    int opened = 0;
    for (const int delta : {1 << bit, -(1 << bit)}) {
      const std::string tampered = Tampered(file, bit, delta);
      CryptKeyHandle key{};
      const int result = Crypt_OpenSecretKey(CRYPT_ENGINE_SOFTWARE, tampered.c_str(), -1, "passphrase", &key);
      if (result != CRYPT_OK) {
        EXPECT_EQ(result, CRYPT_ERR_PASSPHRASE) << "bit " << bit;
        continue;
      }
      ++opened;
      std::vector<char> document(4096, '\x7F');
      const int signedLength = Crypt_Sign(text.data(), static_cast<int>(text.size()), document.data(),
                                          static_cast<int>(document.size()), &key);
      if (signedLength > 0) {
        EXPECT_EQ(Crypt_Verify(document.data(), signedLength, nullptr, nullptr, &keys.ownerPublic), CRYPT_OK)
            << "bit " << bit << ": a wrong signature left the library";
      } else {
        EXPECT_EQ(signedLength, CRYPT_ERR_SIGN) << "bit " << bit;
        EXPECT_EQ(std::string(document.data(), 16), std::string(16, '\x7F'));
      }
      Crypt_CloseKey(&key);
    }
    // One of the two checksums matches the flipped plain byte: the file does open.
    EXPECT_EQ(opened, 1) << "bit " << bit;
  }
}

}  // namespace
}  // namespace vesk::test
