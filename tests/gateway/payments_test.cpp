// Check, payment and status requests of a provider, as the gateway sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/field.h"
#include "tests/gateway/gateway_fixture.h"

namespace halcyra::test {
namespace {

using ::testing::MatchesRegex;
using ::testing::StartsWith;

class PaymentsTest : public GatewayTest {
 protected:
  // The base set-up comes first because the later steps use its device. LoadProviders refuses a
  // device that is switched off, so enabling precedes the catalogue.
  void SetUp() override {
    GatewayTest::SetUp();
    EnableDevice();
    LoadTestCatalog();
  }
  // The customer's phone typed in the layout of the mask.
  const TParamsArray kPhone = {{"NUMBER", "+7(916)123-45-67"}, {"UNKNOWN", "kept"}};
};

TEST_F(PaymentsTest, ACheckReplyWithoutSessionLeavesThePaymentANewOne) {
  Gateway().On("/check", Answer({"ERROR=0"}));
  Gateway().On("/payment", Answer({"ERROR=0"}));
  // The outputs start with "stale" to show that the call clears them when the reply has no such
  // field. The empty session then goes into Payment, which must draw ten digits of its own.
  std::string session = "stale";
  ASSERT_TRUE(device->CheckPayment("101", TMoney{10000}, TMoney{10000}, kPhone, session));
  EXPECT_EQ(session, "");
  std::string transaction = "stale";
  ASSERT_TRUE(device->Payment("101", TMoney{10000}, TMoney{10000}, kPhone, session, transaction));
  EXPECT_EQ(transaction, "");
  EXPECT_THAT(LastMessageAt("/payment")[4], MatchesRegex("SESSION=[0-9]{10}"));
}

// The replies have no RESULT line, an empty value and a word. The request itself still succeeds,
// and -1 marks the missing number; status starts at 0, so the call must really write it.
TEST_F(PaymentsTest, StatusWithoutAResultNumber) {
  for (const char* result : {"", "RESULT=", "RESULT=done"}) {
    Gateway().On("/status", Answer({"ERROR=0", result}));
    int32_t status = 0;
    ASSERT_TRUE(device->GetTransactionStatus("101", "0000000001", status));
    EXPECT_EQ(status, -1) << result;
  }
}

TEST_F(PaymentsTest, UnknownProviderSendsNothing) {
  std::string session;
  EXPECT_FALSE(device->CheckPayment("999", TMoney{10000}, TMoney{10000}, kPhone, session));
  EXPECT_EQ(device->LastResultDescription(), "Оператор не найден");
  EXPECT_EQ(device->CurrentProvider(), nullptr);
  EXPECT_TRUE(SeenAt("/check").empty());
}

// A format error leaves CheckPayment as an exception instead of a false result, so callers have to
// catch it.
TEST_F(PaymentsTest, AFormatErrorIsRaisedAndNothingIsSent) {
  std::string session;
  try {
    device->CheckPayment("202", TMoney{10000}, TMoney{10000}, {{"ACCOUNT", "12345"}}, session);
    ADD_FAILURE() << "no format error";
  } catch (const FieldFormatError& error) {
    EXPECT_THAT(error.what(), StartsWith("Ошибка при форматировании поля"));
  }
  EXPECT_TRUE(SeenAt("/check").empty());
}

// The ten digits the field's own comment asks for go out as typed, not picked apart by the mask.
TEST_F(PaymentsTest, TheMasksSignificantCharactersAloneAreSentAsTheyAre) {
  Gateway().On("/check", Answer({"ERROR=0"}));
  std::string session;
  ASSERT_TRUE(device->CheckPayment("101", TMoney{10000}, TMoney{10000}, {{"NUMBER", "9161234567"}}, session))
      << device->LastResultDescription();
  // The typed digits fill the ten X places of the mask, and PHONE is the same number with 7 in
  // front. Other lines of the message are not compared.
  EXPECT_THAT(LastMessageAt("/check"), ::testing::IsSupersetOf({"NUMBER=9161234567", "PHONE=79161234567"}));
}

class MaskRefusalTest : public PaymentsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MaskRefusalTest, AValueOutsideTheMaskIsRefusedAndNothingIsSent) {
  // The gateway would accept the check, so a refusal can come from the driver alone.
  Gateway().On("/check", Answer({"ERROR=0"}));
  std::string session;
  try {
    device->CheckPayment("101", TMoney{10000}, TMoney{10000}, {{"NUMBER", GetParam()}}, session);
    ADD_FAILURE() << "no mask error";
  } catch (const FieldMaskError& error) {
    EXPECT_STREQ(error.what(), "Значение поля «NUMBER» не соответствует маске +7(XXX)XXX-XX-XX");
  }
  EXPECT_TRUE(SeenAt("/check").empty());
}

// In order: nine digits, eleven digits, 8 in place of +7, no prefix with digits missing, and
// spaces in place of the brackets and dashes.
INSTANTIATE_TEST_SUITE_P(Values, MaskRefusalTest,
                         ::testing::Values("916123456", "89161234567", "8(916)123-45-67", "(916)12-345",
                                           "+7 916 123 45 67"));

// The session of the check goes back out in the payment and to the host: the gateway's own form
// only.
class CheckSessionTest : public PaymentsTest, public ::testing::WithParamInterface<const char*> {};

// ERROR=0 does not save the check: a malformed session makes it fail, and the output is emptied so
// that neither the old nor the bad value is used.
TEST_P(CheckSessionTest, ASessionNotOfTenDigitsFailsTheCheck) {
  Gateway().On("/check", Answer({"ERROR=0", std::string("SESSION=") + GetParam()}));
  std::string session = "stale";
  EXPECT_FALSE(device->CheckPayment("101", TMoney{10000}, TMoney{10000}, kPhone, session));
  EXPECT_EQ(session, "");
  EXPECT_EQ(device->LastResultDescription(), "Ошибка в ответе сервера");
}

// Length alone is not enough: "000005432a" and "+000054321" have ten characters, and the latter
// would pass a number parser. The last two begin with ten good digits, so the whole value must be
// matched.
INSTANTIATE_TEST_SUITE_P(Sessions, CheckSessionTest,
                         ::testing::Values("12345", "00000543210", "000005432a", "+000054321", " 000054321",
                                           "0000054321\x01", "0000054321 AMOUNT=5"));

TEST_F(PaymentsTest, AnEmptyRequestAddressFailsInTheHttpLayer) {
  int32_t status = 0;
  EXPECT_FALSE(device->GetTransactionStatus("303", "0000000001", status));
  // The wording is left open; it is enough that some text is set and that it is not the one for
  // success.
  EXPECT_FALSE(device->LastResultDescription().empty());
  EXPECT_NE(device->LastResultDescription(), "Ошибок нет");
}

}  // namespace
}  // namespace halcyra::test
