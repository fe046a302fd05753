// The long form: format byte, k, the RSA-encrypted session key, m, the message in IDEA CFB under
// the session key; all in radix-64 armor.
#include "tests/libvesk_message/message_keys.h"

#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/format/radix64.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vesk::test {
namespace {

// Checks the long message calls three ways: messages go through Crypt_EncryptLong and back through
// Crypt_DecryptLong, the armored output is taken apart with OpenSSL and libgcrypt, and hand-built
// blocks are fed to Crypt_DecryptLong. Those blocks start from HandMade, whose parts Block joins
// with lengths of the caller's choosing; ArmorBlock then adds valid armor, so the fault under test
// is the one inside the block. Unlike the hex form, decryption adds no terminator and refuses an
// output that is too small instead of cutting the text.
const char* Chars(const Bytes& bytes) { return reinterpret_cast<const char*>(bytes.data()); }

// Room for the armor of a message of `length` bytes under any key up to 2048 bits.
size_t ArmorRoom(size_t length) { return 2 * (length + 300); }

// Throws on an error code because gtest's ASSERT macros work only in functions returning void, and
// a negative length would break the indexing below. The result is cut to the armor proper, without
// terminator and filler.
std::string EncryptLong(const MessageKeys& keys, const Bytes& plain) {
  std::string armored(ArmorRoom(plain.size()), 'x');
  const int length = Crypt_EncryptLong(Chars(plain), static_cast<int>(plain.size()), armored.data(),
                                       static_cast<int>(armored.size()), &keys.open);
  if (length < 0) throw std::runtime_error("Crypt_EncryptLong " + std::to_string(length));
  EXPECT_EQ(armored[static_cast<size_t>(length)], '\0');
  armored.resize(static_cast<size_t>(length));
  return armored;
}

Bytes UnarmorText(const std::string& text) {
  Bytes block(text.size());
  const int length = Unarmor(text.data(), text.size(), block.data(), block.size());
  if (length < 0) throw std::runtime_error("Unarmor");
  block.resize(static_cast<size_t>(length));
  return block;
}

// Armors any bytes, also a block Crypt_EncryptLong would not write, with a matching checksum, so
// that the armor decodes and the checks on the block itself are reached.
std::string ArmorBlock(const Bytes& block) {
  std::string text(ArmorRoom(block.size()), '\0');
  const int length = Armor(block.data(), block.size(), text.data(), text.size());
  if (length < 0) throw std::runtime_error("Armor");
  text.resize(static_cast<size_t>(length));
  return text;
}

Bytes Pattern(size_t length) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 73 + 5);
  return bytes;
}

struct RoundTrip {
  int bits;
  size_t length;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.bits << " bits, " << c.length << " bytes"; }

class LongRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LongRoundTrip, DecryptsBackExactlyWithoutAddingATerminator) {
  const MessageKeys& keys = KeysOfSize(GetParam().bits);
  const Bytes plain = Pattern(GetParam().length);
  const std::string armored = EncryptLong(keys, plain);
  // One spare byte holds an 'x' that must survive even though the call is told of the room for it.
  std::string out(plain.size() + 1, 'x');
  ASSERT_EQ(Crypt_DecryptLong(armored.c_str(), -1, out.data(), static_cast<int>(out.size()), &keys.secret),
            static_cast<int>(plain.size()));
  EXPECT_TRUE(std::memcmp(out.data(), plain.data(), plain.size()) == 0);
  EXPECT_EQ(out.back(), 'x');
}

// Lengths around the IDEA block of 8 bytes, and one past what 16 bits can count.
INSTANTIATE_TEST_SUITE_P(Lengths, LongRoundTrip,
                         ::testing::Values(RoundTrip{512, 1}, RoundTrip{512, 7}, RoundTrip{512, 8}, RoundTrip{512, 9},
                                           RoundTrip{520, 3}, RoundTrip{1024, 1000}, RoundTrip{512, 70000}));

struct Layout {
  int bits;
  size_t length;
};

void PrintTo(const Layout& c, std::ostream* os) { *os << c.bits << " bits, " << c.length << " bytes"; }

class LongLayout : public ::testing::TestWithParam<Layout> {};

// Read back with OpenSSL (the session key) and libgcrypt (the message), byte by byte.
TEST_P(LongLayout, ArmoredBlockOfFormatKeyAndMessage) {
  const MessageKeys& keys = KeysOfSize(GetParam().bits);
  const Bytes plain = Pattern(GetParam().length);
  const std::string armored = EncryptLong(keys, plain);

  // Lines of 64 characters with CR LF, a shorter last data line, "=" and four characters.
  ASSERT_NE(armored.substr(armored.size() - 2), "\r\n");
  size_t start = 0;
  std::vector<std::string> lines;
  for (size_t end; (end = armored.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(armored.substr(start, end - start));
  }
  const std::string checksum = armored.substr(start);
  EXPECT_EQ(checksum.size(), 5u);
  EXPECT_EQ(checksum[0], '=');
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64u);
  // The last line can be full: 1024 bits and 200 bytes make a block of 335 bytes, 112 groups, 448
  // characters, which is seven lines of 64.
  EXPECT_LE(lines.back().size(), 64u);
  EXPECT_EQ(lines.back().size() % 4, 0u);

  const Bytes block = UnarmorText(armored);
  ASSERT_GE(block.size(), 7u);
  EXPECT_EQ(block[0], 1);
  const size_t k = size_t{block[1]} << 8 | block[2];
  EXPECT_LE(k, keys.blockBytes);
  // Allows for two dropped zero bytes; a third has odds of about 1 in 16 million.
  EXPECT_GE(k + 2, keys.blockBytes);
  // CFB output is as long as its input, so the size is exact: 512 bits and 13 bytes give 1 + 2 +
  // 64 + 4 + 13 = 84 when no zero was dropped. The slices below need this to hold.
  ASSERT_EQ(block.size(), 1 + 2 + k + 4 + plain.size());
  EXPECT_NE(block[3], 0) << "leading zero bytes of the key block are dropped";
  const auto sessionKey = OpenSslDecrypt(keys, Bytes(block.begin() + 3, block.begin() + 3 + static_cast<long>(k)));
  ASSERT_TRUE(sessionKey.has_value());
  EXPECT_EQ(sessionKey->size(), 16u);
  const uint8_t* m = &block[3 + k];
  EXPECT_EQ(uint32_t{m[0]} << 24 | uint32_t{m[1]} << 16 | uint32_t{m[2]} << 8 | m[3], plain.size());
  const Bytes cipher(block.begin() + static_cast<long>(7 + k), block.end());
  EXPECT_EQ(GcryptIdeaCfb(*sessionKey, cipher, false), plain);

  // Every message gets a fresh session key.
  const Bytes again = UnarmorText(EncryptLong(keys, plain));
  const size_t k2 = size_t{again[1]} << 8 | again[2];
  // Compares the decrypted session keys, not the blocks: random padding makes two key blocks
  // differ even when they hold the same key.
  EXPECT_NE(OpenSslDecrypt(keys, Bytes(again.begin() + 3, again.begin() + 3 + static_cast<long>(k2))), sessionKey);
}

INSTANTIATE_TEST_SUITE_P(KeySizes, LongLayout, ::testing::Values(Layout{512, 13}, Layout{520, 48}, Layout{1024, 200}));

TEST(LongEncrypt, ZeroTerminatedTextTravelsWithItsTerminator) {
  const MessageKeys& keys = KeysOfSize(512);
  char armored[400];
  ASSERT_GT(Crypt_EncryptLong("abc", -1, armored, sizeof armored, &keys.open), 0);
  char out[8];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(Crypt_DecryptLong(armored, -1, out, sizeof out, &keys.secret), 4);
  EXPECT_EQ(std::string(out, 5), std::string("abc\0x", 5));
}

TEST(LongEncrypt, NeedsRoomForTheArmorAndTheTerminator) {
  // 512 bits: 1 + 2 + 64 + 4 + 30 = 101 bytes (100 when the key block starts with a zero
  // byte), either way 34 groups: 136 characters, three line ends and the checksum line.
  const MessageKeys& keys = KeysOfSize(512);
  const Bytes plain = Pattern(30);
  std::string armored(200, 'x');
  // 136 characters, 3 * 2 for the line ends and 5 for the checksum line are 147; the terminator
  // makes 148. The string has 200 bytes, so only the stated size is tight.
  EXPECT_EQ(Crypt_EncryptLong(Chars(plain), 30, armored.data(), 147, &keys.open), CRYPT_ERR_MEMORY);
  EXPECT_EQ(Crypt_EncryptLong(Chars(plain), 30, armored.data(), 148, &keys.open), 147);
  EXPECT_EQ(armored[147], '\0');
}

TEST(LongMessage, EmptyInputGivesEmptyText) {
  const MessageKeys& keys = KeysOfSize(512);
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(Crypt_EncryptLong("abc", 0, out, sizeof out, &keys.open), 0);
  EXPECT_EQ(out[0], '\0');
  out[0] = 'x';
  EXPECT_EQ(Crypt_DecryptLong("", -1, out, sizeof out, &keys.secret), 0);
  EXPECT_EQ(out[0], '\0');
}

// Swaps engine 0's random operation for the length of a test.
class RandomReplaced {
 public:
  // Saves the old pointer before overwriting it. The engine table is shared by the process, so no
  // other thread may use this operation while the object lives.
  explicit RandomReplaced(int (*random)(uint8_t*, size_t)) : saved_(Engines()[CRYPT_ENGINE_SOFTWARE].random) {
    Engines()[CRYPT_ENGINE_SOFTWARE].random = random;
  }
  // Runs on early returns too, so a failed ASSERT does not leave later tests with the replacement.
  ~RandomReplaced() { Engines()[CRYPT_ENGINE_SOFTWARE].random = saved_; }
  RandomReplaced(const RandomReplaced&) = delete;
  RandomReplaced& operator=(const RandomReplaced&) = delete;

 private:
  int (*saved_)(uint8_t*, size_t);
};

TEST(LongEncrypt, NeedsTheEnginesRandomBytes) {
  const MessageKeys& keys = KeysOfSize(512);
  char armored[400];
  {
    RandomReplaced absent(nullptr);
    EXPECT_EQ(Crypt_EncryptLong("abc", 3, armored, sizeof armored, &keys.open), CRYPT_ERR_UNSUPPORTED);
  }
  // Returning 0 stands for failure; a lambda without captures converts to the plain function
  // pointer.
  RandomReplaced failing([](uint8_t*, size_t) { return 0; });
  EXPECT_EQ(Crypt_EncryptLong("abc", 3, armored, sizeof armored, &keys.open), CRYPT_ERR_ENCRYPT);
}

// Blocks written by hand: session key 00 11 .. ff encrypted by OpenSSL, the message by libgcrypt.
struct Fixture {
  Bytes sessionKey;
  Bytes encryptedKey;
  Bytes message;
  Bytes cipher;
};

// Built once, on first use, so the cases that start from Exact share one key block and differ just
// by the change each makes.
const Fixture& HandMade() {
  static const Fixture fixture = [] {
    Fixture f;
    // The first byte is 00. Leading zeros are dropped from the RSA block, not from its content, so
    // this key must come back with all 16 bytes.
    for (int i = 0; i < 16; ++i) f.sessionKey.push_back(static_cast<uint8_t>(i * 0x11));
    f.encryptedKey = DropLeadingZeros(OpenSslEncrypt(KeysOfSize(512), f.sessionKey));
    f.message = BytesOf("A hand-built long message, longer than one IDEA block.");
    f.cipher = GcryptIdeaCfb(f.sessionKey, f.message, true);
    return f;
  }();
  return fixture;
}

// k and m are passed apart from the bytes they describe, so a case can state a false length. Both
// go out most significant byte first: m = 54 becomes 00 00 00 36.
Bytes Block(uint8_t format, size_t k, const Bytes& key, size_t m, const Bytes& message) {
  Bytes block{format, static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)};
  block.insert(block.end(), key.begin(), key.end());
  for (int shift = 24; shift >= 0; shift -= 8) block.push_back(static_cast<uint8_t>(m >> shift));
  block.insert(block.end(), message.begin(), message.end());
  return block;
}

Bytes Exact() {
  const Fixture& f = HandMade();
  return Block(1, f.encryptedKey.size(), f.encryptedKey, f.message.size(), f.cipher);
}

// A session key of another length, otherwise the exact block.
Bytes WithSessionKeyOf(size_t length) {
  const Fixture& f = HandMade();
  // The RSA block itself is well padded and decrypts; what is wrong is its content, 15 or 17 bytes
  // where 16 are needed.
  const Bytes key = DropLeadingZeros(OpenSslEncrypt(KeysOfSize(512), Bytes(length, 0x5A)));
  return Block(1, key.size(), key, f.message.size(), f.cipher);
}

struct BlockCase {
  const char* name;
  // A function and not the bytes: the case list is built before the tests run, while the
  // encryption waits until the test calls it.
  Bytes (*build)();
  int outputSize;
  int expected;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class HandBuiltBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(HandBuiltBlock, DecryptsOrIsRefused) {
  const std::string armored = ArmorBlock(GetParam().build());
  std::string out(128, 'x');
  const int result = Crypt_DecryptLong(armored.c_str(), static_cast<int>(armored.size()), out.data(),
                                       GetParam().outputSize, &KeysOfSize(512).secret);
  ASSERT_EQ(result, GetParam().expected);
  // Error codes are negative and the empty message gives 0, so neither has text to compare.
  if (result <= 0) return;
  const Bytes& message = HandMade().message;
  EXPECT_EQ(Bytes(out.begin(), out.begin() + result), message);
  EXPECT_EQ(out[static_cast<size_t>(result)], 'x') << "no terminator is added";
}

// Must match the length of HandMade's message, six IDEA blocks and 6 bytes; the case list cannot
// ask for it without doing the encryption early.
constexpr int kMessageLength = 54;

INSTANTIATE_TEST_SUITE_P(
    Cases, HandBuiltBlock,
    ::testing::Values(BlockCase{"exact", Exact, 128, kMessageLength},
                      BlockCase{"output_just_fits", Exact, kMessageLength, kMessageLength},
                      BlockCase{"output_one_short", Exact, kMessageLength - 1, CRYPT_ERR_MEMORY},
                      BlockCase{"bytes_after_the_message",
                                [] {
                                  Bytes b = Exact();
                                  // m marks the end of the message, so what follows it is ignored.
                                  b.push_back(0xEE);
                                  return b;
                                },
                                128, kMessageLength},
                      BlockCase{"format_2",
                                [] {
                                  Bytes b = Exact();
                                  b[0] = 2;
                                  return b;
                                },
                                128, CRYPT_ERR_ALGORITHM},
                      BlockCase{"format_0",
                                [] {
                                  Bytes b = Exact();
                                  b[0] = 0;
                                  return b;
                                },
                                128, CRYPT_ERR_ALGORITHM},
                      BlockCase{"key_length_past_the_end",
                                [] {
                                  const Fixture& f = HandMade();
                                  const size_t rest = f.encryptedKey.size() + 4 + f.cipher.size();
                                  // One more than what is left after the k field: with a 64-byte
                                  // key block, 64 + 4 + 54 = 122 and k = 123.
                                  return Block(1, rest + 1, f.encryptedKey, f.message.size(), f.cipher);
                                },
                                128, CRYPT_ERR_FORMAT},
                      BlockCase{"message_length_past_the_end",
                                [] {
                                  const Fixture& f = HandMade();
                                  return Block(1, f.encryptedKey.size(), f.encryptedKey, f.message.size() + 1,
                                               f.cipher);
                                },
                                128, CRYPT_ERR_FORMAT},
                      BlockCase{"message_length_near_4_gib",
                                [] {
                                  const Fixture& f = HandMade();
                                  // A sum kept in 32 bits would wrap: 3 + 64 + 4 + 0xFFFFFFFF
                                  // gives 70, which looks smaller than the 125 bytes of the block.
                                  return Block(1, f.encryptedKey.size(), f.encryptedKey, 0xFFFFFFFFu, f.cipher);
                                },
                                128, CRYPT_ERR_FORMAT},
                      BlockCase{"cut_inside_the_message_length",
                                [] {
                                  Bytes b = Exact();
                                  // Leaves two of the four bytes of m.
                                  b.resize(3 + HandMade().encryptedKey.size() + 2);
                                  return b;
                                },
                                128, CRYPT_ERR_FORMAT},
                      BlockCase{"cut_inside_the_key_length",
                                [] {
                                  return Bytes{1, 0};
                                },
                                128, CRYPT_ERR_FORMAT},
                      BlockCase{"nothing_decoded", [] { return Bytes{}; }, 128, CRYPT_ERR_FORMAT},
                      BlockCase{"session_key_of_15_bytes", [] { return WithSessionKeyOf(15); }, 128, CRYPT_ERR_DECRYPT},
                      BlockCase{"session_key_of_17_bytes", [] { return WithSessionKeyOf(17); }, 128, CRYPT_ERR_DECRYPT},
                      BlockCase{"no_session_key",
                                [] {
                                  const Fixture& f = HandMade();
                                  // The lengths agree with the bytes, so the block passes as a
                                  // format and fails for want of a session key.
                                  return Block(1, 0, {}, f.message.size(), f.cipher);
                                },
                                128, CRYPT_ERR_DECRYPT},
                      BlockCase{"empty_message",
                                [] {
                                  const Fixture& f = HandMade();
                                  // An empty message in a complete block is valid and gives 0, not
                                  // an error.
                                  return Block(1, f.encryptedKey.size(), f.encryptedKey, 0, {});
                                },
                                128, 0}),
    halcyra::test::ByCaseName());

TEST(LongDecrypt, RefusesArmorThatDoesNotDecode) {
  const MessageKeys& keys = KeysOfSize(512);
  std::string armored = ArmorBlock(Exact());
  char out[128];
  EXPECT_EQ(Crypt_DecryptLong("not armor", -1, out, sizeof out, &keys.secret), CRYPT_ERR_DECODE);
  // One bit off in the checksum.
  armored[armored.size() - 1] = static_cast<char>(armored.back() == 'A' ? 'B' : 'A');
  EXPECT_EQ(Crypt_DecryptLong(armored.c_str(), -1, out, sizeof out, &keys.secret), CRYPT_ERR_DECODE);
}

TEST(LongDecrypt, WrongKeyIsADecryptionFailure) {
  const std::string armored = ArmorBlock(Exact());
  char out[128];
  // Armor and lengths are intact and the key block is in range for the larger modulus, so the
  // failure shows when the session key is decrypted.
  EXPECT_EQ(Crypt_DecryptLong(armored.c_str(), -1, out, sizeof out, &KeysOfSize(1024).secret), CRYPT_ERR_DECRYPT);
}

}  // namespace
}  // namespace vesk::test
