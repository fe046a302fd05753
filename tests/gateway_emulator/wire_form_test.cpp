// The wire form: form encoding both ways, the inputmessage body and the signed text's lines.
#include <gtest/gtest.h>

#include "tools/gateway-emulator/templates.h"
#include "tools/gateway-emulator/wire_form.h"

namespace halcyra::emulator {
namespace {

TEST(FormEncodeTest, KeepsUnreservedAndEscapesTheRest) {
  EXPECT_EQ(FormEncode("Az09_*-."), "Az09_*-.");
  EXPECT_EQ(FormEncode("a b"), "a+b");
  // Since a space is written as +, a real plus has to become %2B or it would decode to a space.
  // Escapes use upper-case hex digits.
  EXPECT_EQ(FormEncode("=&%+\r\n"), "%3D%26%25%2B%0D%0A");
  // Works on single bytes, not on characters, so text in a one-byte code page passes through
  // unchanged.
  EXPECT_EQ(FormEncode("\xC0\xFF"), "%C0%FF");
}

TEST(FormDecodeTest, DecodesEscapesAndPlus) {
  // Hex digits are read in either case, although FormEncode writes upper case only.
  EXPECT_EQ(FormDecode("a+b%3D%3d"), "a b==");
  EXPECT_EQ(FormDecode("%C0x"), "\xC0x");
  EXPECT_EQ(FormDecode(""), "");
  // A percent sign needs two hex digits after it. In %%41 the second percent sign is not one, so
  // the text is refused rather than read as a literal percent.
  for (const char* bad : {"%", "%4", "%G0", "ab%0", "%%41"}) {
    EXPECT_FALSE(FormDecode(bad).has_value()) << bad;
  }
}

TEST(FormDecodeTest, RoundTripsEveryByte) {
  std::string all;
  // The counter is an int because an 8-bit type would wrap before reaching 256. The string starts
  // with a zero byte, so both functions must go by length and not stop at a terminator.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(FormDecode(FormEncode(all)), all);
}

TEST(InputMessageTest, TakesTheSingleFieldWithOptionalLineEnd) {
  std::string reason;
  // Only the raw line end after the body is removed. The escaped %0D%0A belongs to the value and
  // survives decoding.
  EXPECT_EQ(InputMessage("inputmessage=A+B%0D%0A\r\n", reason), "A B\r\n");
  EXPECT_EQ(InputMessage("inputmessage=xyz", reason), "xyz");
  struct Case {
    const char* body;
    const char* why;
  } const bad[] = {
      {"", "empty body"},
      {"inputmessage=", "empty value"},
      {"message=abc", "other field"},
      {"inputmessage=a&b=c", "second field"},
      {"inputmessage=%ZZ", "bad escape"},
      {"inputmessage=a\r\nb", "line break inside"},
  };
  for (const auto& c : bad) EXPECT_FALSE(InputMessage(c.body, reason).has_value()) << c.why;
}

// The input bytes are CP1251 and the fields come out in UTF-8: C8 E2 E0 ED becomes Иван. A line is
// split at its first =, so a later one stays in the value.
TEST(ParseMessageTextTest, SplitsLinesIntoFieldsInOrder) {
  std::string reason;
  const auto fields = ParseMessageText("SD=1\r\nAP=2\r\nNAME=\xC8\xE2\xE0\xED=x\r\nEMPTY=\r\n", reason);
  ASSERT_TRUE(fields) << reason;
  const MessageFields expected = {{"SD", "1"}, {"AP", "2"}, {"NAME", "Иван=x"}, {"EMPTY", ""}};
  EXPECT_EQ(*fields, expected);
  EXPECT_EQ(FieldValue(*fields, "name"), "Иван=x");
  // A missing field and an empty one both read as an empty string, so FieldValue cannot tell them
  // apart.
  EXPECT_EQ(FieldValue(*fields, "MISSING"), "");
}

// Names that differ only in case count as duplicates, in line with FieldValue, which ignores case
// and could otherwise match two fields.
TEST(ParseMessageTextTest, RefusesMalformedTexts) {
  struct Case {
    const char* text;
    const char* why;
  } const bad[] = {
      {"", "no field"},
      {"SD=1", "last line without CR LF"},
      {"SD=1\nAP=2\r\n", "bare LF"},
      {"SD=1\r\nnoequals\r\n", "line without ="},
      {"=1\r\n", "empty name"},
      {"SD=1\r\nsd=2\r\n", "name twice, other case"},
  };
  std::string reason;
  for (const auto& c : bad) {
    // Cleared for each row, so that a reason left by the previous one cannot satisfy the check
    // below.
    reason.clear();
    EXPECT_FALSE(ParseMessageText(c.text, reason).has_value()) << c.why;
    EXPECT_FALSE(reason.empty()) << c.why;
  }
}

TEST(ReplyTextTest, JoinsLinesWithCrLfInCp1251) {
  // CR LF stands between lines and not after the last, whereas ParseMessageText insists on a final
  // one.
  EXPECT_EQ(ReplyText({{"ERROR", "0"}, {"ERRMSG", ""}, {"NAME", "Ъ"}}), "ERROR=0\r\nERRMSG=\r\nNAME=\xDA");
}

TEST(FieldsTextTest, ReadsPairsAsTheClientDoes) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ReadFieldsText("ACCOUNT:12345|REGION:77"), (Pairs{{"ACCOUNT", "12345"}, {"REGION", "77"}}));
  // A piece without a colon or without a name is dropped, while a name with an empty value is
  // kept.
  EXPECT_EQ(ReadFieldsText("A:1|B|:2|C:"), (Pairs{{"A", "1"}, {"C", ""}}));
  // Further colons vanish from the value and its parts are joined, so 1:2 becomes 12.
  EXPECT_EQ(ReadFieldsText("A:1:2"), (Pairs{{"A", "12"}}));
  EXPECT_EQ(ReadFieldsText(""), Pairs{});
}

// The id 5000000000 does not fit in 32 bits and must stay a JSON number. The line break inside the
// second name has to be escaped, or the list would no longer be one line.
TEST(TemplateListTest, IsOneLineOfJsonWithNumericProviderIds) {
  const std::string text =
      TemplateStore::ListText({{"700001", 5000000000, "Мама", "PHONE:9161234567"}, {"700002", 101, "a\r\nb", ""}});
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto parsed = nlohmann::json::parse(text);
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0]["ID"], "700001");
  EXPECT_EQ(parsed[0]["PROVIDER_ID"].get<int64_t>(), 5000000000);
  EXPECT_EQ(parsed[0]["TEMPLATE_NAME"], "Мама");
  EXPECT_EQ(parsed[1]["TEMPLATE_NAME"], "a\r\nb");
  EXPECT_EQ(TemplateStore::ListText({}), "[]");
}

// Templates belong to a phone: deleting needs both the phone and the id, so another phone's number
// leaves the entry in place. A second delete reports false, and an unknown phone gives an empty
// list.
TEST(TemplateStoreTest, KeepsTemplatesPerPhone) {
  TemplateStore store;
  const std::string first = store.Add("9161234567", 101, "one", "PHONE:9161234567");
  const std::string second = store.Add("9161234567", 201, "two", "");
  store.Add("9030000000", 301, "other", "");
  EXPECT_NE(first, second);
  ASSERT_EQ(store.List("9161234567").size(), 2u);
  EXPECT_FALSE(store.Delete("9030000000", first));
  EXPECT_TRUE(store.Delete("9161234567", first));
  EXPECT_FALSE(store.Delete("9161234567", first));
  ASSERT_EQ(store.List("9161234567").size(), 1u);
  EXPECT_EQ(store.List("9161234567")[0].id, second);
  EXPECT_TRUE(store.List("0000000000").empty());
}

}  // namespace
}  // namespace halcyra::emulator
