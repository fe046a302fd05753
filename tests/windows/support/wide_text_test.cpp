/*
 * Checks conversion between UTF-8 and wide text in both directions, and that broken input yields
 * replacement characters instead of a failure.
 */
#include "driver/support/wide_text.h"

#include <gtest/gtest.h>

namespace halcyra {
namespace {

struct WideCase {
  std::string utf8;
  std::wstring wide;
};

TEST(WideText, ConvertsBothWays) {
  const WideCase cases[] = {
      {"", L""},
      {"abc 123", L"abc 123"},
      {"Привет, Ёё№", L"\x041F\x0440\x0438\x0432\x0435\x0442, \x0401\x0451\x2116"},
      {"€ \xF0\x9F\x98\x80", L"\x20AC \xD83D\xDE00"},  // a pair of surrogates beyond the first plane
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
  }
}

TEST(WideText, MalformedInputBecomesReplacementCharacters) {
  // The literals are split because a hex escape would otherwise take in the following "b" as one
  // more digit.
  EXPECT_EQ(WideFromUtf8("a\xFF"
                         "b"),
            L"a\xFFFD"
            L"b");
  EXPECT_EQ(WideFromUtf8("\xD0"), L"\xFFFD");  // a sequence cut short
  EXPECT_EQ(Utf8FromWide(std::wstring(L"x\xD800y")), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace halcyra
