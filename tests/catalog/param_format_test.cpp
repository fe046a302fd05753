/*
 * Checks how a field turns an entered value into the text it sends. GetFieldData first applies the
 * mask, which keeps the characters standing at X positions, and then the format, which builds the
 * result from literal text and numbered positions of that masked value. An empty mask or format
 * leaves the value as it is at that step. A value the mask refuses and a format that cannot be
 * filled raise different errors.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/field.h"
#include "driver/catalog/param_format.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

// Positions count from 1 in the masked value, so this format needs at least ten characters and
// puts 8 before them.
constexpr const char* kPhoneFormat = "8[1][2][3][4][5][6][7][8][9][10]";

struct FormatCase {
  const char* value;
  const char* mask;
  const char* format;
  const char* expected;  // the result, or the error text when `fails`
  bool fails = false;
};

// For "+7(916)123-45-67" the mask gives "9161234567" and the format then gives "89161234567". In a
// format, a "]" without an opening bracket is literal and an unclosed "[" drops the rest, so
// "a[2]b[1" on "12" gives "a2b". Text between brackets must be an integer from 1 to the length of
// the masked value, counted in characters: "[2][1]" on "Иван" under "XX" gives "вИ".
TEST(FieldData, MaskThenFormat) {
  const FormatCase cases[] = {
      {"+7(916)123-45-67", "+7(XXX)XXX-XX-XX", "", "9161234567"},
      {"+7(916)123-45-67", "+7(XXX)XXX-XX-XX", kPhoneFormat, "89161234567"},
      {"+7(916)123-45-67", "+7(***)***-**-**", "", "9161234567"},
      {"12", "XXXX", "", "12"},
      {"1234", "XX", "", "12"},
      {"any text", "", "", "any text"},
      {"", "XXX", "[1]", "Ошибка при форматировании поля\r\nPosition 1 is outside the value of 0 characters", true},
      {"12", "", "a[2]b[1", "a2b"},
      {"12", "", "[1][", "1"},
      {"5", "", "x]y[1]", "x]y5"},
      {"Иван", "XX", "[2][1]", "вИ"},
      {"Иван", "", "", "Иван"},
      {"12", "", "[a]", "Ошибка при форматировании поля\r\n'a' is not a valid integer value", true},
      {"12", "", "[]", "Ошибка при форматировании поля\r\n'' is not a valid integer value", true},
      {"12", "", "[[1]", "Ошибка при форматировании поля\r\n'[1' is not a valid integer value", true},
      {"12", "", "[0]", "Ошибка при форматировании поля\r\nPosition 0 is outside the value of 2 characters", true},
      {"12", "", "[-1]", "Ошибка при форматировании поля\r\nPosition -1 is outside the value of 2 characters", true},
      {"12", "", "[3]", "Ошибка при форматировании поля\r\nPosition 3 is outside the value of 2 characters", true},
      {"12", "", "[99999999999]", "Ошибка при форматировании поля\r\n'99999999999' is not a valid integer value", true},
      {"+7(916)", "+7(XXX)", kPhoneFormat,
       "Ошибка при форматировании поля\r\nPosition 4 is outside the value of 3 characters", true},
  };
  for (const FormatCase& c : cases) {
    TField field;
    field.FMask = c.mask;
    field.FFormat = c.format;
    SCOPED_TRACE(std::string(c.value) + " | " + c.mask + " | " + c.format);
    if (!c.fails) {
      EXPECT_EQ(field.GetFieldData(c.value), c.expected);
      continue;
    }
    try {
      field.GetFieldData(c.value);
      ADD_FAILURE() << "no error";
    } catch (const FieldFormatError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

// How a value meets its field's mask: laid out as the mask, or only the significant characters,
// or neither (nullopt) — never picked apart from another layout.
struct MaskCase {
  const char* name;
  const char* value;
  const char* mask;
  std::optional<std::string> expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of raw
// bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kPhoneMask = "+7(XXX)XXX-XX-XX";

class MaskedValueTest : public ::testing::TestWithParam<MaskCase> {};

// The phone mask has ten X positions. "+7(916)123-45-6" follows the layout and may stop among the
// last positions, but "+7(916)123-45" lacks the final dash and is refused. Without the layout, the
// value must have exactly ten characters: nine or eleven digits give nullopt. A mask with no
// decoration accepts any length and cuts the excess, so "1234" under "XX" gives "12".
TEST_P(MaskedValueTest, KeepsTheLayoutOrTheSignificantCharactersOrRefuses) {
  EXPECT_EQ(MaskedValue(GetParam().value, GetParam().mask), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MaskedValueTest,
    ::testing::Values(MaskCase{"LaidOut", "+7(916)123-45-67", kPhoneMask, "9161234567"},
                      MaskCase{"LaidOutShortOfTheLastPositions", "+7(916)123-45-6", kPhoneMask, "916123456"},
                      MaskCase{"LaidOutBeyondTheMask", "+7(916)123-45-6789", kPhoneMask, "9161234567"},
                      MaskCase{"OnlySignificant", "9161234567", kPhoneMask, "9161234567"},
                      MaskCase{"OnlySignificantUnderStars", "9161234567", "+7(***)***-**-**", "9161234567"},
                      MaskCase{"DigitDecorationLaidOut", "89161234567", "8XXXXXXXXXX", "9161234567"},
                      MaskCase{"DigitDecorationOnlySignificant", "9161234567", "8XXXXXXXXXX", "9161234567"},
                      MaskCase{"NoDecorationShorter", "12", "XXXX", "12"},
                      MaskCase{"NoDecorationLonger", "1234", "XX", "12"}, MaskCase{"Empty", "", kPhoneMask, ""},
                      MaskCase{"WideMarkLaidOut", "№Ив", "№XX", "Ив"},
                      MaskCase{"WideMarkOnlySignificant", "Ив", "№XX", "Ив"},
                      MaskCase{"TooFewDigits", "916123456", kPhoneMask, std::nullopt},
                      MaskCase{"TooManyDigits", "89161234567", kPhoneMask, std::nullopt},
                      MaskCase{"LastDecorationMissing", "+7(916)123-45", kPhoneMask, std::nullopt},
                      MaskCase{"AnotherLayout", "8(916)123-45-67", kPhoneMask, std::nullopt},
                      MaskCase{"MarksAmongTheDigits", "(916)12345", kPhoneMask, std::nullopt},
                      MaskCase{"ShiftedDecoration", "12", "-X", std::nullopt},
                      MaskCase{"WideMarkOutOfPlace", "И№", "№XX", std::nullopt}),
    halcyra::test::ByCaseName());

// Nine digits are neither the layout nor the full ten, so the mask step throws before the format
// is applied. The message carries the field id and the mask, not the value.
TEST(FieldData, AValueTheMaskRefusesNamesTheFieldAndTheMask) {
  TField field;
  field.FId = "PHONE";
  field.FMask = kPhoneMask;
  field.FFormat = kPhoneFormat;
  EXPECT_EQ(field.GetFieldData("9161234567"), "89161234567");
  try {
    field.GetFieldData("916123456");
    ADD_FAILURE() << "no error";
  } catch (const FieldMaskError& e) {
    EXPECT_STREQ(e.what(), "Значение поля «PHONE» не соответствует маске +7(XXX)XXX-XX-XX");
  }
}

// A byte that does not form a valid sequence counts as one character, so "\xFF\xD0z" has three and
// [3] picks the z. A valid four-byte sequence is one character and fills a single X.
TEST(FieldData, MalformedUtf8CountsBytewise) {
  EXPECT_EQ(ApplyMask("\xFF\xD0z", "XXX"), "\xFF\xD0z");
  EXPECT_EQ(ApplyFormat("\xFF\xD0z", "[3][1]"), "z\xFF");
  // The literal is split because a hex escape takes every hex digit after it, and the b would
  // otherwise become part of \x80.
  EXPECT_EQ(ApplyMask("a\xF0\x9F\x98\x80"
                      "b",
                      "_X_"),
            "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace halcyra
