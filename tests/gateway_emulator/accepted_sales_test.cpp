// Every sale the driver may send is carried out: requests that leave out what the client leaves
// out, and amounts that are the host's to choose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "tests/gateway_emulator/emulator_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_name.h"

namespace halcyra::emulator::testing {
namespace {

namespace fs = std::filesystem;

// Its check asks for a mode the payment does not carry.
constexpr char kCheckOnlyProvider[] = R"(  <operator id="401">
    <name>Проверка с режимом</name>
    <cid>1</cid>
    <fields>
      <field id="PHONE" type="number" min_size="10" max_size="10" required="true"><mask></mask><format></format></field>
    </fields>
    <processor>
      <request name="check">
        <url>https://halcyra-gateway.invalid/cgi-bin/pay/401/check.cgi</url>
        <request_property name="NUMBER" value="{PHONE}"/>
        <request_property name="CHECK_MODE" value="1"/>
      </request>
      <request name="payment">
        <url>https://halcyra-gateway.invalid/cgi-bin/pay/401/pay.cgi</url>
        <request_property name="NUMBER" value="{PHONE}"/>
      </request>
      <request name="status">
        <url>https://halcyra-gateway.invalid/cgi-bin/pay/401/status.cgi</url>
      </request>
    </processor>
  </operator>
)";

// Opens in binary mode so line ends and multi-byte text come through unchanged. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample catalog with one more provider.
void WriteCatalog(const fs::path& folder) {
  const fs::path sample = HALCYRA_SAMPLE_SOURCE_DIR;
  // These two are copied as they are; the operators file is the one that gets an addition.
  for (const char* name : {"ru_category.xml", "point_info.xml"}) fs::copy_file(sample / name, folder / name);
  std::string operators = ReadFile(sample / "ru_operators.xml");
  // Goes in before the last closing tag, so provider 401 stays inside the root element. Were the
  // tag absent, rfind would give npos and insert would throw, instead of leaving a catalog without
  // 401.
  operators.insert(operators.rfind("</operators>"), kCheckOnlyProvider);
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the file
  // is complete before the emulator starts.
  std::ofstream(folder / "ru_operators.xml", std::ios::binary) << operators;
}

// One request: where it goes, and the fields that follow the base ones added by Message.
struct Step {
  std::string path;
  MessageFields fields;
};

struct SaleCase {
  std::string name;
  std::vector<Step> steps;  // one session; each step must succeed
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const SaleCase& sale, std::ostream* out) { *out << sale.name; }

// Amounts come first and properties after them in the given order: Amounts("100", "99.5", kTopUp)
// gives AMOUNT, AMOUNT_ALL, NUMBER, PAY_TOOL.
MessageFields Amounts(const char* amount, const char* amount_all, MessageFields properties = {}) {
  MessageFields fields = {{"AMOUNT", amount}, {"AMOUNT_ALL", amount_all}};
  fields.insert(fields.end(), properties.begin(), properties.end());
  return fields;
}

Step At(const char* path, MessageFields fields) { return {path, std::move(fields)}; }

// Sent unchanged on both the check and the payment, because a payment must repeat the number that
// was checked.
const MessageFields kTopUp = {{"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}};

// The cases share one emulator, started once; they stay apart because each runs in a session of
// its own.
class AcceptedSaleTest : public ::testing::TestWithParam<SaleCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    // The catalog has to be in the folder before the emulator is started on it.
    WriteCatalog(folder_->path());
    emulator_ = new EmulatorProcess({"--catalog-dir", folder_->path().string()});
  }
  static void TearDownTestSuite() {
    // Reverse order of the set-up: the emulator goes before the folder it was started on.
    delete emulator_;
    delete folder_;
  }
  static test::TempFolder* folder_;
  static EmulatorProcess* emulator_;
};

test::TempFolder* AcceptedSaleTest::folder_ = nullptr;
EmulatorProcess* AcceptedSaleTest::emulator_ = nullptr;

TEST_P(AcceptedSaleTest, EveryStepSucceeds) {
  // Drawn once, outside the loop: a payment in a session that no check has opened would be
  // refused.
  const std::string session = EmulatorProcess::NewSession();
  for (const Step& step : GetParam().steps) {
    const Reply reply = emulator_->Post(step.path, emulator_->Message(session, step.fields));
    // Fatal, because the fields of an unverified reply prove nothing and the next step builds on
    // this one.
    ASSERT_EQ(reply.verified, 0) << step.path << ": " << reply.http.error;
    EXPECT_EQ(reply.Field("ERROR"), "0") << step.path;
  }
}

// The empty first argument leaves the suite name without a prefix. Sales are a check and a
// payment; the template cases are a single step, since adding a template needs no earlier request.
INSTANTIATE_TEST_SUITE_P(
    , AcceptedSaleTest,
    ::testing::Values(SaleCase{"APropertyOnlyTheCheckCarries",
                               {At("/cgi-bin/pay/401/check.cgi",
                                   Amounts("100", "100", {{"NUMBER", "9161234567"}, {"CHECK_MODE", "1"}})),
                                At("/cgi-bin/pay/401/pay.cgi", Amounts("100", "100", {{"NUMBER", "9161234567"}}))}},
                      SaleCase{"NoParametersAndSoNoProperty",
                               {At("/cgi-bin/pay/101/check.cgi", Amounts("100", "100")),
                                At("/cgi-bin/pay/101/pay.cgi", Amounts("100", "100"))}},
                      SaleCase{"AnAmountOfZero",
                               {At("/cgi-bin/pay/101/check.cgi", Amounts("0", "0", kTopUp)),
                                At("/cgi-bin/pay/101/pay.cgi", Amounts("0", "0", kTopUp))}},
                      SaleCase{"AFullAmountBelowTheAmount",
                               {At("/cgi-bin/pay/101/check.cgi", Amounts("100", "99.5", kTopUp)),
                                At("/cgi-bin/pay/101/pay.cgi", Amounts("100", "99.5", kTopUp))}},
                      SaleCase{"ATemplateWithoutName",
                               {At("/cgi-bin/halcychange/index.cgi", {{"CMD", "ADD"},
                                                                      {"CARD_NUMBER", "NEW"},
                                                                      {"PROVIDER_ID", "101"},
                                                                      {"CARDHOLDER_PHONE", "9161234567"},
                                                                      {"FIELDS", "PHONE:9161234567"}})}},
                      SaleCase{"ATemplateWithoutNameOrFields",
                               {At("/cgi-bin/halcychange/index.cgi", {{"CMD", "ADD"},
                                                                      {"CARD_NUMBER", "NEW"},
                                                                      {"PROVIDER_ID", "101"},
                                                                      {"CARDHOLDER_PHONE", "9161234567"}})}}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra::emulator::testing
