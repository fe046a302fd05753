// The node bound taken eight bytes at a time counts exactly what a byte-by-byte reading counts,
// wherever the marks fall against the word edges.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver/catalog/xml_file.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

size_t CountByBytes(const std::string& bytes) {
  size_t nodes = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '=' || (bytes[i] == '<' && (i + 1 == bytes.size() || bytes[i + 1] != '/'))) ++nodes;
  }
  return nodes;
}

struct BoundCase {
  const char* name;
  std::string bytes;
  size_t nodes;
  friend void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }
};

class NodeBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(NodeBound, CountsOpeningTagsAndAttributes) { EXPECT_EQ(XmlNodeBound(GetParam().bytes), GetParam().nodes); }

INSTANTIATE_TEST_SUITE_P(Texts, NodeBound,
                         ::testing::Values(BoundCase{"Empty", "", 0}, BoundCase{"LoneOpening", "<", 1},
                                           BoundCase{"LoneClosing", "</", 0}, BoundCase{"Element", "<a x='1'>t</a>", 2},
                                           // A closing tag whose '/' opens the next eight-byte word.
                                           BoundCase{"SlashAcrossTheWordEdge", "1234567</a><b/>", 1},
                                           BoundCase{"OpeningAtTheWordEnd", "1234567<b>", 1},
                                           BoundCase{"OpeningAsTheLastByteOfAWord", "abcdefghijklmno<", 1},
                                           BoundCase{"Cyrillic", "<имя значение=\"да\">ё</имя>", 2},
                                           BoundCase{"HighBytes", std::string("\xff\xfe=\x80<\x81/", 7), 2}),
                         halcyra::test::ByCaseName());

TEST(NodeBoundAgainstBytes, AgreesOnRandomMarkupOfEveryLength) {
  std::mt19937 random(11);
  const char alphabet[] = {'<', '/', '=', 'a', '"', '\xd0', '\x80', ' '};
  for (size_t length = 0; length < 80; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::string bytes(length, ' ');
      for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
      ASSERT_EQ(XmlNodeBound(bytes), CountByBytes(bytes)) << bytes;
    }
  }
}

}  // namespace
}  // namespace halcyra
