// The driver module as a host uses it: created by its ProgID through the automation runtime and
// driven by name (through eqhost's script session), selling against the gateway emulator run as
// a program with keys made by vesk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/integration/integration_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace test = halcyra::test;
using eqhost::Json;
using integration::Driver;
using integration::kBin;
using integration::kPassphrase;
using integration::ReadFile;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kPhone = "+7(916)123-45-67";
constexpr const char* kCardholder = "79161234567";

// Builds the argument list of AuthorizeService as JSON text. SaleInData("100") gives ["101", 0,
// 100, 100, {"2d": [["PHONE"], ["+7(916)123-45-67"]]}]. The sum goes in unquoted, twice, so it
// must be a valid JSON number. In the "2d" table the first row holds field names and the second
// their values.
std::string SaleInData(const std::string& sum, const std::string& service = "101") {
  return "[\"" + service + "\", 0, " + sum + ", " + sum + R"(, {"2d": [["PHONE"], [")" + kPhone + "\"]]}]";
}

// One sale point and one emulator serve a whole suite, while each test makes its own Driver. The
// parameterised suites below derive from this class and use the same static members; suites run
// one after another, each setting them up and tearing them down.
class DriverIntegrationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    point_ = new integration::SalePoint();
    emulator_.emplace(point_->emulator());
  }
  static void TearDownTestSuite() {
    // The control was made from the point's emulator, so it goes before the point is deleted.
    emulator_.reset();
    delete point_;
    point_ = nullptr;
  }
  void SetUp() override { emulator_->Clear(); }
  // Runs even when an ASSERT has ended the test early, so a fault set by one test cannot reach the
  // next.
  void TearDown() override { emulator_->Clear(); }
  static fs::path Root() { return point_->root(); }

  static int32_t GatewaySerial() { return point_->GatewaySerial(); }
  // Reads the emulator's request log, one JSON document per line. The log may already hold earlier
  // exchanges, so callers note its size before a call and look only at what was added.
  static std::vector<nlohmann::json> Requests() {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadFile(point_->world().RequestLog()));
    for (std::string line; std::getline(in, line);) {
      // An empty line would make the JSON parser throw.
      if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
  }

  static inline integration::SalePoint* point_ = nullptr;
  static inline std::optional<test::EmulatorControl> emulator_;
};

// Follows one till through its calls in working order. Later steps depend on earlier results: the
// session of the sale goes into the status question, and the id of the added template into its
// deletion.
TEST_F(DriverIntegrationTest, AFullSale) {
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  const Json codes = driver.Call("GetServiceCodes");
  ASSERT_TRUE(codes["ok"]);
  EXPECT_THAT(codes["out"][0]["2d"][0], ::testing::Contains("101"));
  const Json params = driver.Call("GetServiceParams", R"(["101"])");
  ASSERT_TRUE(params["ok"]);
  EXPECT_EQ(params["out"][0]["2d"][0][0], "PHONE");
  const Json groups = driver.Call("GetServiceGroups");
  ASSERT_TRUE(groups["ok"]);
  EXPECT_TRUE(groups["out"][0].contains("2d"));

  const Json sale = driver.Call("AuthorizeService", SaleInData("100"));
  ASSERT_TRUE(sale["ok"]) << sale.dump();
  // A successful sale gives the session first, then two empty texts, then the receipt, which must
  // name the same session.
  const std::string session = sale["out"][0];
  EXPECT_EQ(session.size(), 10u);
  EXPECT_EQ(sale["out"][1], "");
  EXPECT_EQ(sale["out"][2], "");
  EXPECT_THAT(sale["out"][3].get<std::string>(), HasSubstr("Номер сессии: " + session));
  EXPECT_THAT(sale["out"][3].get<std::string>(), HasSubstr("Получатель: МобиТел"));

  const Json status = driver.Call("GetAuthorizationStatus", R"(["101", ")" + session + R"(", ""])");
  ASSERT_TRUE(status["ok"]) << status.dump();
  EXPECT_THAT(status["out"].dump(), HasSubstr("Платеж проведен"));

  const Json agent = driver.Call("GetAgentInfo");
  EXPECT_TRUE(agent["ok"]) << agent.dump();

  const Json added = driver.Call("AddTemplate", R"([")" + std::string(kCardholder) +
                                                    R"(", "101", "Мой", {"2d": [["PHONE"], [")" + kPhone + "\"]]}]");
  ASSERT_TRUE(added["ok"]) << added.dump();
  const Json listed = driver.Call("GetTemplates", R"([")" + std::string(kCardholder) + "\"]");
  ASSERT_TRUE(listed["ok"]) << listed.dump();
  EXPECT_THAT(listed["out"].dump(), HasSubstr("Мой"));
  // The id is put in with dump(), so it goes back in the JSON form it came in, quoted if it is a
  // string.
  const Json deleted =
      driver.Call("DeleteTemplate", R"([")" + std::string(kCardholder) + R"(", )" + added["out"][0].dump() + "]");
  EXPECT_TRUE(deleted["ok"]) << deleted.dump();
}

// The host's amount is rounded to four decimals before it is sent.
TEST_F(DriverIntegrationTest, AmountsAreRoundedToFourDecimals) {
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  // Sums are texts so that no binary fraction blurs them. 100.005 has three decimals and goes out
  // unchanged; 99.99999 rounds at the fourth to 100.0000 and is sent as "100".
  for (const auto& [sum, sent] : {std::pair{"100.005", "100.005"}, std::pair{"99.99999", "100"}}) {
    const size_t before = Requests().size();
    const Json sale = driver.Call("AuthorizeService", SaleInData(sum));
    ASSERT_TRUE(sale["ok"]) << sale.dump();
    const auto requests = Requests();
    ASSERT_GT(requests.size(), before);
    // Only requests added by this sale are searched. The closing quote and bracket are part of the
    // pattern, so "100" cannot match an amount such as 100.005.
    EXPECT_THAT(nlohmann::json(std::vector(requests.begin() + before, requests.end())).dump(),
                HasSubstr(std::string(R"(["AMOUNT",")") + sent + "\"]"))
        << sum;
  }
}

TEST_F(DriverIntegrationTest, EdgeCasesOfTheOperations) {
  Driver driver(Root() / "home");
  // The last argument keeps the device switched off after its preparation, which the first half of
  // this test needs; Enable comes later.
  driver.Prepare(GatewaySerial(), "kassa-1", false);
  // Switched off: templates 70 without an exchange, a sale 1001 "Устройство не включено".
  const Json templates = driver.Call("GetTemplates", R"(["1"])");
  EXPECT_FALSE(templates["ok"]);
  EXPECT_EQ(templates["out"][0], 70);
  const size_t sent = Requests().size();
  const Json sale = driver.Call("AuthorizeService", SaleInData("10"));
  EXPECT_FALSE(sale["ok"]);
  EXPECT_EQ(sale["out"][0], 1001);
  EXPECT_EQ(sale["out"][1], "Устройство не включено");
  EXPECT_EQ(Requests().size(), sent);
  // CheckHealth on a device that is off leaves it off.
  EXPECT_TRUE(driver.Call("CheckHealth")["ok"]);
  // Code 70 again shows that the successful health check did not switch the device on.
  EXPECT_EQ(driver.Call("GetTemplates", R"(["1"])")["out"][0], 70);

  ASSERT_TRUE(driver.Call("Enable")["ok"]);
  const Json unknown = driver.Call("GetServiceParams", R"(["no-such"])");
  EXPECT_FALSE(unknown["ok"]);
  // An unknown service code gives 17001; further down, a plain text where the "2d" table belongs
  // gives 1004. Both differ from 1001, the code for failures that carry a text.
  EXPECT_EQ(unknown["out"][0], 17001);
  const Json notArray = driver.Call("AuthorizeService", R"(["101", 0, 10, 10, "PHONE"])");
  EXPECT_EQ(notArray["out"][0], 1004);
  // A value the field's format cannot take: 1001 with the format's text, nothing sent.
  const Json badFormat =
      driver.Call("AuthorizeService", R"(["102", 0, 10, 10, {"2d": [["PHONE"], ["(916) 123-45-6"]]}])");
  // The phone has only nine digits, one short of what the format needs.
  EXPECT_EQ(badFormat["out"][0], 1001);
  EXPECT_THAT(badFormat["out"][1].get<std::string>(), StartsWith("Ошибка при форматировании поля"));
  // A failed check: 1001 with the check's text, no payment sent.
  emulator_->Fault("error@check*1=21");
  const size_t before = Requests().size();
  const Json refused = driver.Call("AuthorizeService", SaleInData("10"));
  EXPECT_EQ(refused["out"][0], 1001);
  EXPECT_EQ(refused["out"][1], "Недостаточно средств для проведения платежа");
  // Just a code and a text: after a refused check there is no session to hand over. A payment that
  // fails after a good check returns three values.
  EXPECT_EQ(refused["out"].size(), 2u);
  // The one new request is the check itself; a payment would have made it two.
  EXPECT_EQ(Requests().size(), before + 1);
}

// A switch-on whose catalog fails to load leaves the gateway client off too: no sale goes out.
TEST_F(DriverIntegrationTest, AFailedCatalogLoadAtSwitchOnLeavesTheDeviceOff) {
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  // The preparation has already switched the device on, so it is switched off first to make the
  // next Enable a real one.
  ASSERT_TRUE(driver.Call("Disable")["ok"]);
  // The provider list still loads; the category tree after it does not.
  const fs::path tree = Root() / "data" / "st_halcyra" / "category.xml";
  const std::string kept = ReadFile(tree);
  // The stream is a temporary, closed at the end of this statement, so the broken file is complete
  // on disk when Enable reads it.
  std::ofstream(tree, std::ios::trunc) << "<categories><group";
  const Json enable = driver.Call("Enable");
  // The tree belongs to the point shared by the suite, so it is put back at once, before the
  // results are looked at.
  std::ofstream(tree, std::ios::trunc) << kept;
  EXPECT_FALSE(enable["ok"]);
  EXPECT_EQ(enable["out"][0], 1001);
  EXPECT_EQ(enable["out"][1], "Неверная структура XML документа");
  const size_t sent = Requests().size();
  const Json sale = driver.Call("AuthorizeService", SaleInData("10"));
  EXPECT_EQ(sale["out"][0], 1001) << sale.dump();
  EXPECT_EQ(sale["out"][1], "Устройство не включено");
  EXPECT_EQ(Requests().size(), sent);
}

// What the host hands over that would change what is signed: 1001 with a text naming the field,
// nothing sent.
struct HostInputCase {
  const char* name;
  const char* method;
  std::string inData;
  std::string text;
};

void PrintTo(const HostInputCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class HostInputTest : public DriverIntegrationTest, public ::testing::WithParamInterface<HostInputCase> {};

TEST_P(HostInputTest, IsRefusedWith1001AndNothingIsSent) {
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  // Counted after the preparation, so only requests caused by the call under test can change the
  // result.
  const size_t sent = Requests().size();
  const Json answer = driver.Call(GetParam().method, GetParam().inData);
  EXPECT_FALSE(answer["ok"]);
  EXPECT_EQ(answer["out"][0], 1001);
  EXPECT_EQ(answer["out"][1], GetParam().text);
  EXPECT_EQ(Requests().size(), sent);
}

// In these raw strings \r\n is a JSON escape and becomes a real line break only when the arguments
// are parsed. The value would then carry a further line such as CMD=DELETE_CARD. The mask cases
// have no control characters but the wrong shape: nine bare digits, or 8 in place of +7. The text
// names the field as it is sent, so the phone given to GetTemplates appears as CARDHOLDER_PHONE.
INSTANTIATE_TEST_SUITE_P(
    Values, HostInputTest,
    ::testing::Values(
        HostInputCase{"PhoneWithALineBreak", "AuthorizeService",
                      R"(["101", 0, 10, 10, {"2d": [["PHONE"], ["+7(916)123-45-67\r\nCMD=DELETE_CARD"]]}])",
                      "Значение поля «PHONE» содержит управляющие символы"},
        HostInputCase{"SessionWithALineBreak", "GetAuthorizationStatus", R"(["101", "1234567890\r\nAMOUNT=5", ""])",
                      "Значение поля «SESSION» содержит управляющие символы"},
        HostInputCase{"TemplatePhoneWithALineBreak", "GetTemplates", R"(["7916\r\nCMD=DELETE_CARD"])",
                      "Значение поля «CARDHOLDER_PHONE» содержит управляющие символы"},
        HostInputCase{"PhoneOutsideTheMask", "AuthorizeService",
                      R"(["101", 0, 10, 10, {"2d": [["PHONE"], ["916123456"]]}])",
                      "Значение поля «PHONE» не соответствует маске +7(XXX)XXX-XX-XX"},
        HostInputCase{"TemplateFieldOutsideTheMask", "AddTemplate",
                      R"(["79161234567", "101", "Мой", {"2d": [["PHONE"], ["8(916)123-45-67"]]}])",
                      "Значение поля «PHONE» не соответствует маске +7(XXX)XXX-XX-XX"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ten digits the field's comment asks for are paid as typed.
TEST_F(DriverIntegrationTest, TheTenDigitsOfThePhoneArePaidAsTyped) {
  // Ten bare digits pass although the mask is written with +7 and brackets, and they reach the
  // gateway as NUMBER without any change. Nine digits are refused in the table above.
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  const size_t before = Requests().size();
  const Json sale = driver.Call("AuthorizeService", R"(["101", 0, 10, 10, {"2d": [["PHONE"], ["9161234567"]]}])");
  ASSERT_TRUE(sale["ok"]) << sale.dump();
  const auto requests = Requests();
  EXPECT_THAT(nlohmann::json(std::vector(requests.begin() + before, requests.end())).dump(),
              HasSubstr(R"(["NUMBER","9161234567"])"));
}

// A payment exchange that fails after a good check keeps the session for the status question.
TEST_F(DriverIntegrationTest, AFailedPaymentExchangeKeepsTheSession) {
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  // The fault is aimed at the payment, so the check before it still succeeds and yields a session.
  emulator_->Fault("truncate@payment*1");
  const Json sale = driver.Call("AuthorizeService", SaleInData("50"));
  ASSERT_FALSE(sale["ok"]);
  // Code, text and session. The host cannot tell from a cut-off answer whether the payment went
  // through, and the session is what it needs to ask.
  ASSERT_EQ(sale["out"].size(), 3u) << sale.dump();
  EXPECT_EQ(sale["out"][0], 1001);
  const std::string session = sale["out"][2];
  EXPECT_EQ(session.size(), 10u);
  const Json status = driver.Call("GetAuthorizationStatus", R"(["101", ")" + session + R"(", ""])");
  EXPECT_TRUE(status["ok"]) << status.dump();
}

struct SwitchOnSettingsCase {
  const char* name;
  const char* settings;  // SetSettings InData laid over the point's own
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const SwitchOnSettingsCase& c, std::ostream* os) { *os << c.name; }

class SwitchOnSettingsTest : public DriverIntegrationTest,
                             public ::testing::WithParamInterface<SwitchOnSettingsCase> {};

// The host's settings that switching on cannot use are named as the settings table shows them.
TEST_P(SwitchOnSettingsTest, EnableNamesTheSettings) {
  Driver driver(Root() / "home");
  // The device stays off so that the changed settings are in place before it is first switched on.
  driver.Prepare(GatewaySerial(), "kassa-1", false);
  // Storing an unusable value succeeds; it is judged only by Enable.
  ASSERT_TRUE(driver.Call("SetSettings", GetParam().settings)["ok"]);
  const Json enable = driver.Call("Enable");
  EXPECT_FALSE(enable["ok"]);
  EXPECT_EQ(enable["out"][0], 1001);
  EXPECT_EQ(enable["out"][1], GetParam().text);
}

// Messages use the label shown to the user, so OpenKeySerial appears as "Номер открытого ключа".
// For the serial, "abc" is a value of the wrong kind, while 0 counts as not filled in and is
// listed with the empty texts. Several missing settings are reported together in one message.
INSTANTIATE_TEST_SUITE_P(
    Settings, SwitchOnSettingsTest,
    ::testing::Values(
        SwitchOnSettingsCase{"SerialNotANumber", R"([{"2d": [["OpenKeySerial"], ["abc"]]}])",
                             "Неверное значение параметра \"Номер открытого ключа\": ожидается целое число"},
        SwitchOnSettingsCase{"FlagNotABoolean", R"([{"2d": [["UseEToken"], ["да"]]}])",
                             "Неверное значение параметра \"Использовать eToken\": ожидается логическое "
                             "значение (True или False)"},
        SwitchOnSettingsCase{"OneEmpty", R"([{"2d": [["OperatorCode"], [""]]}])",
                             "Не заполнены параметры драйвера: Код оператора"},
        SwitchOnSettingsCase{"SeveralEmpty",
                             R"([{"2d": [["SubDealerCode", "SecretKeyPassphrase", "OpenKeySerial"], ["", "", 0]]}])",
                             "Не заполнены параметры драйвера: Код субдилера, Пароль закрытого ключа, Номер "
                             "открытого ключа"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* fault;
  std::string text;  // the start of the driver's text, or a part of it when `part`
  bool part = false;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class DriverFaultTest : public DriverIntegrationTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DriverFaultTest, TheSaleFailsWith1001AndTheDeviceStaysUsable) {
  Driver driver(Root() / "home");
  driver.Prepare(GatewaySerial(), "kassa-1");
  emulator_->Fault(GetParam().fault);
  // The steady clock is not moved by changes of the system time, so the limit below measures the
  // real wait.
  const auto started = std::chrono::steady_clock::now();
  const Json sale = driver.Call("AuthorizeService", SaleInData("10"));
  // The receive time-out is 2 s; the transfer's speed check may take a few seconds more.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  ASSERT_FALSE(sale["ok"]);
  EXPECT_EQ(sale["out"][0], 1001);
  const std::string text = sale["out"][1];
  if (GetParam().part) {
    EXPECT_THAT(text, HasSubstr(GetParam().text));
  } else {
    EXPECT_EQ(text, GetParam().text);
  }
  emulator_->Clear();
  // The same driver object sells again without another Enable, so a failed exchange must leave it
  // switched on and ready.
  const Json again = driver.Call("AuthorizeService", SaleInData("10"));
  EXPECT_TRUE(again["ok"]) << again.dump();
}

// The faults strike at different levels. Some spoil the HTTP status or the document: an answer
// with no begin and plain garbage give the same index text, and a wrong key reads the same as a
// wrong signature. Others break the transfer, and their texts carry libcurl's own codes: 18 for a
// partial body, 28 for a time-out, 7 for a failed connection and 60 for a certificate that cannot
// be verified.
INSTANTIATE_TEST_SUITE_P(
    Faults, DriverFaultTest,
    ::testing::Values(
        FaultCase{"http-status=503", "Сервис временно недоступен (код ответа HTTP=503)"},
        FaultCase{"no-begin", "List index out of bounds (0)"}, FaultCase{"no-end", "List index out of bounds (-1)"},
        FaultCase{"bad-signature", "Подпись не соответствует содержимому документа"},
        FaultCase{"other-key", "Подпись не соответствует содержимому документа"},
        FaultCase{"error=21", "Недостаточно средств для проведения платежа"},
        FaultCase{"errmsg=Абонент временно недоступен", "Абонент временно недоступен"},
        FaultCase{"truncate", "Ответ сервера получен не полностью (код ошибки=18)"},
        FaultCase{"garbage", "List index out of bounds (0)"},
        FaultCase{"slow=12", "Истекло время ожидания ответа сервера (код ошибки=28)"},
        FaultCase{"refuse",
                  "Не удалось подключиться к серверу (соединение отклонено или сервер недоступен) (код ошибки=7)"},
        FaultCase{"untrusted", "Сертификат сервера не заверен доверенным центром сертификации (код ошибки=60)"}));

// Both objects share a home folder but act as different tills. Their sessions must differ, and
// switching the first off gives 70 there while the second goes on selling, so the on/off state
// belongs to the object and not to the process.
TEST_F(DriverIntegrationTest, TwoDriverObjectsInOneProcess) {
  Driver first(Root() / "home");
  Driver second(Root() / "home");
  first.Prepare(GatewaySerial(), "kassa-1");
  second.Prepare(GatewaySerial(), "kassa-2");
  const Json a = first.Call("AuthorizeService", SaleInData("10"));
  const Json b = second.Call("AuthorizeService", SaleInData("20"));
  ASSERT_TRUE(a["ok"]) << a.dump();
  ASSERT_TRUE(b["ok"]) << b.dump();
  EXPECT_NE(a["out"][0], b["out"][0]);
  EXPECT_TRUE(first.Call("Disable")["ok"]);
  EXPECT_EQ(first.Call("GetTemplates", R"(["1"])")["out"][0], 70);
  const Json c = second.Call("AuthorizeService", SaleInData("30"));
  EXPECT_TRUE(c["ok"]) << c.dump();
}

// Runs the demo as a process of its own, without the shared sale point. TMPDIR points at an empty
// folder, so whatever the demo fails to remove can be seen there afterwards.
TEST(EqhostDemoTest, ExitsZeroPrintsTheReceiptAndLeavesNothingBehind) {
  test::TempFolder folder;
  const fs::path output = folder.path() / "demo.txt";
  const fs::path scratch = folder.path() / "tmp";
  fs::create_directories(scratch);
  // Single quotes keep paths with blanks whole. Error output goes into the same file, so a failed
  // check can print all that the demo said.
  const std::string command =
      "TMPDIR='" + scratch.string() + "' '" + kBin + "/eqhost' demo > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = ReadFile(output);
  // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only after a
  // normal exit, so this is asserted first.
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_THAT(text, HasSubstr("The customer's receipt:"));
  EXPECT_THAT(text, HasSubstr("Получатель: МобиТел"));
  // The module writes its stop log when unloaded; that must happen before the demo's folder goes.
  EXPECT_TRUE(fs::is_empty(scratch)) << fs::directory_iterator(scratch)->path();
}

}  // namespace
