// Payment templates kept at the gateway: the commands on the wire and the list that comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/catalog/field.h"
#include "driver/gateway/form_coding.h"
#include "platform/text/ansi_text.h"
#include "tests/gateway/gateway_fixture.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

// Exercises adding, deleting and listing payment templates, which share one gateway script and are
// told apart by the CMD line. Tests script a reply for that path, call the device and compare the
// lines after the common fields, where the order counts. No catalog is loaded, so the provider id
// travels as plain text without a lookup. Out values start with stale content to show that a call
// replaces them.
class TemplatesTest : public GatewayTest {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    EnableDevice();
  }
  // The message lines after the six base fields.
  static std::vector<std::string> OwnFields() {
    std::vector<std::string> lines = LastMessageAt(kTemplatePath);
    // A message that is too short is returned whole, which keeps the iterator in range and lets
    // the failed comparison show what was sent. Exactly six lines give an empty result.
    return lines.size() < 6 ? lines : std::vector<std::string>(lines.begin() + 6, lines.end());
  }
};

// A template is paid later through the provider's masks: one they refuse is refused now, one they
// take is kept as given.
TEST_F(TemplatesTest, FieldsGoThroughTheProvidersMasks) {
  LoadTestCatalog();
  Gateway().On(kTemplatePath, Answer({"ERROR=0", "CARD_NUMBER=7"}));
  std::string id;
  try {
    device->AddTemplate("79161234567", "101", "Мой", {{"NUMBER", "91612"}}, id);
    ADD_FAILURE() << "no mask error";
  } catch (const FieldMaskError& error) {
    EXPECT_STREQ(error.what(), "Значение поля «NUMBER» не соответствует маске +7(XXX)XXX-XX-XX");
  }
  EXPECT_TRUE(SeenAt(kTemplatePath).empty());
  ASSERT_TRUE(device->AddTemplate("79161234567", "101", "Мой", {{"NUMBER", "+7(916)123-45-67"}}, id));
  EXPECT_EQ(OwnFields().back(), "FIELDS=NUMBER:+7(916)123-45-67");
}

// ":" and "|" delimit the pairs of the fields text: in a key or value they would make pairs of
// their own.
struct SeparatorCase {
  const char* name;
  TParam field;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class TemplateSeparatorTest : public TemplatesTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(TemplateSeparatorTest, AFieldHoldingADelimiterIsRefusedAndNothingIsSent) {
  Gateway().On(kTemplatePath, Answer({"ERROR=0", "CARD_NUMBER=7"}));
  std::string id;
  EXPECT_FALSE(device->AddTemplate("79161234567", "205", "Мой", {{"REGION", "77"}, GetParam().field}, id));
  EXPECT_EQ(device->LastResultDescription(),
            "Значение поля «" + GetParam().field.Key + "» содержит разделитель «:» или «|»");
  EXPECT_TRUE(SeenAt(kTemplatePath).empty());
}

INSTANTIATE_TEST_SUITE_P(Fields, TemplateSeparatorTest,
                         ::testing::Values(SeparatorCase{"PairInAValue", {"ACCOUNT", "1|ACCOUNT:999"}},
                                           SeparatorCase{"ColonInAValue", {"ACCOUNT", "12:30"}},
                                           SeparatorCase{"ColonInAKey", {"ACC:OUNT", "1"}},
                                           SeparatorCase{"BarInAKey", {"ACC|OUNT", "1"}}),
                         halcyra::test::ByCaseName());

TEST_F(TemplatesTest, AGatewayRefusalLeavesTheIdEmpty) {
  // The message is turned into ANSI bytes and then form-encoded, so the device has to undo both
  // steps before it can show the Cyrillic text.
  Gateway().On(kTemplatePath,
               Answer({"ERROR=51", "CARD_NUMBER=9", "ERRMSG=" + FormEncode(ToAnsi("Нет такого клиента").bytes())}));
  std::string id = "stale";
  EXPECT_FALSE(device->AddTemplate("7916", "205", "x", {}, id));
  // The refusal names card 9, yet the id ends up empty: a value is taken only from a reply without
  // an error.
  EXPECT_EQ(id, "");
  EXPECT_EQ(device->LastResultDescription(), "Нет такого клиента");
}

TEST_F(TemplatesTest, TestModeUsesTheDemonstrationScript) {
  Gateway().On("/cgi-bin/halcychange/index_ru_demo.cgi", Answer({"ERROR=0"}));
  // Switching after EnableDevice still works, since the script is chosen when the command is sent.
  device->SetTestMode(true);
  EXPECT_TRUE(device->DeleteTemplate("7916", "1")) << device->LastResultDescription();
  EXPECT_TRUE(SeenAt(kTemplatePath).empty());
}

}  // namespace
}  // namespace halcyra::test
