/*
 * Checks conversions between variant kinds: the text each kind produces, rounding to integers and
 * currency, and the cases that must throw ConversionError. Most tests are tables of a value and
 * its expected result, with the value streamed into the failure message so that a broken row can
 * be identified.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/automation/errors.h"
#include "platform/automation/variant.h"

namespace automation {
namespace {

TEST(VariantConvert, ToText) {
  struct Case {
    Variant value;
    const char* text;
  };
  // The uint64_t row lies above the int64_t range, so formatting through a signed type would show
  // it as -1. The currency row holds ten-thousandths: -125000 is -12.5.
  const Case cases[] = {
      {Variant(), ""},
      {Variant(-12), "-12"},
      {Variant(uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Variant(0.1), "0.1"},
      {Variant(1.5f), "1.5"},
      {Variant(1e20), "1E20"},
      {Variant(Currency{-125000}), "-12.5"},
      {Variant(Date{45000.5}), "15.03.2023 12:00:00"},
      {Variant(Date{45000}), "15.03.2023"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(uint8_t{65}), "65"},
      {Variant::AnsiString("ab"), "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToText(), c.text) << c.value;
}

// A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Currency follows the same
// rule: 25000 units are 2.5 and give 2. True becomes -1, as in a platform boolean, and text with a
// fraction is rounded and not refused.
TEST(VariantConvert, ToInt32RoundsHalfToEven) {
  struct Case {
    Variant value;
    int32_t expected;
  };
  const Case cases[] = {
      {Variant(), 0},
      {Variant(2.5), 2},
      {Variant(3.5), 4},
      {Variant(-2.5), -2},
      {Variant(Currency{25000}), 2},
      {Variant(Currency{35000}), 4},
      {Variant(Currency{-15000}), -2},
      {Variant(true), -1},
      {Variant(" 42 "), 42},
      {Variant("+7"), 7},
      {Variant("1.5"), 2},
      {Variant(int16_t{-3}), -3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToInt32(), c.expected) << c.value;
}

TEST(VariantConvert, ToDoubleCurrencyDateBool) {
  EXPECT_EQ(Variant("12.5").ToDouble(), 12.5);
  EXPECT_EQ(Variant("-1e3").ToDouble(), -1000.0);
  EXPECT_EQ(Variant(Currency{123456}).ToDouble(), 12.3456);
  EXPECT_EQ(Variant(12.34567).ToCurrency().units, 123457);
  EXPECT_EQ(Variant("0.00005").ToCurrency().units, 0);  // half to even
  // 0.00015 is 1.5 units and goes to the even 2, just as 0.5 units above goes to 0.
  EXPECT_EQ(Variant("0.00015").ToCurrency().units, 2);
  EXPECT_EQ(Variant(7).ToCurrency().units, 70000);
  EXPECT_EQ(Variant("31.12.1899").ToDate().days, 1.0);
  // Text that is no date but reads as a number is taken as a day count.
  EXPECT_EQ(Variant("2.5").ToDate().days, 2.5);
  EXPECT_EQ(Variant(Date{3}).ToDouble(), 3.0);
  EXPECT_TRUE(Variant("TRUE").ToBool());
  EXPECT_FALSE(Variant("false").ToBool());
  // Besides the words true and false in any case, numeric text is accepted, and non-zero means
  // true.
  EXPECT_TRUE(Variant("2").ToBool());
  EXPECT_FALSE(Variant(0.0).ToBool());
  EXPECT_FALSE(Variant().ToBool());
}

TEST(VariantConvert, ImpossibleConversionsRaise) {
  const Variant array = Variant::Array({1});
  EXPECT_THROW(Variant("abc").ToDouble(), ConversionError);
  EXPECT_THROW(Variant("abc").ToInt32(), ConversionError);
  EXPECT_THROW(Variant("abc").ToCurrency(), ConversionError);
  EXPECT_THROW(Variant("abc").ToBool(), ConversionError);
  EXPECT_THROW(Variant("abc").ToDate(), ConversionError);
  EXPECT_THROW(Variant("1,5").ToDouble(), ConversionError);
  // Empty text is not the same as an empty variant: the text raises, while Variant() converts to 0
  // in the integer test above.
  EXPECT_THROW(Variant("").ToDouble(), ConversionError);
  EXPECT_THROW(array.ToText(), ConversionError);
  EXPECT_THROW(array.ToInt32(), ConversionError);
  // Null raises even for text, where an empty variant gives "".
  EXPECT_THROW(Variant::Null().ToText(), ConversionError);
  EXPECT_THROW(Variant::Null().ToInt32(), ConversionError);
  EXPECT_THROW(Variant(DispatchPtr()).ToDouble(), ConversionError);
  EXPECT_THROW(Variant(5).ToObject(), ConversionError);
  EXPECT_THROW(Variant(5).AsArray(), ConversionError);
  // A date converts to text only within the calendar's range, and a billion days lies far beyond
  // the year 9999.
  EXPECT_THROW(Variant(Date{1e9}).ToText(), ConversionError);
  // One sign at most.
  for (const char* text : {"+-5", "-+5", "++5", "+ 5"}) {
    EXPECT_THROW(Variant(text).ToInt64(), ConversionError) << text;
    EXPECT_THROW(Variant(text).ToInt32(), ConversionError) << text;
  }
  // With a two-digit year the text is no date, and its two dots keep it from being read as a day
  // number.
  EXPECT_THROW(Variant("01.01.20").ToDate(), ConversionError);
}

TEST(VariantConvert, OverflowRaises) {
  EXPECT_THROW(Variant(int64_t{1} << 40).ToInt32(), ConversionError);
  // The value fits in 32 unsigned bits but exceeds 2147483647, so a plain cast would turn it
  // negative.
  EXPECT_THROW(Variant(uint32_t{4000000000u}).ToInt32(), ConversionError);
  EXPECT_THROW(Variant(1e300).ToInt32(), ConversionError);
  EXPECT_THROW(Variant(1e300).ToCurrency(), ConversionError);
  EXPECT_THROW(Variant(std::nan("")).ToInt64(), ConversionError);
  // The text is a valid number; it fails because its value exceeds what 64-bit ten-thousandths can
  // hold, about 922337203685477.
  EXPECT_THROW(Variant("99999999999999999999").ToCurrency(), ConversionError);
}

TEST(VariantConvert, MessageNamesBothKinds) {
  try {
    Variant("abc").ToDouble();
    FAIL();
  } catch (const ConversionError& e) {
    // The message is compared in full, so changing the wording or the type names breaks this test.
    EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Double)");
  }
}

}  // namespace
}  // namespace automation
