/*
 * Checks how a device hands its settings to the host as a two-dimensional array, takes them back,
 * backs them up and opens its settings dialog. Host calls go through Public, which returns OutData
 * and leaves the outcome in last; direct calls on device then show what the call left behind. In a
 * table the first index is the field and the second the setting, with the ID in field 0 and the
 * value in field 1.
 */
#include <gtest/gtest.h>

#include "driver/device/settings_window.h"
#include "tests/device/device_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;

using SettingsTest = DeviceFixture;

// Element 0 of "GetSettings"' OutData.
const SafeArray& TableOf(const Variant& out) { return out.AsArray()[0].AsArray(); }

// Builds the shape that TableOf unpacks: an outer array whose only element is the table.
Variant WrapTable(SafeArray table) { return Variant::Array({Variant(std::move(table))}); }

TEST_F(SettingsTest, FreshDeviceAnswersTheThreeBaseSettings) {
  const Variant out = Public("GetSettings");
  ASSERT_EQ(last.result, Variant(true));
  const SafeArray& table = TableOf(out);
  // Stops the test here on a mismatch, because Bounds()[1] below needs a second dimension.
  ASSERT_EQ(table.DimCount(), 2u);
  // A bound is a count and a lowest index, so {7, 0} means fields 0 to 6 and {3, 0} settings 0 to
  // 2.
  EXPECT_EQ(table.Bounds()[0], (ArrayBound{7, 0}));
  EXPECT_EQ(table.Bounds()[1], (ArrayBound{3, 0}));
  struct Row {
    const char* id;
    Variant value;
    const char* type;
    const char* name;
    const char* description;
  };
  const Row rows[] = {
      {"DefaultTimeOut", Variant(int32_t{120}), "Number", "Таймаут по умолчанию",
       "Таймаут по умолчанию. Используется в случае, если при вызове метода параметр Timeout равен 0"},
      {"EventLogEnabled", Variant(false), "Boolean", "Журнал событий",
       "Если равно True, ведется журнал критических событий и ошибок"},
      {"DebugLogEnabled", Variant(false), "Boolean", "Отладочный лог", "Если равно True, ведется отладочный лог"},
  };
  for (int32_t i = 0; i < 3; ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(table.At({0, i}), Variant(row.id));
    EXPECT_EQ(table.At({1, i}), row.value) << row.id;
    EXPECT_EQ(table.At({2, i}), Variant(row.type)) << row.id;
    // Fields 1 and 3 hold the same value as long as a setting is untouched, so one expected value
    // serves both.
    EXPECT_EQ(table.At({3, i}), row.value) << row.id;
    EXPECT_EQ(table.At({4, i}), Variant(false)) << row.id;
    EXPECT_EQ(table.At({5, i}), Variant(row.name)) << row.id;
    EXPECT_EQ(table.At({6, i}), Variant(row.description)) << row.id;
  }
  // The typed getters must agree with the table that went to the host.
  EXPECT_EQ(device->DefaultTimeOut(), 120);
  EXPECT_FALSE(device->EventLogEnabled());
}

// With noSettings the device registers nothing, yet the table keeps its seven fields and two
// dimensions. Only the setting count drops to 0, and an index lookup gives null.
TEST_F(SettingsTest, NoSettingsGiveAnEmptySecondDimension) {
  device = MakeDevice({.noSettings = true});
  const Variant out = Public("GetSettings");
  ASSERT_EQ(last.result, Variant(true));
  EXPECT_EQ(TableOf(out).Bounds(), (std::vector<ArrayBound>{{7, 0}, {0, 0}}));
  EXPECT_EQ(device->GetSetting(0), nullptr);
}

TEST_F(SettingsTest, GetThenSetLeavesEveryValueUnchanged) {
  device->SetDefaultTimeOut(30);
  const Variant before = Public("GetSettings");
  // Drops the entries from creating the device, so that the last check sees only what SetSettings
  // caused.
  journal->clear();
  // OutData already has the outer array, so it goes back as InData without WrapTable.
  Public("SetSettings", before);
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_EQ(Public("GetSettings"), before);
  // One notification covers the whole table of three settings, not one for each.
  EXPECT_EQ(*journal, std::vector<std::string>{"SettingsChanged"});
}

// Only fields 0 and 1 are filled in. The unknown ID in the middle must neither fail the call nor
// stop the setting after it from being applied.
TEST_F(SettingsTest, SetSettingsMatchesIDsWithoutLetterCaseAndSkipsUnknownOnes) {
  SafeArray table({{7, 0}, {3, 0}});
  table.At({0, 0}) = "defaulttimeout";
  table.At({1, 0}) = "45";  // taken as it stands, no conversion
  table.At({0, 1}) = "NoSuchSetting";
  table.At({1, 1}) = 1;
  table.At({0, 2}) = "EVENTLOGENABLED";
  table.At({1, 2}) = true;
  Public("SetSettings", WrapTable(table));
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_EQ(device->GetSettingValue("DefaultTimeOut"), Variant("45"));
  EXPECT_TRUE(device->EventLogEnabled());
  // Still 3, so the unknown ID was not added as a new setting.
  EXPECT_EQ(device->SettingsCount(), 3);
}

// With bounds {1, 5} the only valid setting index is 5. Reading must start at the lower bound of
// the second dimension, since index 0 does not exist there.
TEST_F(SettingsTest, SetSettingsReadsOnlyIDAndValueFromOtherBounds) {
  SafeArray table({{2, 0}, {1, 5}});  // two fields, settings numbered from 5
  table.At({0, 5}) = "DefaultTimeOut";
  table.At({1, 5}) = int32_t{7};
  Public("SetSettings", WrapTable(table));
  EXPECT_EQ(last.result, Variant(true));
  EXPECT_EQ(device->DefaultTimeOut(), 7);
}

TEST_F(SettingsTest, SetSettingsKeepsNoReferenceIntoHostStorage) {
  Variant hostValue = int32_t{9};
  SafeArray table({{2, 0}, {1, 0}});
  table.At({0, 0}) = "DefaultTimeOut";
  // The element points at the local hostValue instead of holding 9 itself.
  table.At({1, 0}) = Variant::ByRef(hostValue);
  Public("SetSettings", WrapTable(table));
  hostValue = int32_t{10};
  // VT_I4 without the VT_BYREF flag shows that the value was resolved while storing. A kept
  // reference would read 10 below, and would dangle once hostValue is gone.
  EXPECT_EQ(device->GetSettingValue("DefaultTimeOut").vt(), VT_I4);
  EXPECT_EQ(device->DefaultTimeOut(), 9);
}

// Two codes share one text: 1004 when InData is no array at all, 1001 when it is an array whose
// content does not fit. The timeout must still be 120 after all of them.
TEST_F(SettingsTest, SetSettingsBadInput) {
  struct Case {
    const char* what;
    Variant inData;
    Variant out;
  };
  const Variant badTable = Variant::Array({int32_t{1004}, "Ошибка входных параметров команды"});
  const Variant unknownFailure = Variant::Array({int32_t{1001}, "Ошибка входных параметров команды"});
  // Has an ID but no field 1 to take a value from.
  SafeArray oneField({{1, 0}, {1, 0}});
  oneField.At({0, 0}) = "DefaultTimeOut";
  // Fields run from 1 to 7, so there is no field 0 to read an ID from.
  SafeArray fieldsFromOne({{7, 1}, {1, 0}});
  SafeArray nullID({{2, 0}, {1, 0}});
  nullID.At({0, 0}) = Variant::Null();
  const Case cases[] = {
      {"not an array", Variant("x"), badTable},
      {"empty", Variant(), badTable},
      {"empty array", Variant(SafeArray()), unknownFailure},
      {"element 0 not an array", Variant::Array({int32_t{1}}), unknownFailure},
      {"element 0 one-dimensional", Variant::Array({Variant::Array({"DefaultTimeOut", 5})}), unknownFailure},
      {"no value field", WrapTable(oneField), unknownFailure},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Public("SetSettings", c.inData), c.out) << c.what;
    // Bad input is reported through OutData, while the call itself still succeeds.
    EXPECT_EQ(last.hr, S_OK) << c.what;
  }
  // Field 0 must be readable as text.
  EXPECT_FALSE(Public("SetSettings", WrapTable(fieldsFromOne)).IsEmpty());
  EXPECT_EQ(Public("SetSettings", WrapTable(nullID)).AsArray()[0], Variant(int32_t{1001}));
  EXPECT_EQ(device->DefaultTimeOut(), 120);
}

// Storing without a list backs up every setting, and restoring empties the backup. The timeout
// goes 120, 5, back to 120, then 5 again, and the second restore leaves that 5 alone.
TEST_F(SettingsTest, StoreAndRestoreEverySetting) {
  device->StoreSettings();
  device->SetDefaultTimeOut(5);
  device->SetEventLogEnabled(true);
  device->RestoreSettings();
  EXPECT_EQ(device->DefaultTimeOut(), 120);
  EXPECT_FALSE(device->EventLogEnabled());
  EXPECT_TRUE(device->BufSettings().empty());
  device->SetDefaultTimeOut(5);
  device->RestoreSettings();  // the backup was used up
  EXPECT_EQ(device->DefaultTimeOut(), 5);
}

TEST_F(SettingsTest, StoreAndRestoreListedSettings) {
  device->StoreSettings({"DefaultTimeOut", "Unknown"});
  // An unknown ID still takes a place in the backup, with an empty value. Restoring must pass over
  // it without creating a setting, hence the count of 3 at the end.
  ASSERT_EQ(device->BufSettings().size(), 2u);
  EXPECT_EQ(device->BufSettings()[1].ID, "Unknown");
  EXPECT_TRUE(device->BufSettings()[1].Value.IsEmpty());
  device->SetDefaultTimeOut(5);
  device->SetEventLogEnabled(true);
  device->RestoreSettings();
  EXPECT_EQ(device->DefaultTimeOut(), 120);
  EXPECT_TRUE(device->EventLogEnabled());  // not listed, not restored
  EXPECT_EQ(device->SettingsCount(), 3);
}

TEST_F(SettingsTest, IndexedAccess) {
  ASSERT_NE(device->GetSetting(2), nullptr);
  EXPECT_EQ(device->GetSetting(2)->ID, "DebugLogEnabled");
  // Valid indexes are 0 to 2; one past the end and a negative one both give null.
  EXPECT_EQ(device->GetSetting(3), nullptr);
  EXPECT_EQ(device->GetSetting(-1), nullptr);
  device->SetSetting(0, int32_t{1});
  EXPECT_EQ(device->DefaultTimeOut(), 120);
  EXPECT_EQ(device->AddActionsCount(), 0);
  EXPECT_EQ(device->GetAddAction(0), nullptr);
  device->AdditionalActions().push_back({"act", "Действие"});
  ASSERT_NE(device->GetAddAction(0), nullptr);
  EXPECT_EQ(device->GetAddAction(0)->Caption, "Действие");
}

// Without the dialog flag the call ends with 1003 before the ShowSettings hook runs. With it the
// hook's answer decides: false gives 201, true gives an empty OutData and the result True.
TEST_F(SettingsTest, ShowSettingsDlg) {
  EXPECT_EQ(Public("ShowSettingsDlg"), Variant::Array({int32_t{1003}, "Команда не поддерживается устройством"}));
  // The empty check comes first because back() on an empty vector is undefined.
  EXPECT_TRUE(journal->empty() || journal->back() != "ShowSettings");

  device = MakeDevice({.settingsDlgExist = true});
  EXPECT_EQ(Public("ShowSettingsDlg"), Variant::Array({int32_t{201}, "Операция отменена пользователем"}));
  device->showSettingsAnswer = true;
  EXPECT_TRUE(Public("ShowSettingsDlg").IsEmpty());
  EXPECT_EQ(last.result, Variant(true));
}

}  // namespace
}  // namespace halcyra::test
