// The gateway driver through the built module, created by ProgID as a host does: its settings,
// device information and the answers it gives before the gateway client joins; and the
// passphrase never reaching the debug log.
#include <gtest/gtest.h>

#include "driver/gateway/device.h"
#include "driver/host/class_record.h"
#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/driver.h"
#include "driver/gateway_driver/information_box.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/automation/activation.h"
#include "platform/automation/dispatch_object.h"
#include "tests/device/test_equipment_manager.h"
#include "tests/module/module_fixture.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

using namespace automation;

class DriverTest : public ModuleTest {
 protected:
  // The base fixture has already set the registry variable when this runs, so registration writes
  // to the private file and the creation by name reads from it. The order of the two statements
  // matters for the same reason.
  DriverTest() {
    ServerModule(kModulePath).RegisterServer();
    driver_ = CreateObjectByName(kDriverProgID);
  }

  // Name(InData, OutData, TimeOut): the call's result; OutData in `out`.
  bool CallPublic(const char* name, const Variant& inData, Variant& out) {
    // Cleared first so that a call which writes nothing cannot pass with the result of an earlier
    // one.
    out = Variant();
    return CallMethod(*driver_, name, {inData, Variant::ByRef(out), Variant(int32_t{0})}).ToBool();
  }

  // The settings come as an array whose only checked element is a two-dimensional table: the first
  // index is the field, the second the setting.
  Variant Settings() {
    Variant out;
    EXPECT_TRUE(CallPublic("GetSettings", Variant(), out));
    return out.AsArray()[0];
  }

  // Builds the argument of "SetSettings" in the same orientation: field 0 holds the ID and field 1
  // the value, one column per setting. For three settings the table is 2 by 3, and it travels as
  // the single element of an outer array.
  static Variant SettingsInData(std::vector<std::pair<std::string, Variant>> values) {
    SafeArray table({ArrayBound{2, 0}, ArrayBound{static_cast<uint32_t>(values.size()), 0}});
    for (size_t i = 0; i < values.size(); ++i) {
      table.At({0, static_cast<int32_t>(i)}) = Variant(values[i].first);
      table.At({1, static_cast<int32_t>(i)}) = values[i].second;
    }
    return Variant::Array({Variant(std::move(table))});
  }

  // A member of the derived fixture, so the driver is released before the base restores the
  // environment and removes the data folder.
  DispatchPtr driver_;
};

TEST_F(DriverTest, SettingsFollowTheBaseOnesWithTheirDefaults) {
  struct Expected {
    const char* id;
    Variant value;
    const char* type;
    const char* name;
  };
  // The order is part of the contract checked here, since hosts receive the table by position.
  // Other tests rely on it too: index 6 is the passphrase and index 12 the test mode.
  const Expected expected[] = {
      {"DefaultTimeOut", Variant(int32_t{120}), "Number", "Таймаут по умолчанию"},
      {"EventLogEnabled", Variant(false), "Boolean", "Журнал событий"},
      {"DebugLogEnabled", Variant(false), "Boolean", "Отладочный лог"},
      {"AccessPointCode", Variant(""), "String", "Код точки доступа"},
      {"SubDealerCode", Variant(""), "String", "Код субдилера"},
      {"OperatorCode", Variant(""), "String", "Код оператора"},
      {"SecretKeyPassphrase", Variant(""), "String", "Пароль закрытого ключа"},
      {"OpenKeySerial", Variant(int32_t{0}), "Number", "Номер открытого ключа"},
      {"SecretKeySerial", Variant(int32_t{0}), "Number", "Номер закрытого ключа"},
      {"UseEToken", Variant(false), "Boolean", "Использовать eToken"},
      {"LineLen", Variant(int32_t{42}), "Number", "Длина строки чека"},
      {"UpdateProviders", Variant(false), "Boolean", "Обновлять список операторов"},
      {"TestMode", Variant(false), "Boolean", "Тестовый режим"},
  };
  const Variant settings = Settings();
  const SafeArray& table = settings.AsArray();
  // Dimensions are counted from one, so this is the number of settings. It is fatal because the
  // loop indexes the table by the expected count.
  ASSERT_EQ(table.Count(2), std::size(expected));
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(expected)); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(table.At({0, i}).ToText(), e.id);
    EXPECT_EQ(table.At({1, i}), e.value) << e.id;
    EXPECT_EQ(table.At({2, i}).ToText(), e.type) << e.id;
    // Field 3 holds the default. It equals the current value in field 1 because nothing has been
    // set on this new object.
    EXPECT_EQ(table.At({3, i}), e.value) << e.id;
    EXPECT_EQ(table.At({4, i}), Variant(false)) << e.id;
    EXPECT_EQ(table.At({5, i}).ToText(), e.name) << e.id;
  }
  EXPECT_EQ(table.At({6, 12}).ToText(), "Тестовый режим. Предназаначен для отладки и тестирования работы драйвера");
}

TEST_F(DriverTest, DeviceInformationNamesTheGatewayDriver) {
  Variant info;
  ASSERT_TRUE(CallPublic("GetDeviceInfo", Variant(), info));
  const SafeArray& i = info.AsArray();
  EXPECT_EQ(i[0].ToText(), "ServiceTerminal");
  EXPECT_EQ(i[1].ToText(), "87947D36-926C-4BDA-9D99-5E2AEC8483C1");
  // 32 hexadecimal digits and four hyphens: the identifier is given without the braces that the
  // class registry uses, which would make it 38 characters.
  EXPECT_EQ(i[1].ToText().size(), 36u);
  EXPECT_EQ(i[2].ToText(), "Oktal Equipment: Терминал услуг Halcyra");
  EXPECT_EQ(i[6].ToText(), "oktalEq.Halcyrav41");
  EXPECT_EQ(i[8], Variant(true));
  EXPECT_EQ(i[9].ToText(), "Драйвер терминала услуг Halcyra");
}

TEST_F(DriverTest, TemplateMethodsReadTheirInDataThenNeedTheClientSwitchedOn) {
  // One template field as a column of two cells: its name at field 0 and its value at field 1.
  SafeArray fields({ArrayBound{2, 0}, ArrayBound{1, 0}});
  fields.At({0, 0}) = Variant("ACCOUNT");
  fields.At({1, 0}) = Variant("9001234567");
  struct Case {
    const char* method;
    Variant inData;
    int32_t code;
  };
  // Code 1004 answers InData of the wrong shape: a bare value instead of an array, too few
  // elements, or something other than a table as the fourth element of "AddTemplate". Code 70
  // shows that InData was accepted and the call stopped only because the client is off. So InData
  // has to be examined before the state, or the 1004 cases would give 70.
  const Case cases[] = {
      {"GetTemplates", Variant("79001234567"), 1004},
      {"GetTemplates", Variant::Array({}), 1004},
      {"GetTemplates", Variant::Array({Variant("79001234567")}), 70},
      {"AddTemplate", Variant::Array({Variant("7900"), Variant("17"), Variant("Мама")}), 1004},
      {"AddTemplate", Variant::Array({Variant("7900"), Variant("17"), Variant("Мама"), Variant("x")}), 1004},
      {"AddTemplate", Variant::Array({Variant("7900"), Variant("17"), Variant("Мама"), Variant(fields)}), 70},
      {"DeleteTemplate", Variant::Array({Variant("7900")}), 1004},
      {"DeleteTemplate", Variant::Array({Variant("7900"), Variant(int32_t{5})}), 70},
      {"GetAgentInfo", Variant(), 70},
  };
  for (const Case& c : cases) {
    Variant out;
    EXPECT_FALSE(CallPublic(c.method, c.inData, out)) << c.method;
    // A failed call reports through OutData, with the code as its first element.
    EXPECT_EQ(out.AsArray()[0], Variant(c.code)) << c.method;
  }
}

TEST_F(DriverTest, CheckHealthLeavesADeviceThatWasOffSwitchedOff) {
  Variant out;
  EXPECT_FALSE(CallPublic("CheckHealth", Variant(), out));
  // No codes, keys or passphrase: the switch-on fails in the gateway client.
  EXPECT_EQ(out.AsArray()[0], Variant(int32_t{1001}));
  // The state is probed through a method that needs the client: code 70 shows that the failed
  // check did not leave the device half switched on.
  EXPECT_FALSE(CallPublic("GetTemplates", Variant::Array({Variant("7900")}), out));
  EXPECT_EQ(out.AsArray()[0], Variant(int32_t{70}));
}

TEST_F(DriverTest, ThePassphraseNeverReachesTheDebugLog) {
  // Settings hold the passphrase in scrambled form, made from its eight-bit text. This is the text
  // that must not appear in the log, since it can be turned back into the passphrase.
  const std::string scrambled = Scramble(ToAnsi("секрет-passphrase").bytes(), true);
  Variant out;
  // The ID is in lower case on purpose: the driver accepts it in any case, so masking has to
  // recognize it in any case too. Logging is switched on by this same call, whose own trace is
  // expected below.
  ASSERT_TRUE(CallPublic("SetSettings",
                         SettingsInData({{"AccessPointCode", Variant("AP-77")},
                                         {"secretkeypassphrase", Variant(scrambled)},
                                         {"DebugLogEnabled", Variant(true)}}),
                         out));
  ASSERT_EQ(Settings().AsArray().At({1, 6}).ToText(), scrambled);  // kept as handed over
  // The results of these two calls do not matter; they only put the driver's own settings table
  // and a switch-on attempt into the log.
  CallPublic("GetSettings", Variant(), out);
  CallPublic("Enable", Variant(), out);

  const std::string log = DebugLogText();
  EXPECT_NE(log.find("> SetSettings"), std::string::npos);
  EXPECT_NE(log.find("< GetSettings"), std::string::npos);
  EXPECT_NE(log.find("'AP-77'"), std::string::npos);  // other values are shown
  EXPECT_EQ(log.find(scrambled), std::string::npos);
  // The first eight characters are searched for separately, so a value that is cut short or broken
  // up in the trace is caught as well.
  EXPECT_EQ(log.find(scrambled.substr(0, 8)), std::string::npos);
  // The trace of what the host sent keeps the host's spelling of the ID, while the next line looks
  // for the driver's spelling in the returned table. Both directions must be masked.
  EXPECT_NE(log.find("'secretkeypassphrase'; '******'"), std::string::npos);
  // After the masked value come the type and the default, which is empty and therefore shown as it
  // is.
  EXPECT_NE(log.find("'SecretKeyPassphrase'; '******'; 'String'; ''"), std::string::npos);
}

// A host's settings table of any lower bounds: whatever cells "SetSettings" applies as the
// passphrase are the cells its trace masks.
struct TableLayout {
  const char* name;
  // The first valid index of the dimension that tells ID from value.
  int32_t fieldLowerBound;
  // The first valid index of the dimension that runs over the settings.
  int32_t settingLowerBound;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const TableLayout& c, std::ostream* os) { *os << c.name; }

class PassphraseLayoutTest : public DriverTest, public ::testing::WithParamInterface<TableLayout> {};

TEST_P(PassphraseLayoutTest, ThePassphraseAppliedIsThePassphraseMasked) {
  const TableLayout& layout = GetParam();
  const std::string scrambled = Scramble(ToAnsi("секрет-passphrase").bytes(), true);
  // The upper bound stays at 1 whatever the lower one is: from -3 there are 2 - (-3) = 5 cells,
  // numbered -3 to 1.
  const uint32_t fields = static_cast<uint32_t>(2 - layout.fieldLowerBound);
  SafeArray table({ArrayBound{fields, layout.fieldLowerBound}, ArrayBound{1, layout.settingLowerBound}});
  const int32_t column = layout.settingLowerBound;
  // Rows below field 0 hold another setting's ID, where a reading from the lower bound looks.
  for (int32_t field = layout.fieldLowerBound; field < 0; ++field) table.At({field, column}) = "AccessPointCode";
  // The driver takes the ID from index 0 and the value from index 1, not from the first two cells.
  // With a lower bound of -1 the first cell is index -1 and holds "AccessPointCode", so a trace
  // counting from the lower bound would see another setting and print the passphrase.
  table.At({0, column}) = "SecretKeyPassphrase";
  table.At({1, column}) = scrambled;
  Variant out;
  ASSERT_TRUE(CallPublic("SetSettings", Variant::Array({Variant(std::move(table))}), out)) << out;
  // Proves that the value was really applied; without this, a table the driver ignored would pass
  // the masking checks for nothing.
  ASSERT_EQ(Settings().AsArray().At({1, 6}).ToText(), scrambled);

  const std::string log = DebugLogText();
  EXPECT_NE(log.find("> SetSettings"), std::string::npos);
  EXPECT_EQ(log.find(scrambled.substr(0, 8)), std::string::npos);
  EXPECT_NE(log.find("'SecretKeyPassphrase'; '******'"), std::string::npos);
}

// Each dimension is shifted alone and then both together, with the ordinary zero-based table as
// the reference.
INSTANTIATE_TEST_SUITE_P(Layouts, PassphraseLayoutTest,
                         ::testing::Values(TableLayout{"FieldsFromZero", 0, 0},
                                           TableLayout{"FieldsFromMinusOne", -1, 0},
                                           TableLayout{"FieldsFromMinusThree", -3, 0},
                                           TableLayout{"SettingsFromMinusOne", 0, -1},
                                           TableLayout{"BothFromMinusOne", -1, -1}),
                         halcyra::test::ByCaseName());

// The driver object itself, linked in: what switching on hands to the gateway client.
class GatewaySettingsTest : public ModuleTest {};

TEST_F(GatewaySettingsTest, SwitchingOnUnscramblesThePassphraseIntoEightBitText) {
  // Created directly rather than through the class registry, which gives access to C++ methods
  // that the late-bound interface does not offer.
  const ComPtr<TDriver> driver = CreateObject<TDriver>();
  struct Case {
    std::string stored;
    std::string expected;
  };
  // Besides the round trip, an empty setting and a text that is not in the scrambled form both
  // give an empty passphrase. Neither may throw or be passed on as it stands.
  const Case cases[] = {
      {Scramble(ToAnsi("пароль 1").bytes(), true), ToAnsi("пароль 1").bytes()},
      {"", ""},
      {"not hexadecimal", ""},
  };
  for (const Case& c : cases) {
    // Set anew for each case on the same driver, so the result also shows that nothing remains
    // from the case before.
    driver->SetSettingValue("SecretKeyPassphrase", Variant(c.stored));
    driver->SetSettingValue("LineLen", Variant(int32_t{32}));
    driver->SetSettingValue("AccessPointCode", Variant("AP"));
    TGatewaySettings settings;
    driver->ReadGatewaySettings(settings);
    EXPECT_EQ(settings.SecretKeyPassphrase.view(), c.expected) << c.stored;
    EXPECT_EQ(settings.LineLen, 32);
    EXPECT_EQ(settings.AccessPointCode, "AP");
    EXPECT_FALSE(settings.LogEnabled);
  }
}

TEST_F(GatewaySettingsTest, SwitchingOnHandsTheClientThePassphraseByteForByte) {
  const ComPtr<TDriver> driver = CreateObject<TDriver>();
  // 0x98 is the one byte CP1251 gives no character: a trip through UTF-8 would lose it.
  const std::string passphrase = "\x98\xCF\xE0\xF0\xEE\xEB\xFC";
  driver->SetSettingValue("SecretKeyPassphrase", Variant(Scramble(passphrase, true)));
  std::string description;
  // The result is ignored: the passphrase is handed over before the failure, and that is all this
  // test needs.
  driver->Enable(description);  // fails later on: no codes, no keys
  EXPECT_EQ(driver->GatewayClient().SecretKeyPassphrase().view(), passphrase);
}

}  // namespace
}  // namespace halcyra::test

namespace halcyra {
namespace {

// The device test shows the point's details through the window-system seam and succeeds.
TEST(DriverDeviceTest, ShowsTheInformationBoxAndSucceeds) {
  std::vector<std::string> shown;
  // Takes the place of the real window so that the test can run without one; the call returns the
  // shower it replaces, which is put back at the end.
  const TInformationBoxShower previous =
      InstallInformationBoxShower([&](const std::string& text) { shown.push_back(text); });
  auto driver = automation::CreateObject<TDriver>();
  // Starts non-empty so that the check below can tell a cleared description from one that was
  // never touched.
  std::string description = "x";
  EXPECT_TRUE(driver->DeviceTest(description));
  EXPECT_EQ(description, "");
  // Fatal because the next check reads the first element.
  ASSERT_EQ(shown.size(), 1u);
  // The labels have nothing after them because a new driver has no details of the point yet. The
  // text uses CR LF between lines and ends without one.
  EXPECT_EQ(shown[0],
            "Тест пройден успешно\r\n\r\nНаименование точки: \r\nАдрес точки: \r\nНаименование дилера: \r\n"
            "Адрес дилера: \r\nТелефон дилера: \r\nИНН дилера: \r\nКонтракт дилера: \r\nИмя пользователя: ");
  InstallInformationBoxShower(previous);
}

}  // namespace
}  // namespace halcyra
