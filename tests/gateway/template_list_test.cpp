// The gateway's template list (PAY_TEMPLATES): its nesting bound and what a long list costs. The
// cost is counted, not timed: valgrind counts the instructions of the long-list case against a
// budget (tests/gateway/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "driver/gateway/gateway_texts.h"
#include "driver/gateway/payment_templates.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

std::string Template(int i, const std::string& extra = "") {
  return R"({"ID":"T-)" + std::to_string(i) + R"(","FIELDS":"ACCOUNT:)" + std::to_string(i) +
         R"(|REGION:77","PROVIDER_ID":)" + std::to_string(1000 + i) + R"(,"TEMPLATE_NAME":"Квартира")" + extra + "}";
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string NestedObjects(int depth) {
  std::string text = "1";
  for (int i = 0; i < depth; ++i) text = R"({"a":)" + text + "}";
  return text;
}

struct NestingCase {
  const char* name;
  std::string extra;  // one more member of the template object
  bool accepted;
};

std::ostream& operator<<(std::ostream& out, const NestingCase& c) { return out << c.name; }

class TemplateListNesting : public ::testing::TestWithParam<NestingCase> {};

// The list and its object take two levels; a member may nest fourteen more.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateListNesting,
    ::testing::Values(NestingCase{"SixteenLevels", R"(,"X":)" + Nested(14), true},
                      NestingCase{"SeventeenLevels", R"(,"X":)" + Nested(15), false},
                      NestingCase{"HundredThousandLevels", R"(,"X":)" + Nested(100000), false},
                      NestingCase{"ObjectsCountLikeArrays", R"(,"X":)" + NestedObjects(15), false},
                      NestingCase{"BracketsInsideAString", R"(,"X":"[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{")", true},
                      NestingCase{"EscapedQuoteKeepsTheStringOpen", R"(,"X":"\"[[[[[[[[[[[[[[[[[[[[")", true},
                      NestingCase{"ClosersInsideAStringDoNotUnwind",
                                  R"(,"X":[[[[[[[[[[[[[["]]]]]]]]]]]]]]",[]]]]]]]]]]]]]])", false}),
    halcyra::test::ByCaseName());

TEST_P(TemplateListNesting, BoundsTheDepthBeforeParsing) {
  const std::string text = "[" + Template(1, GetParam().extra) + "]";
  if (GetParam().accepted) {
    TTemplatesArray templates = ParseTemplateList(text);
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].ProviderId, "1001");
  } else {
    try {
      ParseTemplateList(text);
      FAIL() << "accepted";
    } catch (const GatewayError& e) {
      EXPECT_STREQ(e.what(), kJsonErrorText);
    }
  }
}

// Every template of a long list is read; valgrind holds this case to an instruction budget that a
// cost growing with the square of the list would far exceed.
TEST(TemplateListCost, LongList) {
  constexpr int kTemplates = 30000;
  std::string text = "[";
  for (int i = 0; i < kTemplates; ++i) text += (i ? "," : "") + Template(i);
  text += "]";
  TTemplatesArray templates = ParseTemplateList(text);
  ASSERT_EQ(templates.size(), static_cast<size_t>(kTemplates));
  EXPECT_EQ(templates.back().Id, "T-29999");
  EXPECT_EQ(templates.back().ProviderId, "30999");
  ASSERT_EQ(templates.back().Fields.size(), 2u);
  EXPECT_EQ(templates.back().Fields[0].Value, "29999");
}

}  // namespace
}  // namespace halcyra
