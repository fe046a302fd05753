/*
 * Checks the strict integer parser shared by both outcomes: ParseInt32 returns nullopt on bad
 * text, StrToInt throws an error quoting it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/int_text.h"

namespace halcyra {
namespace {

// The limits are exact: 2147483647 passes and one more is refused. White space is not skipped, and
// digits outside ASCII do not count.
TEST(IntText, AcceptsOnlySignAndDigitsWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+12", 12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"١", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
}

TEST(IntText, ConversionErrorNamesTheText) {
  try {
    StrToInt("1a");
    ADD_FAILURE();
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'1a' is not a valid integer value");
  }
  EXPECT_EQ(IntListToStr({}), "");
  EXPECT_EQ(IntListToStr({1, -2, 30}), "1,-2,30");
}

}  // namespace
}  // namespace halcyra
