/*
 * Tests the text form of binary data: Armor writes base64 lines followed by a checksum line that
 * starts with an equals sign, and Unarmor reads that back and compares the checksum. Fixed strings
 * pin the exact output, a round trip covers lengths up to 199, and a table of altered texts shows
 * what the decoder skips and what it refuses. Both functions return a length, or -1 for failure.
 */
#include "libvesk/src/format/radix64.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

// Values repeat after 256 bytes, since the cast keeps the low eight bits.
std::vector<uint8_t> Counting(size_t length) {
  std::vector<uint8_t> data(length);
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i);
  return data;
}

// Twice the data plus 16 covers the 4-for-3 growth, the line ends, the checksum line and the
// terminator; a single byte needs 4 + 2 + 5 + 1 = 12 of the 18 available.
std::string ArmorOf(const std::vector<uint8_t>& data) {
  std::vector<char> out(data.size() * 2 + 16);
  const int written = Armor(data.data(), data.size(), out.data(), out.size());
  EXPECT_GE(written, 0);
  EXPECT_EQ(out[static_cast<size_t>(written)], '\0');
  return std::string(out.data(), static_cast<size_t>(written));
}

// Decoded data is shorter than its text, so the buffer cannot be the cause of a -1. The vector is
// trimmed to the result on success and keeps its full size on failure.
int UnarmorText(const std::string& text, std::vector<uint8_t>& out) {
  out.assign(text.size() + 8, 0);
  const int decoded = Unarmor(text.data(), text.size(), out.data(), out.size());
  if (decoded >= 0) out.resize(static_cast<size_t>(decoded));
  return decoded;
}

// 48 bytes fill one line of 64 characters exactly, and no empty line may follow. The 49th byte
// goes on a line of its own, padded to a group of four. Empty data still gets a checksum line,
// with no line end in front of it.
TEST(Armor, WritesLinesOfSixtyFourAndTheChecksum) {
  EXPECT_EQ(ArmorOf({'a', 'b', 'c'}), "YWJj\r\n=uhx7");
  EXPECT_EQ(ArmorOf({}), "=twTO");
  EXPECT_EQ(ArmorOf(Counting(48)), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\r\n=+PDL");
  EXPECT_EQ(ArmorOf(Counting(49)),
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\r\n"
            "MA==\r\n=e65P");
}

TEST(Armor, FailsWhenTheNextPieceDoesNotFit) {
  const auto data = Counting(3);  // "AAEC\r\n=xxxx" and a zero: 4 + 2 + 6 bytes
  char out[32];
  EXPECT_EQ(Armor(data.data(), data.size(), out, 12), 11);
  // The sizes stop the writer at different places: before the group, inside it, at its line end,
  // and at the terminator, which needs the 12th byte.
  for (const size_t size : {0u, 3u, 5u, 11u}) {
    EXPECT_EQ(Armor(data.data(), data.size(), out, size), -1) << "size " << size;
  }
}

TEST(Armor, RoundTripsEveryLength) {
  // The range covers the three possible remainders of a group and the line changes at 48, 96, 144
  // and 192 bytes.
  for (size_t length = 0; length < 200; ++length) {
    const auto data = Counting(length);
    std::vector<uint8_t> back;
    ASSERT_EQ(UnarmorText(ArmorOf(data), back), static_cast<int>(length));
    EXPECT_EQ(back, data);
  }
}

struct UnarmorCase {
  const char* name;
  std::string text;
  int expected;  // bytes decoded or -1
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const UnarmorCase& c, std::ostream* os) { *os << c.name; }

class UnarmorCases : public ::testing::TestWithParam<UnarmorCase> {};

TEST_P(UnarmorCases, DecodesOrRejects) {
  std::vector<uint8_t> out;
  EXPECT_EQ(UnarmorText(GetParam().text, out), GetParam().expected);
}

// Spaces, tabs, zero bytes and bare line feeds are skipped. The first line that starts with an
// equals sign is taken as the checksum, so a stray one fails even when the right checksum follows;
// text after that line is ignored. The checksum must be there and have exactly four characters.
// The zero-byte row passes its length of 12, because the string would otherwise end after YW.
INSTANTIATE_TEST_SUITE_P(Texts, UnarmorCases,
                         ::testing::Values(UnarmorCase{"plain", "YWJj\r\n=uhx7", 3},
                                           UnarmorCase{"lf_only", "YWJj\n=uhx7", 3},
                                           UnarmorCase{"long_line_and_spaces", "YW Jj\t\r\n=uhx7", 3},
                                           UnarmorCase{"text_after_checksum_line", "YWJj\r\n=uhx7\r\nEND SIGNATURE", 3},
                                           UnarmorCase{"checksum_one_bit_off", "YWJj\r\n=uhx6", -1},
                                           UnarmorCase{"stray_equals_starts_line", "YWJj\r\n=YWJj\r\n=uhx7", -1},
                                           UnarmorCase{"top_bit_character", "YWJj\xC0\r\n=uhx7", -1},
                                           UnarmorCase{"missing_checksum", "YWJj\r\n", -1},
                                           UnarmorCase{"short_checksum", "YWJj\r\n=uhx", -1},
                                           UnarmorCase{"long_checksum", "YWJj\r\n=uhx77", -1},
                                           UnarmorCase{"partial_group", "YWJ\r\n=uhx7", -1},
                                           UnarmorCase{"bad_character", "YW*j\r\n=uhx7", -1},
                                           UnarmorCase{"padding_in_second_place", "Y===\r\n=uhx7", -1},
                                           UnarmorCase{"zero_bytes_skipped", std::string("YW\0Jj\r\n=uhx7", 12), 3},
                                           UnarmorCase{"empty", "", -1}),
                         halcyra::test::ByCaseName());

TEST(Unarmor, NeedsRoomForAWholeGroup) {
  const std::string text = "YWJj\r\n=uhx7";
  uint8_t out[3];
  // The output may be filled to the last byte: unlike Armor, Unarmor needs no room for a
  // terminator.
  EXPECT_EQ(Unarmor(text.data(), text.size(), out, 3), 3);
  EXPECT_EQ(Unarmor(text.data(), text.size(), out, 2), -1);
}

}  // namespace
}  // namespace vesk
