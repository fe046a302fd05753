// The scrambled passphrase form: it undoes itself for every text, and its constants stay put.
#include <gtest/gtest.h>

#include <string>

#include "driver/gateway_driver/simple_crypt.h"

namespace halcyra::test {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(SimpleCryptTest, UnscrambleUndoesScrambleInBothForms) {
  const std::string texts[] = {
      "", "a", "passphrase", std::string("\0\0\0", 3), "\xEF\xF0\xE8\xE2\xE5\xF2", AllBytes(), std::string(1000, 'x')};
  for (const std::string& text : texts) {
    for (const bool hex : {true, false}) {
      const std::string scrambled = Scramble(text, hex);
      EXPECT_EQ(scrambled.size(), hex ? 2 * text.size() : text.size());
      EXPECT_EQ(Unscramble(scrambled, hex).view(), text) << "hex " << hex << ", length " << text.size();
    }
  }
}

TEST(SimpleCryptTest, HexFormIsUpperCaseDigitsAndReadsLowerCaseToo) {
  const std::string scrambled = Scramble(AllBytes(), true);
  EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  std::string lower = scrambled;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Unscramble(lower, true).view(), AllBytes());
}

// Stored settings depend on the three constants: these values pin them.
TEST(SimpleCryptTest, KnownValues) {
  EXPECT_EQ(kScrambleStartKey, 0x5A3C96E1u);
  EXPECT_EQ(kScrambleMultiplier, 0x2C9277B5u);
  EXPECT_EQ(kScrambleAddend, 0x7F4A7C15u);
  EXPECT_EQ(Scramble("", true), "");
  // The first byte is XORed with bits 8..15 of the start key (0x96).
  EXPECT_EQ(Scramble("a", true), "F7");
  EXPECT_EQ(Scramble("aa", true).substr(0, 2), "F7");
  EXPECT_EQ(Scramble("password", true), "E62DBBBDA6263703");
}

TEST(SimpleCryptTest, EachByteDependsOnTheOnesBefore) {
  EXPECT_NE(Scramble("aa", true).substr(2), Scramble("ba", true).substr(2));
  EXPECT_EQ(Scramble("ab", true).substr(0, 2), Scramble("ac", true).substr(0, 2));
}

TEST(SimpleCryptTest, TextThatIsNotHexadecimalUnscramblesToNothing) {
  for (const char* text : {"0", "ABC", "G0", "0x12", "12 34", "zz"})
    EXPECT_EQ(Unscramble(text, true).view(), "") << text;
}

}  // namespace
}  // namespace halcyra::test
