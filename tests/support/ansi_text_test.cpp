/*
 * Checks conversion between UTF-8 and Windows-1251 through a table run in both directions, input
 * with no counterpart, and a round trip over single bytes.
 */
#include "platform/text/ansi_text.h"

#include <gtest/gtest.h>

namespace halcyra {
namespace {

struct AnsiCase {
  const char* utf8;
  const char* cp1251;
};

TEST(AnsiText, ConvertsBothWays) {
  const AnsiCase cases[] = {
      {"", ""}, {"abc 123", "abc 123"}, {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"}, {"Ёё№", "\xA8\xB8\xB9"}, {"€", "\x88"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToAnsi(c.utf8).bytes(), c.cp1251) << c.utf8;
    EXPECT_EQ(FromAnsiBytes(c.cp1251), c.utf8) << c.utf8;
  }
}

TEST(AnsiText, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(ToAnsi("a日b").bytes(), "a?b");
  // 0xD0 opens a two-byte UTF-8 sequence that ends too early; the lone lead byte becomes one
  // question mark.
  EXPECT_EQ(ToAnsi("a\xD0").bytes(), "a?");
  EXPECT_EQ(ToAnsi("\xFF").bytes(), "?");
}

TEST(AnsiText, EveryByteRoundTripsExceptTheUnassignedOne) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(ToAnsi(FromAnsiBytes(one)).bytes(), one) << b;
  }
}

}  // namespace
}  // namespace halcyra
