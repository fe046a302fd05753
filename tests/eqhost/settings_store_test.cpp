// The per-device settings files of eqhost and the settings tables they are exchanged through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_folder.h"
#include "tools/eqhost/settings_store.h"

namespace eqhost {
namespace {

using namespace automation;
using halcyra::test::TempFolder;

// "GetSettings" OutData with the given (ID, value) columns.
Variant GetSettingsOut(const SettingValues& values) {
  // Seven rows of fields with one column per setting. Only the rows for ID, value and type are
  // filled; the other four keep empty cells.
  SafeArray table({ArrayBound{7, 0}, ArrayBound{static_cast<uint32_t>(values.size()), 0}});
  for (size_t i = 0; i < values.size(); ++i) {
    table.At({0, static_cast<int32_t>(i)}) = Variant(values[i].first);
    table.At({1, static_cast<int32_t>(i)}) = values[i].second;
    table.At({2, static_cast<int32_t>(i)}) = Variant("String");
  }
  return Variant::Array({Variant(std::move(table))});
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // The order counts: folder_ is made from temp_, and store_ from folder_.
  TempFolder temp_;
  std::string folder_ = (temp_.path() / "settings").string();
  SettingsStore store_{folder_};
};

TEST_F(SettingsStoreTest, SavedSettingsLoadBackPerDevice) {
  const SettingValues values = {{"DefaultTimeOut", Variant(int32_t{120})},
                                {"AccessPointCode", Variant("AP-1")},
                                {"SecretKeyPassphrase", Variant("0A1B2C")},
                                {"UseEToken", Variant(true)},
                                {"Ratio", Variant(0.25)},
                                {"Name", Variant("Касса №1")}};
  store_.Save("device-1", values);
  store_.Save("device-2", {{"AccessPointCode", Variant("AP-2")}});
  // The comparison covers order and kind as well as values, so 120 must come back as int32_t and
  // not as text or a double.
  EXPECT_EQ(store_.Load("device-1"), values);
  EXPECT_EQ(store_.Load("device-2"), (SettingValues{{"AccessPointCode", Variant("AP-2")}}));
  // A device that was never saved is no error and gives an empty optional, unlike a damaged file,
  // which throws.
  EXPECT_EQ(store_.Load("device-3"), std::nullopt);

  struct stat info {};
  ASSERT_EQ(::stat(store_.FileOf("device-1").c_str(), &info), 0);
  // The mask keeps just the permission bits: the file is readable and writable by its owner alone,
  // and the folder below is open to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // it holds the scrambled passphrase
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SettingsStoreTest, DeviceIdentifiersNeverNameAPathOutsideTheFolder) {
  struct Case {
    const char* id;
    const char* file;
  };
  // A leading dot is escaped but later ones stay, so "../x" becomes %2E, a dot, %2F and x. The
  // percent sign is escaped too, which keeps "%41" apart from an identifier that needs escaping
  // itself. Cyrillic letters are escaped byte by byte, two bytes each in UTF-8.
  const Case cases[] = {{"device-1_A.b", "device-1_A.b.json"},
                        {"../x", "%2E.%2Fx.json"},
                        {"..", "%2E..json"},
                        {"a/b\\c d", "a%2Fb%5Cc%20d.json"},
                        {"%41", "%2541.json"},
                        {"касса", "%D0%BA%D0%B0%D1%81%D1%81%D0%B0.json"}};
  for (const Case& c : cases) EXPECT_EQ(store_.FileOf(c.id), folder_ + "/" + c.file) << c.id;
  // An identifier that is empty or 201 characters long is refused outright, not shortened, since
  // two long ones cut to the same start would share a file.
  EXPECT_THROW(store_.FileOf(""), std::runtime_error);
  EXPECT_THROW(store_.FileOf(std::string(201, 'a')), std::runtime_error);
}

TEST_F(SettingsStoreTest, AFileThatIsNoSettingsFileIsAnError) {
  // Creates the folder and the file first; the stream below could not create a missing folder.
  store_.Save("d", {});
  // Each text fails at a later stage than the one before: nothing to parse, no JSON, a list at the
  // top, a list for "Settings", and a setting whose value has no host form.
  for (const char* text : {"", "not json", "[]", R"({"Settings": []})", R"({"Settings": {"A": {"x": 1}}})"}) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it.
    std::ofstream(store_.FileOf("d"), std::ios::trunc) << text;
    EXPECT_THROW(store_.Load("d"), std::runtime_error) << text;
  }
}

TEST(SettingsTableTest, StoredValuesAreLaidOverTheDriversTable) {
  // The driver's table decides which settings exist and in what order. Stored values replace those
  // with the same ID, DefaultTimeOut has none and stays 120, and "Unknown" is dropped because the
  // driver has no such column.
  const Variant driverTable = GetSettingsOut(
      {{"DefaultTimeOut", Variant(int32_t{120})}, {"AccessPointCode", Variant("")}, {"LineLen", Variant(int32_t{42})}});
  const SettingValues stored = {
      {"AccessPointCode", Variant("AP-9")}, {"LineLen", Variant(int32_t{32})}, {"Unknown", Variant("ignored")}};
  const Variant inData = SetSettingsInData(driverTable, stored);
  // InData has the same layout as OutData, so the same reader serves to check it.
  EXPECT_EQ(SettingsFromOutData(inData), (SettingValues{{"DefaultTimeOut", Variant(int32_t{120})},
                                                        {"AccessPointCode", Variant("AP-9")},
                                                        {"LineLen", Variant(int32_t{32})}}));
  // The other fields travel back unchanged, as a host returns what it was given.
  EXPECT_EQ(inData.AsArray()[0].AsArray().At({2, 1}).ToText(), "String");
}

TEST(SettingsTableTest, AnOutDataWithoutATableGivesNoSettings) {
  // The cases fail at successive steps of reaching the table: no value, a value that is no array,
  // an array without elements, and a first element that is no table.
  for (const Variant& outData : {Variant(), Variant("x"), Variant::Array({}), Variant::Array({Variant("x")})}) {
    EXPECT_TRUE(SettingsFromOutData(outData).empty());
  }
}

}  // namespace
}  // namespace eqhost
