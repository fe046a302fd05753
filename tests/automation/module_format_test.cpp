#include "platform/automation/module_format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/automation/errors.h"

namespace automation {
namespace {

TEST(ModuleFormat, FloatToTextIsShortestGeneral) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},           {-0.0, "0"},
      {1, "1"},           {-2.5, "-2.5"},
      {0.1, "0.1"},       {1.0 / 3, "0.3333333333333333"},
      {100, "100"},       {123456789012345, "123456789012345"},
      {1e15, "1E15"},     {1.5e20, "1.5E20"},
      {0.0001, "0.0001"}, {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"}, {12.3456, "12.3456"},
      {INFINITY, "INF"},  {-INFINITY, "-INF"},
      {NAN, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToText(c.value), c.text) << c.text;
  EXPECT_EQ(SingleToText(0.1f), "0.1");
}

TEST(ModuleFormat, CurrencyToText) {
  EXPECT_EQ(CurrencyToText({0}), "0");
  EXPECT_EQ(CurrencyToText({123450}), "12.345");
  EXPECT_EQ(CurrencyToText({-5}), "-0.0005");
  // The magnitude of INT64_MIN does not fit in int64_t, so simply negating the units would
  // overflow.
  EXPECT_EQ(CurrencyToText({INT64_MIN}), "-922337203685477.5808");
}

TEST(ModuleFormat, DateTimeTextDropsMidnight) {
  EXPECT_EQ(DateTimeToText(Date{0}), "30.12.1899");
  EXPECT_EQ(DateTimeToText(Date{0.75}), "30.12.1899 18:00:00");
  // For negative dates the fraction still counts forward from midnight: -1.25 is day -1,
  // 29.12.1899, plus a quarter of a day, 06:00.
  EXPECT_EQ(DateTimeToText(Date{-1.25}), "29.12.1899 06:00:00");
  EXPECT_EQ(DateTimeToText(Date{36526}), "01.01.2000");
  EXPECT_EQ(DateToText(Date{36526.99}), "01.01.2000");
  EXPECT_EQ(DateTimeToText(Date{2958465}), "31.12.9999");
  EXPECT_EQ(DateTimeToText(Date{-693593}), "01.01.0001");
  // One day past 31.12.9999, the last date that can be written.
  EXPECT_THROW(DateTimeToText(Date{2958466}), ConversionError);
  EXPECT_THROW(DateTimeToText(Date{NAN}), ConversionError);
}

TEST(ModuleFormat, EncodeAndDecodeAgree) {
  const DateTimeParts parts{2024, 2, 29, 23, 59, 58, 500};
  const auto date = EncodeDateTime(parts);
  ASSERT_TRUE(date);
  EXPECT_EQ(DecodeDateTime(*date), parts);
  EXPECT_FALSE(EncodeDateTime({2023, 2, 29}));
  EXPECT_FALSE(EncodeDateTime({2023, 1, 1, 24}));
  const auto before_epoch = EncodeDateTime({1899, 12, 29, 6});
  ASSERT_TRUE(before_epoch);
  EXPECT_EQ(before_epoch->days, -1.25);
}

TEST(ModuleFormat, ParsesTheModuleSyntaxOnly) {
  EXPECT_EQ(TextToFloat(" 12.5 "), 12.5);
  EXPECT_EQ(TextToFloat(".5"), 0.5);
  EXPECT_EQ(TextToFloat("-5."), -5.0);
  EXPECT_EQ(TextToFloat("1E3"), 1000.0);
  // Neither a comma nor a space may stand inside a number, and 1e999 is refused instead of
  // becoming infinity.
  for (const char* bad : {"", "abc", "1,5", "1 000", "1e", "--1", "nan", "inf", "0x10", "1e999"}) {
    EXPECT_FALSE(TextToFloat(bad)) << bad;
  }
  // The fifth decimal rounds: 123456.7 units become 123457.
  EXPECT_EQ(TextToCurrency("12.34567")->units, 123457);
  EXPECT_EQ(TextToDateTime("15.03.2023 12:00")->days, 45000.5);
  EXPECT_EQ(TextToDateTime("1.1.2000")->days, 36526.0);
  // A time alone belongs to day 0, so 18:00 is 0.75.
  EXPECT_EQ(TextToDateTime("18:00:00")->days, 0.75);
  // The year has four digits: "01.01.20" is no date of the year 20.
  EXPECT_EQ(TextToDateTime("01.01.0020")->days, EncodeDateTime({20, 1, 1})->days);
  for (const char* bad : {"", "2023-03-15", "32.01.2000", "15.03.2023x", "15.03.2023 25:00", "12", "01.01.20",
                          "1.1.999", "01.01.20 12:00"}) {
    EXPECT_FALSE(TextToDateTime(bad)) << bad;
  }
}

}  // namespace
}  // namespace automation
