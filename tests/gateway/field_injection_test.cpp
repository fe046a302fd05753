// Host and customer values that would add lines of their own to a signed message: refused with a
// text naming the field, before anything reaches the gateway, whichever operation carries them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/gateway/gateway_fixture.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

struct InjectionCase {
  const char* name;
  std::function<bool(TDevice&)> call;
  std::string field;  // as the refusal names it
};

void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kSession = "0000054321";

// A check of provider 101 with these parameters.
std::function<bool(TDevice&)> Check(TParamsArray params) {
  return [params](TDevice& device) {
    std::string session;
    return device.CheckPayment("101", TMoney{10000}, TMoney{10000}, params, session);
  };
}

std::function<bool(TDevice&)> AddTemplate(std::string phone, std::string provider, std::string name,
                                          TParamsArray fields) {
  return [=](TDevice& device) {
    std::string id;
    return device.AddTemplate(phone, provider, name, fields, id);
  };
}

// Switching on again after a setting changed: the point information request carries it.
std::function<bool(TDevice&)> EnableWith(void (TDevice::*set)(std::string), std::string value) {
  return [=](TDevice& device) {
    (device.*set)(value);
    return device.Enable();
  };
}

std::vector<InjectionCase> InjectionCases() {
  return {
      // A parameter no mask reduces goes into a request property as it is.
      {"CheckParameterValue", Check({{"NOT_GIVEN", "1\r\nAMOUNT_ALL=1"}}), "NOT_GIVEN"},
      {"CheckParameterWithDelete", Check({{"NOT_GIVEN", "1\x7f"}}), "NOT_GIVEN"},
      {"CheckMaskedParameter", Check({{"NUMBER", "9161234567\nCMD=DELETE_CARD"}}), "NUMBER"},
      {"CheckParameterKey", Check({{"NOT_GIVEN\r\nX", "1"}}), "NOT_GIVEN  X"},
      {"PaymentParameter",
       [](TDevice& device) {
         std::string transaction;
         return device.Payment("101", TMoney{10000}, TMoney{10000}, {{"NUMBER", "\t9161234567"}}, kSession,
                               transaction);
       },
       "NUMBER"},
      {"PaymentSession",
       [](TDevice& device) {
         std::string transaction;
         return device.Payment("101", TMoney{10000}, TMoney{10000}, {}, "1234567890\r\nAMOUNT=5", transaction);
       },
       "SESSION"},
      {"StatusSession",
       [](TDevice& device) {
         int32_t status = 0;
         return device.GetTransactionStatus("101", "1234567890\r\nAMOUNT=5", status);
       },
       "SESSION"},
      {"TemplatePhone", AddTemplate("7916\r\nCMD=DELETE_CARD", "101", "Мой", {}), "CARDHOLDER_PHONE"},
      {"TemplateProvider", AddTemplate("79161234567", "101\n", "Мой", {}), "PROVIDER_ID"},
      {"TemplateName", AddTemplate("79161234567", "101", "Мой\r\nCMD=DELETE_CARD", {}), "TEMPLATE_NAME"},
      {"TemplateFieldValue", AddTemplate("79161234567", "202", "Мой", {{"ACCOUNT", "1\r\nCMD=X"}}), "ACCOUNT"},
      {"TemplateFieldKey", AddTemplate("79161234567", "202", "Мой", {{"ACC\nOUNT", "1"}}), "ACC OUNT"},
      {"DeletedTemplate", [](TDevice& device) { return device.DeleteTemplate("79161234567", "T-1\r\nCMD=ADD"); },
       "CARD_NUMBER"},
      {"DeletingPhone", [](TDevice& device) { return device.DeleteTemplate("7916\x1b", "T-1"); }, "CARDHOLDER_PHONE"},
      {"ListedPhone",
       [](TDevice& device) {
         TTemplatesArray list;
         return device.GetTemplates("7916\r\nCMD=DELETE_CARD", list);
       },
       "CARDHOLDER_PHONE"},
      // Settings reach every message among its base fields, and the request's User-Agent.
      {"SubDealerSetting", EnableWith(&TDevice::SetSubDealerCode, "15\r\nAMOUNT_ALL=1"), "SD"},
      {"AccessPointSetting",
       [](TDevice& device) {
         device.SetAccessPointCode("512\n");
         return Check({})(device);
       },
       "AP"},
      {"OperatorSetting", EnableWith(&TDevice::SetOperatorCode, "9\r\nOP=10"), "OP"},
  };
}

class FieldInjectionTest : public GatewayTest, public ::testing::WithParamInterface<InjectionCase> {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    EnableDevice();
    LoadTestCatalog();
    // Whatever would go out is answered as a success.
    for (const char* path : {"/check", "/payment", "/status", kTemplatePath}) {
      Gateway().On(path, Answer({"ERROR=0", std::string("SESSION=") + kSession, "PAY_TEMPLATES=[]"}));
    }
  }
};

TEST_P(FieldInjectionTest, IsRefusedNamingTheFieldAndNothingIsSent) {
  const size_t sent = Gateway().Seen().size();
  EXPECT_FALSE(GetParam().call(*device));
  EXPECT_EQ(device->LastResultDescription(), "Значение поля «" + GetParam().field + "» содержит управляющие символы");
  EXPECT_EQ(Gateway().Seen().size(), sent);
}

INSTANTIATE_TEST_SUITE_P(Paths, FieldInjectionTest, ::testing::ValuesIn(InjectionCases()), halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra::test
