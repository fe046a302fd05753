#include "driver/host/value_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halcyra {
namespace {

using automation::ArrayBound;
using automation::Currency;
using automation::Date;
using automation::SafeArray;
using automation::Variant;

TEST(VariantToLogText, RendersEachKind) {
  struct Case {
    Variant value;
    std::string text;
  };
  const Case cases[] = {
      {Variant(), "EMPTY"},
      {Variant::Null(), "NULL"},
      {Variant(int16_t{-7}), "-7"},
      {Variant(1003), "1003"},
      {Variant(2.5), "2.5"},
      {Variant(0.1f), "0.1"},
      {Variant(Currency{125000}), "12.5"},
      {Variant(Date{45000.25}), "15.03.2023 06:00:00"},
      {Variant(Date{45000}), "15.03.2023"},
      {Variant("A\r\nB"), "'A\\nB'"},
      {Variant("A\nB\r"), "'A\nB\r'"},
      {Variant::AnsiString("x"), "'x'"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(uint8_t{65}), "A"},
      {Variant(uint8_t{0xC0}), "\u00C0"},
      {Variant(automation::DispatchPtr()), "$00000000"},
      // kinds without a rendering of their own
      {Variant(int64_t{5}), ""},
      {Variant(uint32_t{5}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantToLogText(c.value), c.text) << c.value;
}

TEST(VariantToLogText, ArraysByDimension) {
  EXPECT_EQ(VariantToLogText(Variant::Array({1003, "T"})), "[(1003; 'T')]");
  EXPECT_EQ(VariantToLogText(Variant::Array({})), "[()]");
  EXPECT_EQ(VariantToLogText(Variant(SafeArray({{0, INT32_MIN}}))), "[()]");
  EXPECT_EQ(VariantToLogText(Variant::Array({Variant::Array({1}), Variant()})), "[([(1)]; EMPTY)]");

  SafeArray square({{2, 0}, {2, 0}});
  square.At({0, 0}) = 1;
  square.At({1, 0}) = 2;
  square.At({0, 1}) = 3;
  square.At({1, 1}) = 4;
  EXPECT_EQ(VariantToLogText(Variant(square)), "[((1; 2)(3; 4))]");

  SafeArray shifted({{1, 5}, {2, -1}, {1, 3}});
  shifted.At({5, -1, 3}) = "a";
  shifted.At({5, 0, 3}) = "b";
  EXPECT_EQ(VariantToLogText(Variant(shifted)), "[((('a')('b')))]");

  // Three fields by two columns, each cell its own number: every cell in its own place.
  SafeArray table({{3, 0}, {2, 1}});
  for (int32_t field = 0; field < 3; ++field) {
    for (int32_t column = 1; column <= 2; ++column) table.At({field, column}) = 10 * column + field;
  }
  EXPECT_EQ(VariantToLogText(Variant(table)), "[((10; 11; 12)(20; 21; 22))]");
  EXPECT_EQ(VariantToLogText(Variant(SafeArray({{0, 0}, {2, 0}}))), "[(()())]");
}

TEST(VariantToLogText, ArrayWithoutElementStoreIsEmpty) {
  EXPECT_EQ(VariantToLogText(Variant(SafeArray::WithoutElementStore({{3, 0}}))), "EMPTY");
}

TEST(VariantToLogText, ReferencesShowWhatTheyReach) {
  int32_t number = 42;
  std::string text = "t";
  Variant array = Variant::Array({1});
  Variant plain = "plain";
  EXPECT_EQ(VariantToLogText(Variant::ByRef(number)), "42");
  EXPECT_EQ(VariantToLogText(Variant::ByRef(text)), "'t'");
  EXPECT_EQ(VariantToLogText(Variant::ByRef(array)), "[(1)]");
  // a reference to a variant gives the plain text of its value
  EXPECT_EQ(VariantToLogText(Variant::ByRef(plain)), "plain");
}

// Rendering for the log never fails: what the standard text conversion cannot show is named.
TEST(VariantToLogText, UnrenderableValuesSayWhatTheyAre) {
  Variant object = Variant(automation::DispatchPtr());
  Variant badDate = Variant(Date{1e10});
  Variant cycleA, cycleB = Variant::ByRef(cycleA);
  cycleA = Variant::ByRef(cycleB);
  struct Case {
    Variant value;
    std::string text;
  };
  const Case cases[] = {
      {Variant(Date{1e10}), "<invalid date 10000000000>"},
      {Variant(Date{-1e6}), "<invalid date -1000000>"},
      {Variant(Date{std::nan("")}), "<invalid date NAN>"},
      {Variant::ByRef(object), "$00000000"},
      {Variant::ByRef(badDate), "<invalid date 10000000000>"},
      {Variant::Array({Variant::ByRef(object), Variant(Date{1e10}), 1}),
       "[($00000000; <invalid date 10000000000>; 1)]"},
      {Variant::ByRef(cycleA), "<references nest too deep>"},
      {Variant::Array({Variant::ByRef(cycleA)}), "[(<references nest too deep>)]"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_NO_THROW(text = VariantToLogText(c.value)) << c.text;
    EXPECT_EQ(text, c.text);
  }
  cycleA = Variant();
}

}  // namespace
}  // namespace halcyra
