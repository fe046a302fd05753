#include "driver/host/settings.h"

#include <gtest/gtest.h>

#include "platform/automation/errors.h"
#include "platform/automation/safe_array.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using automation::Variant;

class SettingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.AddSetting("DefaultTimeOut", dtNumber, 120, false, "Таймаут", "описание");
    list.AddSetting("Flag", dtBoolean, false, true, "Флаг", "");
    list.AddSetting("Text", dtString, "abc", false, "Текст", "");
  }
  TSettingList list;
};

TEST_F(SettingListTest, AddingAnExistingIdResetsValueButKeepsNameAndType) {
  list.SetSettingValue("defaulttimeout", 5);
  list.AddSetting("DEFAULTTIMEOUT", dtString, 60, true, "Другое имя", "новое описание");
  ASSERT_EQ(list.Items().size(), 3u);
  const TSettingStruct& s = list.Items()[0];
  EXPECT_EQ(s.ID, "DefaultTimeOut");
  EXPECT_EQ(s.Value.Plain(), Variant(60));
  EXPECT_EQ(s.Default, Variant(60));
  EXPECT_TRUE(s.ReadOnly);
  EXPECT_EQ(s.Name, "Таймаут");
  EXPECT_EQ(s.ValueType, dtNumber);
  EXPECT_EQ(s.Description, "новое описание");
}

TEST_F(SettingListTest, GettersConvertTheCurrentValue) {
  list.SetSettingValue("DefaultTimeOut", "90.5");
  EXPECT_EQ(list.GetSettingValueInt("defaulttimeout"), 90);
  EXPECT_EQ(list.GetSettingValueDbl("DefaultTimeOut"), 90.5);
  EXPECT_EQ(list.GetSettingValueCurr("DefaultTimeOut").units, 905000);
  EXPECT_EQ(list.GetSettingValueDate("DefaultTimeOut").days, 90.5);
  EXPECT_EQ(list.GetSettingValueStr("DefaultTimeOut"), "90.5");
  EXPECT_EQ(list.GetSettingValue("DefaultTimeOut", true), Variant(120));
  EXPECT_FALSE(list.GetSettingValueBool("Flag"));
  EXPECT_TRUE(list.GetSettingReadOnly("flag"));

  // a date text does not convert like a double
  list.SetSettingValue("Text", "01.01.2000");
  EXPECT_THROW(list.GetSettingValueDate("Text"), automation::ConversionError);
  EXPECT_THROW(list.GetSettingValueInt("Text"), automation::ConversionError);
}

TEST_F(SettingListTest, UnknownIdsReadEmptyAndWritesAreIgnored) {
  EXPECT_TRUE(list.GetSettingValue("Missing", false).IsEmpty());
  EXPECT_EQ(list.GetSettingValueInt("Missing"), 0);
  EXPECT_EQ(list.GetSettingValueStr("Missing"), "");
  EXPECT_FALSE(list.GetSettingReadOnly("Missing"));
  list.SetSettingValue("Missing", 1);
  EXPECT_EQ(list.Items().size(), 3u);
}

TEST_F(SettingListTest, ReadOnlyIsNotEnforcedAndDefaultsRestore) {
  list.SetSettingValue("Flag", true);
  EXPECT_TRUE(list.GetSettingValueBool("Flag"));
  list.SetSettingValue("Text", "xyz");
  list.SetAllSettingsDefault();
  EXPECT_FALSE(list.GetSettingValueBool("Flag"));
  EXPECT_EQ(list.GetSettingValueStr("Text"), "abc");
}

using Reader = void (*)(const TSettingList&, const char*);

struct BadValueCase {
  const char* name;
  const char* id;
  Variant value;
  Reader read;
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.name; }

constexpr Reader kReadInt = [](const TSettingList& l, const char* id) { (void)l.GetSettingValueInt(id); };
constexpr Reader kReadBool = [](const TSettingList& l, const char* id) { (void)l.GetSettingValueBool(id); };
constexpr Reader kReadDbl = [](const TSettingList& l, const char* id) { (void)l.GetSettingValueDbl(id); };
constexpr Reader kReadCurr = [](const TSettingList& l, const char* id) { (void)l.GetSettingValueCurr(id); };
constexpr Reader kReadStr = [](const TSettingList& l, const char* id) { (void)l.GetSettingValueStr(id); };

class SettingBadValueTest : public SettingListTest, public ::testing::WithParamInterface<BadValueCase> {};

// What the user reads names the setting as the table shows it and the kind it takes.
TEST_P(SettingBadValueTest, TheFailureNamesTheSettingAndTheKind) {
  const BadValueCase& c = GetParam();
  list.SetSettingValue(c.id, c.value);
  try {
    c.read(list, c.id);
    ADD_FAILURE() << "no failure";
  } catch (const automation::ConversionError& e) {
    EXPECT_STREQ(e.what(), c.text);
  }
}

Variant OneItemArray() {
  automation::SafeArray array({automation::ArrayBound{1, 0}});
  array.At({0}) = Variant(1);
  return Variant(std::move(array));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingBadValueTest,
    ::testing::Values(BadValueCase{"IntFromText", "DefaultTimeOut", Variant("abc"), kReadInt,
                                   "Неверное значение параметра \"Таймаут\": ожидается целое число"},
                      BadValueCase{"IntOverflow", "DefaultTimeOut", Variant(1e20), kReadInt,
                                   "Неверное значение параметра \"Таймаут\": ожидается целое число"},
                      BadValueCase{
                          "BoolFromText", "Flag", Variant("да"), kReadBool,
                          "Неверное значение параметра \"Флаг\": ожидается логическое значение (True или False)"},
                      BadValueCase{"DblFromText", "Text", Variant("x1"), kReadDbl,
                                   "Неверное значение параметра \"Текст\": ожидается число"},
                      BadValueCase{"CurrFromText", "Text", Variant("x1"), kReadCurr,
                                   "Неверное значение параметра \"Текст\": ожидается число"},
                      BadValueCase{"StrFromArray", "Text", OneItemArray(), kReadStr,
                                   "Неверное значение параметра \"Текст\": ожидается текст"}),
    halcyra::test::ByCaseName());

TEST(SettingsText, TypeNamesAndTextToValue) {
  EXPECT_EQ(DataTypeName(dtNumber), "Number");
  EXPECT_EQ(DataTypeName(dtString), "String");
  EXPECT_EQ(DataTypeName(dtDateTime), "Date");
  EXPECT_EQ(DataTypeName(dtBoolean), "Boolean");

  EXPECT_EQ(TextToValue(dtBoolean, "true"), Variant(true));
  EXPECT_EQ(TextToValue(dtBoolean, "TRUE"), Variant(true));
  EXPECT_EQ(TextToValue(dtBoolean, "yes"), Variant(false));
  EXPECT_EQ(TextToValue(dtNumber, "abc"), Variant(0.0));
  EXPECT_EQ(TextToValue(dtNumber, "12.5"), Variant(12.5));
  EXPECT_EQ(TextToValue(dtNumber, "12,5"), Variant(0.0));
  EXPECT_EQ(TextToValue(dtString, "12"), Variant("12"));
  EXPECT_EQ(TextToValue(dtDateTime, "02.01.1900"), Variant(automation::Date{3}));
  EXPECT_EQ(TextToValue(dtDateTime, "завтра"), Variant("завтра"));
  EXPECT_EQ(TextToValue(dtDateTime, "01.01.20"), Variant("01.01.20"));  // no year 20
}

}  // namespace
}  // namespace halcyra
