// The gateway client's text work on its own: encodings, field lists, sessions, amounts, request
// properties, templates, point information, receipt lines and the configured hosts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/gateway/device.h"
#include "driver/gateway/form_coding.h"
#include "driver/gateway/gateway_hosts.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/gateway/payment_templates.h"
#include "driver/gateway/point_info.h"
#include "driver/gateway/receipt_text.h"
#include "driver/gateway/session_number.h"
#include "platform/text/ansi_text.h"
#include "tests/support/temp_folder.h"

namespace halcyra {
namespace {

using ::testing::ElementsAre;

TEST(FormCoding, EncodesEveryByteButTheSafeOnes) {
  EXPECT_EQ(FormEncode("Az09_*-. +=%\r\n"), "Az09_*-.+%2B%3D%25%0D%0A");
  // The encoder works on bytes, so the text is converted to the ANSI code page first: four letters
  // give four escapes, where UTF-8 would give eight.
  EXPECT_EQ(FormEncode(ToAnsi("Ящик").bytes()), "%DF%F9%E8%EA");
  // The length is passed explicitly because a plain literal would end at its zero byte.
  EXPECT_EQ(FormEncode(std::string("\0\xff", 2)), "%00%FF");
}

TEST(FormCoding, DecodesEscapesAndPlusesAndCopiesTheRest) {
  EXPECT_EQ(FormDecode("a+b%41%4a%4A!"), "a bAJJ!");
  EXPECT_EQ(FromAnsiBytes(FormDecode("%DF%F9%E8%EA")), "Ящик");
  EXPECT_EQ(FormDecode(""), "");
  // Both characters after a percent sign must be hex digits as they stand: in "50%+" the plus is
  // not turned into a space first, and in "%%41" the second percent sign is itself the wrong
  // digit.
  for (const char* bad : {"%", "%4", "%G1", "50%+", "%%41"}) {
    EXPECT_THROW(FormDecode(bad), GatewayError) << bad;
  }
  // Each of the 256 byte values has to survive the round trip, including "%" and "+", which have a
  // meaning of their own in the encoded form.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(FormDecode(FormEncode(all)), all);
}

TEST(FieldList, NamesMatchWithoutCaseAndLinesWithoutEqualsHaveNone) {
  TFieldList list;
  // Lines may end in CR LF or a bare LF, and a line without "=" still counts. Of two lines with
  // the same name, Get returns the first, and a line is split at its first "=", so LAST has the
  // value "x=y".
  list.SetText("<xml a=\"1\">\r\nERROR=0\r\nerror=5\r\nplain line\nLAST=x=y");
  EXPECT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.Get("Error"), "0");
  EXPECT_EQ(list.Get("last"), "x=y");
  EXPECT_EQ(list.Get("plain line"), "");
  EXPECT_EQ(list.Get("<xml a"), "\"1\">");
  // Setting an empty value removes the first line of that name, which uncovers the second one,
  // "error=5". Text then writes the remaining lines in their order, each closed by CR LF.
  list.Set("ERROR", "");
  EXPECT_EQ(list.Get("ERROR"), "5");
  EXPECT_EQ(list.Text(), "<xml a=\"1\">\r\nerror=5\r\nplain line\r\nLAST=x=y\r\n");
}

TEST(SessionNumber, IsTheLinearCongruentialDrawAsTenDigits) {
  EXPECT_EQ(TSessionGenerator::SessionText(12345), "0000012345");
  // The largest draw is one below the range 2147483647, so ten digits are always enough.
  EXPECT_EQ(TSessionGenerator::SessionText(2147483646), "2147483646");
  // state' = state × 134775813 + 1; value = upper 32 bits of range × state'.
  TSessionGenerator generator(0);
  EXPECT_EQ(generator.Random(2147483647u), 0u);  // state 1
  // The second state is 1 × 134775813 + 1 = 134775814, and the upper half of its product with the
  // range is 67387906. The product needs 64 bits, hence the ull suffix.
  EXPECT_EQ(generator.Random(2147483647u), static_cast<uint32_t>((2147483647ull * 134775814u) >> 32));
  TSessionGenerator other(7);
  // Seed 7 gives state 943430692 and value 471715345, so the session text is "0471715345". The
  // unsigned type matters, as the generator's state wraps at 32 bits.
  uint32_t state = 7u * 134775813u + 1u;
  EXPECT_EQ(other.NextSession(), TSessionGenerator::SessionText(static_cast<uint32_t>((2147483647ull * state) >> 32)));
}

TEST(GatewayTexts, ErrorCodesAndPaymentStates) {
  EXPECT_EQ(GatewayErrorText(0), "Ошибок нет");
  EXPECT_EQ(GatewayErrorText(31), "Превышено количество одновременно обрабатываемых запросов (Халкира)");
  EXPECT_EQ(GatewayErrorText(223), "Контракт клиента не позволяет производить пополнение счета");
  // Codes outside the table share one text, whether they fall in a gap, such as 14, lie past its
  // end or are negative. An unknown payment state gives an empty text instead.
  for (int code : {-1, 14, 16, 999, -20}) EXPECT_EQ(GatewayErrorText(code), "Низвестная ошибка");
  EXPECT_EQ(PaymentStateText(1), "Платеж проверен");
  EXPECT_EQ(PaymentStateText(3), "Платеж проводится");
  EXPECT_EQ(PaymentStateText(7), "Платеж проведен");
  EXPECT_EQ(PaymentStateText(-1), "");
  EXPECT_EQ(PaymentStateText(2), "");
}

TEST(AmountText, ShortestDecimalForm) {
  struct Case {
    int64_t amount;
    const char* text;
  };
  // An amount counts ten-thousandths, and trailing zeros go together with a bare point: 1005000 is
  // 100.5 and 1000000 is 100. INT64_MIN has no positive counterpart in int64_t, so its digits
  // cannot be had by simply negating it.
  for (Case c : {Case{1000000, "100"},
                 {1005000, "100.5"},
                 {125, "0.0125"},
                 {0, "0"},
                 {1500000, "150"},
                 {1525000, "152.5"},
                 {1, "0.0001"},
                 {-1005000, "-100.5"},
                 {INT64_MIN, "-922337203685477.5808"}}) {
    EXPECT_EQ(AmountText(TMoney{c.amount}), c.text) << c.amount;
  }
}

TEST(RequestProperty, PlaceholdersAreFilledFromTheParameters) {
  TParamsArray params = {{"NUMBER", "9161234567"}, {"NUMBER", "second"}, {"A}", "odd"}};
  struct Case {
    const char* pattern;
    const char* value;
  };
  // A name runs from "{" to the first "}", and of two equal keys the first one counts. In
  // "{{NUMBER}}" the name is therefore "{NUMBER", which matches nothing, and the second "}" is
  // copied. A brace that is never closed drops the rest of the pattern.
  for (Case c : {Case{"{NUMBER}", "9161234567"},
                 {"7{NUMBER}", "79161234567"},
                 {"{MISSING}", ""},
                 {"1", "1"},
                 {"x}y", "x}y"},
                 {"a{NUMBER", "a"},
                 {"{}", ""},
                 {"{{NUMBER}}", "}"},
                 {"{NUMBER}-{NUMBER}", "9161234567-9161234567"}}) {
    EXPECT_EQ(ExpandRequestProperty(c.pattern, params), c.value) << c.pattern;
  }
}

TEST(AccessString, NumberNIsAllowedByAOneAtPositionN) {
  EXPECT_TRUE(AccessAllowed("00001", 5));
  EXPECT_FALSE(AccessAllowed("0000", 5));
  EXPECT_TRUE(AccessAllowed("01", 2));
  // Positions count from 1, so zero and negative numbers are refused, as is a number past the end
  // of the string. Just the character "1" grants access; "2" does not.
  EXPECT_FALSE(AccessAllowed("11", 0));
  EXPECT_FALSE(AccessAllowed("11", -1));
  EXPECT_FALSE(AccessAllowed("12", 2));
}

TEST(TemplateFields, WrittenAndReadAsKeyValuePairs) {
  EXPECT_EQ(FieldsText({{"ACCOUNT", "12345"}, {"REGION", "77"}}), "ACCOUNT:12345|REGION:77");
  EXPECT_EQ(FieldsText({}), "");
  // A piece without a colon (B) or without a key (:2) is skipped, while a key with an empty value
  // (C:) is kept.
  EXPECT_EQ(ParseFieldsText("A:1|B|:2|C:"), (TParamsArray{{"A", "1"}, {"C", ""}}));
  // Further colons vanish from the value, so "a:b" comes back as "ab". A value holding a delimiter
  // would not survive the round trip, which is why AddTemplate refuses it.
  EXPECT_EQ(ParseFieldsText("K:a:b||"), (TParamsArray{{"K", "ab"}}));
  EXPECT_TRUE(ParseFieldsText("").empty());
}

TEST(TemplateList, ReadsAJsonArrayOfTemplates) {
  // Both ids may be a JSON number or a string and are kept as text. 8589934592 is 2 to the power
  // of 33, so a provider id read through a 32-bit integer would be cut.
  TTemplatesArray list = ParseTemplateList(
      R"([{"ID":"17","FIELDS":"ACCOUNT:12345|REGION:77","PROVIDER_ID":8589934592,"TEMPLATE_NAME":"Дом"},)"
      R"({"ID":18,"FIELDS":"","PROVIDER_ID":"205","TEMPLATE_NAME":"Дача"}])");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Id, "17");
  EXPECT_EQ(list[0].Fields, (TParamsArray{{"ACCOUNT", "12345"}, {"REGION", "77"}}));
  EXPECT_EQ(list[0].ProviderId, "8589934592");
  EXPECT_EQ(list[0].Name, "Дом");
  EXPECT_EQ(list[1].Id, "18");
  EXPECT_EQ(list[1].ProviderId, "205");
  // An empty reply means no templates and is not a JSON error.
  EXPECT_TRUE(ParseTemplateList("").empty());
  EXPECT_TRUE(ParseTemplateList("[]").empty());
}

TEST(TemplateList, AnythingButAnArrayOfTemplatesIsAJsonError) {
  // PROVIDER_ID is required and must be a whole number that fits a signed 64-bit integer: 1.5,
  // "12a" and 18446744073709551615 are all refused. ID may be a number or a string, but not an
  // object.
  for (const char* bad : {R"({"ID":"1"})", "[1]", "not json", "[{\"ID\":\"1\"}]", R"([{"PROVIDER_ID":1.5}])",
                          R"([{"PROVIDER_ID":"12a"}])", R"([{"PROVIDER_ID":18446744073709551615}])",
                          "[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]", R"([{"PROVIDER_ID":1,"ID":{"x":1}}])",
                          "[{\"PROVIDER_ID\":1}"}) {
    try {
      ParseTemplateList(bad);
      ADD_FAILURE() << bad;
    } catch (const GatewayError& error) {
      EXPECT_STREQ(error.what(), "Ошибка преобразования JSON") << bad;
    }
  }
}

TEST(PointInformation, ReadsDealerPointAndUser) {
  TPointInfo info;
  ASSERT_EQ(ReadPointInfo(R"(<r><dealer id="7"><name>Агент</name><address>Москва</address>
    <phone>8-800</phone><inn>77</inn><contract>Д-1</contract></dealer>
    <point id="5"><name>Касса</name><address>Тверь</address><access_string>0101</access_string></point>
    <user id="9"><name>Иванова</name></user></r>)",
                          info),
            PointInfoXml::Read);
  // The three ids come from the id attributes, the other fields from child elements.
  EXPECT_EQ(info,
            (TPointInfo{"7", "Агент", "Москва", "8-800", "77", "Д-1", "5", "Касса", "Тверь", "0101", "9", "Иванова"}));
  TPointInfo sparse;
  // The dealer, point and user elements must be there, but what they hold may be missing and then
  // leaves the fields empty.
  ASSERT_EQ(ReadPointInfo("<r><dealer/><point/><user/></r>", sparse), PointInfoXml::Read);
  EXPECT_EQ(sparse, TPointInfo{});
}

TEST(PointInformation, MissingPartsAndNonXml) {
  TPointInfo info;
  info.PointName = "before";
  try {
    ReadPointInfo("<r><dealer/><point/></r>", info);
    ADD_FAILURE();
  } catch (const GatewayError& error) {
    EXPECT_STREQ(error.what(), "Отсутствует описание точки доступа");
  }
  // The missing user element is an error, and nothing was written to the caller's structure before
  // it was found.
  EXPECT_EQ(info.PointName, "before");
  // Text that is not a complete XML document is reported by the return value, not by an exception.
  // A lone XML declaration has no root element and counts as such.
  for (const char* text : {"", "ERROR=0", "<r>", "<?xml version=\"1.0\"?>"}) {
    EXPECT_EQ(ReadPointInfo(text, info), PointInfoXml::NotXml) << text;
  }
}

TEST(ReceiptLine, VariablesBetweenPercentSigns) {
  auto variable = [](const std::string& name) { return "<" + name + ">"; };
  EXPECT_EQ(ExpandReceiptText("%TRANSID%", variable), "<TRANSID>");
  EXPECT_EQ(ExpandReceiptText("Сумма: %AMOUNT% %CURRENCY%.", variable), "Сумма: <AMOUNT> <CURRENCY>.");
  EXPECT_EQ(ExpandReceiptText("100%% done", variable), "100 done");
  EXPECT_EQ(ExpandReceiptText("tail %UNCLOSED", variable), "tail ");
  EXPECT_EQ(ExpandReceiptText("", variable), "");
}

TEST(ReceiptWrap, BreaksAfterTheLastBreakCharacterThatFits) {
  struct Case {
    const char* text;
    int width;
    const char* wrapped;
  };
  // The width counts characters, not bytes: "Сумма к " fits in 10 although it takes 14 bytes in
  // UTF-8. A word with no break character inside the width stays whole and overruns it, and spaces
  // between single quotes are no place to break. In "a     b" two of the five spaces fill the
  // first line and the other three are dropped. A width of 0 turns wrapping off.
  for (Case c : {
           Case{"aaaaa bbbbb", 10, "aaaaa \r\nbbbbb"},
           {"aaaaa bbbbb", 11, "aaaaa bbbbb"},
           {"abcdefghijklmno pq", 10, "abcdefghijklmno \r\npq"},
           {"8-800-100-20-30", 6, "8-800-\r\n100-\r\n20-30"},
           {"say 'a b c d e f' ok", 8, "say \r\n'a b c d e f' \r\nok"},
           {"one\r\ntwo three", 5, "one\r\ntwo \r\nthree"},
           {"Сумма к зачислению", 10, "Сумма к \r\nзачислению"},
           {"a     b", 3, "a  \r\nb"},
           {"", 10, ""},
           {"no wrap at all", 0, "no wrap at all"},
       }) {
    EXPECT_EQ(WrapReceiptText(c.text, c.width), c.wrapped) << c.text << " / " << c.width;
  }
}

TEST(GatewayHosts, DefaultsAndOverridesOfHostWithPort) {
  // Unsetting the variable makes the default host apply whatever the environment of the test run
  // holds.
  test::ScopedEnvironment point("HALCYRA_POINT_INFO_HOST", std::nullopt);
  test::ScopedEnvironment demo("HALCYRA_DEMO_HOST", "127.0.0.1:8443");
  test::ScopedEnvironment templates("HALCYRA_TEMPLATE_HOST", "evil.example/path?");
  test::ScopedEnvironment catalog("HALCYRA_CATALOG_HOST", "catalog.local:80");
  EXPECT_EQ(PointInfoUrl(false), "https://service.halcyra.ru/cgi-bin/get_point_info/get_point_info.cgi/pi");
  EXPECT_EQ(PointInfoUrl(true), "https://127.0.0.1:8443/cgi-bin/get_point_info/get_point_info.cgi");
  EXPECT_EQ(TemplateUrl(false), "https://templates.halcyra.ru/cgi-bin/halcychange/index.cgi");
  // The template host had an invalid override, a host followed by a path, so both addresses use
  // the default.
  EXPECT_EQ(TemplateUrl(true), "https://templates.halcyra.ru/cgi-bin/halcychange/index_ru_demo.cgi");
  EXPECT_EQ(ProviderListUrl(), "https://catalog.local:80/xml_cfg/ru_operators.xml");
  EXPECT_EQ(CategoryTreeUrl(), "https://catalog.local:80/xml_cfg/ru_category.xml");
  // Plain HTTP only when asked for by the exact value.
  for (auto [value, scheme] : {std::pair{"1", "http://"}, std::pair{"yes", "https://"}, std::pair{"0", "https://"}}) {
    test::ScopedEnvironment plain("HALCYRA_CATALOG_PLAIN_HTTP", std::string(value));
    EXPECT_EQ(ProviderListUrl(), scheme + std::string("catalog.local:80/xml_cfg/ru_operators.xml")) << value;
  }
  // A port must lie between 1 and 65535, and an empty value counts like an unset one. Each bad
  // value replaces "catalog.local:80" for one round, so getting the fallback shows that the value
  // itself was refused.
  for (const char* bad : {"", "host:0", "host:65536", "host:", ":80", "a b", "user@host"}) {
    EXPECT_EQ(ConfiguredHost("HALCYRA_NO_SUCH_VARIABLE", "fallback"), "fallback");
    test::ScopedEnvironment value("HALCYRA_CATALOG_HOST", std::string(bad));
    EXPECT_EQ(ConfiguredHost("HALCYRA_CATALOG_HOST", "fallback"), "fallback") << bad;
  }
}

}  // namespace
}  // namespace halcyra
