#include "driver/host/settings.h"

#include <gtest/gtest.h>

#include "platform/automation/errors.h"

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
