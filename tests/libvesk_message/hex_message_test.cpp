// The hex form: one RSA block, lowercase digits, leading zero bytes dropped.
#include "tests/libvesk_message/message_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vesk::test {
namespace {

// Checks the hex message calls against OpenSSL in both directions: text from Crypt_Encrypt is
// opened by Crypt_Decrypt and by OpenSSL, and blocks OpenSSL wrote are read by Crypt_Decrypt. Keys
// come from KeysOfSize; the open half encrypts and the secret half decrypts. Type 2 padding is
// random, so one message gives a new block per call, and the tests about a leading zero byte
// repeat until one turns up. Several tests fill the output with 'x' first, which makes a written
// terminator or an overrun visible.
constexpr size_t kHexRoom = 2 * 256 + 1;

// The step 37 is odd, so 256 successive bytes all differ and a lost, repeated or moved byte fails
// the comparison.
Bytes Pattern(size_t length) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);  // has 0x00
  return bytes;
}

const char* Chars(const Bytes& bytes) { return reinterpret_cast<const char*>(bytes.data()); }

// Returns the buffer at its full 513 bytes, filler included; callers cut it to *result digits, and
// after an error code only the code counts.
std::string Encrypt(const MessageKeys& keys, const Bytes& plain, int* result) {
  std::string hex(kHexRoom, 'x');
  *result =
      Crypt_Encrypt(Chars(plain), static_cast<int>(plain.size()), hex.data(), static_cast<int>(hex.size()), &keys.open);
  return hex;
}

struct RoundTrip {
  int bits;
  size_t length;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.bits << " bits, " << c.length << " bytes"; }

class HexRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The text is k bytes (or fewer after leading zeros) of lowercase hex that OpenSSL reads as a
// PKCS#1 v1.5 type 2 block of the message, and Crypt_Decrypt brings the message back.
TEST_P(HexRoundTrip, WritesLowercaseBlockThatDecryptsBack) {
  const MessageKeys& keys = KeysOfSize(GetParam().bits);
  const Bytes plain = Pattern(GetParam().length);
  int digits = 0;
  const std::string hex = Encrypt(keys, plain, &digits);
  ASSERT_GT(digits, 0);
  EXPECT_EQ(digits % 2, 0);
  EXPECT_LE(static_cast<size_t>(digits), 2 * keys.blockBytes);
  EXPECT_EQ(hex[static_cast<size_t>(digits)], '\0');
  const std::string text = hex.substr(0, static_cast<size_t>(digits));
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
  EXPECT_NE(text.substr(0, 2), "00");
  EXPECT_EQ(OpenSslDecrypt(keys, FromHex(text)), plain);

  std::string out(plain.size() + 8, 'x');
  // With -1 the call has to stop at the terminator, because hex still carries filler behind it.
  ASSERT_EQ(Crypt_Decrypt(hex.c_str(), -1, out.data(), static_cast<int>(out.size()), &keys.secret),
            static_cast<int>(plain.size()));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(plain.size())), plain);
  EXPECT_EQ(out[plain.size()], '\0');
}

// k - 11 is the longest message: 53 bytes for 512 bits, 54 for 520, 117 for 1024.
INSTANTIATE_TEST_SUITE_P(KeySizes, HexRoundTrip,
                         ::testing::Values(RoundTrip{512, 1}, RoundTrip{512, 53}, RoundTrip{520, 54},
                                           RoundTrip{1024, 16}, RoundTrip{1024, 117}));

// One byte over k - 11: 128 - 11 = 117 and 64 - 11 = 53. The output has room for a 256-byte block,
// so the message length alone causes the refusal.
TEST(HexEncrypt, RefusesMoreThanOneBlockOfText) {
  int result = 0;
  Encrypt(KeysOfSize(1024), Pattern(118), &result);
  EXPECT_EQ(result, CRYPT_ERR_LENGTH);
  Encrypt(KeysOfSize(512), Pattern(54), &result);
  EXPECT_EQ(result, CRYPT_ERR_LENGTH);
}

TEST(HexEncrypt, DropsTheLeadingZeroByteOfTheBlock) {
  // About one block in 256 starts with a zero byte; its text is then two digits shorter.
  const MessageKeys& keys = KeysOfSize(512);
  const Bytes plain = BytesOf("zero");
  // At one chance in 256, 20000 tries without a hit have odds of about 1 in 10^34, so reaching
  // FAIL is not bad luck.
  for (int attempt = 0; attempt < 20000; ++attempt) {
    int digits = 0;
    const std::string hex = Encrypt(keys, plain, &digits);
    ASSERT_GT(digits, 0);
    if (static_cast<size_t>(digits) == 2 * keys.blockBytes) continue;
    EXPECT_EQ(static_cast<size_t>(digits), 2 * keys.blockBytes - 2);
    EXPECT_NE(hex.substr(0, 2), "00");
    char out[16];
    EXPECT_EQ(Crypt_Decrypt(hex.c_str(), digits, out, sizeof out, &keys.secret), 4);
    EXPECT_STREQ(out, "zero");
    return;
  }
  FAIL() << "no block with a leading zero byte";
}

TEST(HexEncrypt, NeedsRoomForTheDigitsAndTheTerminator) {
  const MessageKeys& keys = KeysOfSize(512);
  const int full = static_cast<int>(2 * keys.blockBytes);
  char hex[kHexRoom];
  // The block is k bytes unless it starts with a zero byte, so 2k is almost always too small.
  int refused = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The array holds 513 bytes, but the call is told 128. A full block needs 128 digits and the
    // terminator, 129 in all; a block with one leading zero byte needs 127 and fits.
    const int result = Crypt_Encrypt("abc", 3, hex, full, &keys.open);
    if (result == CRYPT_ERR_ARGS)
      ++refused;
    else
      EXPECT_LE(result, full - 2);
  }
  EXPECT_GT(refused, 0);
  // One block in 256 starts with a zero byte and is two digits shorter.
  const int fits = Crypt_Encrypt("abc", 3, hex, full + 1, &keys.open);
  EXPECT_TRUE(fits == full || fits == full - 2) << fits;
  if (fits > 0) {
    EXPECT_EQ(hex[fits], '\0');
  }
}

// The -1 takes the length from the terminator, yet just three bytes are encrypted. The 'x' filling
// proves that the zero after "abc" was written by Crypt_Decrypt.
TEST(HexEncrypt, ZeroTerminatedTextWithoutItsTerminator) {
  const MessageKeys& keys = KeysOfSize(512);
  char hex[kHexRoom];
  ASSERT_GT(Crypt_Encrypt("abc", -1, hex, sizeof hex, &keys.open), 0);
  char out[8];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(Crypt_Decrypt(hex, -1, out, sizeof out, &keys.secret), 3);
  EXPECT_STREQ(out, "abc");
}

TEST(HexMessage, EmptyInputGivesEmptyText) {
  const MessageKeys& keys = KeysOfSize(512);
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(Crypt_Encrypt("abc", 0, out, sizeof out, &keys.open), 0);
  EXPECT_EQ(out[0], '\0');
  // Reset, or the zero left by Crypt_Encrypt would satisfy the second check.
  out[0] = 'x';
  EXPECT_EQ(Crypt_Decrypt("", -1, out, sizeof out, &keys.secret), 0);
  EXPECT_EQ(out[0], '\0');
}

// A block written by OpenSSL, in the hex spellings a sender may use.
TEST(HexDecrypt, ReadsAnyCaseOfDigits) {
  const MessageKeys& keys = KeysOfSize(512);
  const Bytes cipher = DropLeadingZeros(OpenSslEncrypt(keys, BytesOf("hand-made block")));
  std::string mixed = Hex(cipher, false);
  // A step of 3 lands on high and low digits of the byte pairs in turn (0, 3, 6), so capitals can
  // stand in both positions; decimal digits stay as they are.
  for (size_t i = 0; i < mixed.size(); i += 3) mixed[i] = static_cast<char>(std::toupper(mixed[i]));
  for (const std::string& hex : {Hex(cipher, false), Hex(cipher, true), mixed}) {
    char out[32];
    EXPECT_EQ(Crypt_Decrypt(hex.c_str(), static_cast<int>(hex.size()), out, sizeof out, &keys.secret), 15) << hex;
    EXPECT_STREQ(out, "hand-made block");
  }
}

TEST(HexDecrypt, ReadsABlockWhoseLeadingZeroWasDropped) {
  const MessageKeys& keys = KeysOfSize(512);
  for (int attempt = 0; attempt < 20000; ++attempt) {
    const Bytes cipher = OpenSslEncrypt(keys, BytesOf("short"));
    // OpenSSL writes the block at its full 64 bytes, so a leading zero can be seen here before it
    // is dropped.
    if (cipher[0] != 0) continue;
    const std::string hex = Hex(DropLeadingZeros(cipher), false);
    char out[16];
    EXPECT_EQ(Crypt_Decrypt(hex.c_str(), -1, out, sizeof out, &keys.secret), 5);
    EXPECT_STREQ(out, "short");
    return;
  }
  FAIL() << "OpenSSL wrote no block with a leading zero byte";
}

struct CutCase {
  int outputSize;
  int expected;
  const char* text;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << "output of " << c.outputSize; }

class HexDecryptCut : public ::testing::TestWithParam<CutCase> {};

// What does not fit is cut so that the terminator still does.
TEST_P(HexDecryptCut, KeepsWhatFitsBeforeTheTerminator) {
  const MessageKeys& keys = KeysOfSize(512);
  const std::string hex = Hex(OpenSslEncrypt(keys, BytesOf("0123456789")), true);
  std::string out(16, 'x');
  EXPECT_EQ(Crypt_Decrypt(hex.c_str(), -1, out.data(), GetParam().outputSize, &keys.secret), GetParam().expected);
  EXPECT_STREQ(out.c_str(), GetParam().text);
  // The first byte past the stated size must be untouched; the string has 16 bytes and the largest
  // size is 11, so the index exists.
  EXPECT_EQ(out[static_cast<size_t>(GetParam().outputSize)], 'x');
}

INSTANTIATE_TEST_SUITE_P(OutputSizes, HexDecryptCut,
                         ::testing::Values(CutCase{11, 10, "0123456789"}, CutCase{10, 9, "012345678"},
                                           CutCase{5, 4, "0123"}, CutCase{1, 0, ""}));

struct BadHex {
  std::string text;
  int expected;
};

void PrintTo(const BadHex& c, std::ostream* os) { *os << '"' << c.text.substr(0, 16) << '"'; }

class HexDecryptRefuses : public ::testing::TestWithParam<BadHex> {};

TEST_P(HexDecryptRefuses, MalformedText) {
  char out[64];
  EXPECT_EQ(Crypt_Decrypt(GetParam().text.c_str(), static_cast<int>(GetParam().text.size()), out, sizeof out,
                          &KeysOfSize(512).secret),
            GetParam().expected);
}

// The format cases fail on the text itself: a character outside hex, an odd count, a prefix, a
// space, and 257 bytes where 256 still parse. The others parse but hold no valid block: 256 bytes
// of 0xFF exceed the 64-byte modulus, 64 bytes of 0x11 lie below it but do not decrypt to type 2
// padding, and 00 is the number zero.
INSTANTIATE_TEST_SUITE_P(Texts, HexDecryptRefuses,
                         ::testing::Values(BadHex{"0g", CRYPT_ERR_FORMAT}, BadHex{"abc", CRYPT_ERR_FORMAT},
                                           BadHex{"0x12", CRYPT_ERR_FORMAT}, BadHex{"12 4", CRYPT_ERR_FORMAT},
                                           BadHex{std::string(514, '1'), CRYPT_ERR_FORMAT},
                                           // Well-formed hex that is no block of this key.
                                           BadHex{std::string(512, 'f'), CRYPT_ERR_DECRYPT},
                                           BadHex{std::string(128, '1'), CRYPT_ERR_DECRYPT},
                                           BadHex{"00", CRYPT_ERR_DECRYPT}));

TEST(HexDecrypt, WrongKeyIsADecryptionFailure) {
  char hex[kHexRoom];
  ASSERT_GT(Crypt_Encrypt("secret", -1, hex, sizeof hex, &KeysOfSize(512).open), 0);
  char out[64];
  // The 64-byte block is in range for the 1024-bit modulus, and short text is legal because
  // leading zeros are dropped, so the length alone cannot reveal the wrong key.
  EXPECT_EQ(Crypt_Decrypt(hex, -1, out, sizeof out, &KeysOfSize(1024).secret), CRYPT_ERR_DECRYPT);
}

}  // namespace
}  // namespace vesk::test
