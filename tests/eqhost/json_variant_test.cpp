// The JSON form of host values, both ways.
#include <gtest/gtest.h>

#include <limits>

#include "tools/eqhost/json_variant.h"

namespace eqhost {
namespace {

using namespace automation;

// byRow lists the cells row after row and must hold rows * columns of them: in a 2 by 2 matrix the
// cell {1, 0} is byRow[1 * 2 + 0], the third. With no rows or no columns nothing is read, so an
// empty list will do.
Variant Matrix(uint32_t rows, uint32_t columns, std::vector<Variant> byRow) {
  SafeArray array({ArrayBound{rows, 0}, ArrayBound{columns, 0}});
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      array.At({static_cast<int32_t>(r), static_cast<int32_t>(c)}) = byRow[r * columns + c];
    }
  }
  return Variant(std::move(array));
}

// Values that map the same both ways.
TEST(JsonVariantTest, RoundTripTable) {
  struct Case {
    const char* json;
    Variant value;
  };
  // The kind matters as well as the number: 2147483647 still fits int32_t, while 2147483648 must
  // become int64_t. An empty matrix keeps its row count, so "[]" under "2d" is 0 by 0 and
  // "[[],[]]" is 2 by 0.
  const Case cases[] = {
      {"null", Variant()},
      {"true", Variant(true)},
      {"false", Variant(false)},
      {"0", Variant(int32_t{0})},
      {"-2147483648", Variant(std::numeric_limits<int32_t>::min())},
      {"2147483647", Variant(std::numeric_limits<int32_t>::max())},
      {"2147483648", Variant(int64_t{2147483648})},
      {"-9223372036854775808", Variant(std::numeric_limits<int64_t>::min())},
      {"9223372036854775807", Variant(std::numeric_limits<int64_t>::max())},
      {"100.5", Variant(100.5)},
      {"1e-07", Variant(1e-7)},
      {"\"\"", Variant("")},
      {"\"Терминал \\\"услуг\\\"\\n\"", Variant("Терминал \"услуг\"\n")},
      {"[]", Variant::Array({})},
      {"[1,\"a\",null,[true]]",
       Variant::Array({Variant(int32_t{1}), Variant("a"), Variant(), Variant::Array({Variant(true)})})},
      {R"({"2d":[["key0","key1"],["value0","value1"]]})",
       Matrix(2, 2, {Variant("key0"), Variant("key1"), Variant("value0"), Variant("value1")})},
      {R"({"2d":[[1,2,3]]})", Matrix(1, 3, {Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3})})},
      {R"({"2d":[]})", Matrix(0, 0, {})},
      {R"({"2d":[[],[]]})", Matrix(2, 0, {})},
      {R"([{"2d":[[{"2d":[["a"],["b"]]}]]}])",
       Variant::Array({Matrix(1, 1, {Matrix(2, 1, {Variant("a"), Variant("b")})})})},
  };
  for (const Case& c : cases) {
    const Json json = Json::parse(c.json);
    EXPECT_EQ(JsonToVariant(json), c.value) << c.json;
    // Parsed JSON is compared, not text, so the spelling of a number such as 1e-07 plays no part.
    EXPECT_EQ(VariantToJson(c.value), json) << c.json;
  }
}

TEST(JsonVariantTest, ThreeDimensionsNestOneListDeeper) {
  const Json json = Json::parse(R"({"3d":[[[1,2]],[[3,4]]]})");
  const Variant value = JsonToVariant(json);
  const SafeArray& array = value.AsArray();
  ASSERT_EQ(array.DimCount(), 3u);
  // The indexes run from the outermost list inwards: second block, its only row, second cell,
  // which is 4. The bounds are 2, 1 and 2, so a mapping that reversed the dimensions would not
  // pass.
  EXPECT_EQ(array.At({1, 0, 1}), Variant(int32_t{4}));
  EXPECT_EQ(VariantToJson(value), json);
}

// Host values that only come out: they have no JSON form of their own.
TEST(JsonVariantTest, OutgoingOnlyKinds) {
  // Two elements with lower bound 5, so the valid indexes are 5 and 6. JSON has no place for a
  // lower bound, and the list comes out as plain [1,2].
  SafeArray shifted({ArrayBound{2, 5}});
  shifted.At({5}) = Variant(int32_t{1});
  shifted.At({6}) = Variant(int32_t{2});
  struct Case {
    Variant value;
    const char* json;
  };
  // Currency counts ten-thousandths, so 1234567 is 123.4567. Date counts days from 30 December
  // 1899 with the time as the fraction: 45000.5 is noon on 15.03.2023. Infinity, a day number
  // beyond the calendar's range and an array without elements have nothing to be written as and
  // give null.
  const Case cases[] = {
      {Variant::Null(), "null"},
      {Variant(int16_t{-7}), "-7"},
      {Variant(uint8_t{200}), "200"},
      {Variant(uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Variant(1.5f), "1.5"},
      {Variant(std::numeric_limits<double>::infinity()), "null"},
      {Variant(Currency{1234567}), "123.4567"},
      {Variant(Date{45000.5}), "\"15.03.2023 12:00:00\""},
      {Variant(Date{45000.0}), "\"15.03.2023 00:00:00\""},
      {Variant(Date{1e9}), "null"},
      {Variant::AnsiString("text"), "\"text\""},
      {Variant(shifted), "[1,2]"},
      {Variant(SafeArray::WithoutElementStore({ArrayBound{2, 0}})), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonLine(VariantToJson(c.value)), c.json) << c.json;

  Variant target(int32_t{5});
  EXPECT_EQ(JsonLine(VariantToJson(Variant::ByRef(target))), "5");  // references are followed
}

TEST(JsonVariantTest, LargeUnsignedIntegersBecomeDoubles) {
  // The value is 2^64 - 1, above the int64_t maximum. On the way in it turns into the nearest
  // double and loses its last digits, although a uint64_t going out is written exactly.
  EXPECT_EQ(JsonToVariant(Json::parse("18446744073709551615")), Variant(18446744073709551615.0));
}

TEST(JsonVariantTest, RefusesJsonWithoutAHostForm) {
  // An object is accepted only as a dimension key holding lists of matching depth and equal
  // length. The cases break this one way at a time: no key, a foreign key, a row that is no list,
  // rows of unequal length, a flat list, a second key, "1d", and text in place of the list.
  for (const char* json : {R"({})", R"({"a":1})", R"({"2d":[[1],[2],3]})", R"({"2d":[[1,2],[3]]})", R"({"2d":[1,2]})",
                           R"({"2d":[[1]],"x":1})", R"({"1d":[1]})", R"({"2d":"x"})"}) {
    EXPECT_THROW(JsonToVariant(Json::parse(json)), JsonMappingError) << json;
  }
  // The brackets balance, so the text is valid JSON; it is the nesting of 200 lists that the
  // conversion refuses.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_THROW(JsonToVariant(Json::parse(deep)), JsonMappingError);
}

TEST(JsonVariantTest, InvalidUtf8IsReplacedNotAnError) {
  // Neither byte forms a valid UTF-8 sequence here, and each is replaced on its own by U+FFFD,
  // whose bytes are EF BF BD.
  EXPECT_EQ(JsonLine(VariantToJson(Variant::AnsiString("\xC0\xEB"))), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace eqhost
