// The node bound taken many bytes at a time, by vector compares and by plain words, counts exactly
// what a byte-by-byte reading counts, wherever the marks fall against the block edges and however
// many there are in a row.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver/catalog/xml_node_bound.h"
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

TEST_P(NodeBound, CountsOpeningTagsAndAttributes) {
  EXPECT_EQ(XmlNodeBound(GetParam().bytes), GetParam().nodes);
  EXPECT_EQ(XmlNodeBoundByWords(GetParam().bytes), GetParam().nodes);
}

INSTANTIATE_TEST_SUITE_P(Texts, NodeBound,
                         ::testing::Values(BoundCase{"Empty", "", 0}, BoundCase{"LoneOpening", "<", 1},
                                           BoundCase{"LoneClosing", "</", 0}, BoundCase{"Element", "<a x='1'>t</a>", 2},
                                           // A closing tag whose '/' opens the next eight-byte word.
                                           BoundCase{"SlashAcrossTheWordEdge", "1234567</a><b/>", 1},
                                           BoundCase{"OpeningAtTheWordEnd", "1234567<b>", 1},
                                           BoundCase{"OpeningAsTheLastByteOfAWord", "abcdefghijklmno<", 1},
                                           BoundCase{"Cyrillic", "<имя значение=\"да\">ё</имя>", 2},
                                           BoundCase{"HighBytes", std::string("\xff\xfe=\x80<\x81/", 7), 2},
                                           // Far more marks in a row than a byte counter holds.
                                           BoundCase{"LongRunOfAttributes", std::string(100'000, '='), 100'000},
                                           BoundCase{"LongRunOfTags", std::string(70'001, '<'), 70'001},
                                           BoundCase{"LongRunOfClosings", std::string(9'000, '<') + '/', 8'999}),
                         halcyra::test::ByCaseName());

TEST(NodeBoundAgainstBytes, AgreesOnRandomMarkupOfEveryLength) {
  std::mt19937 random(11);
  const char alphabet[] = {'<', '/', '=', 'a', '"', '\xd0', '\x80', ' '};
  for (size_t length = 0; length < 80; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::string bytes(length, ' ');
      for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
      ASSERT_EQ(XmlNodeBound(bytes), CountByBytes(bytes)) << bytes;
      ASSERT_EQ(XmlNodeBoundByWords(bytes), CountByBytes(bytes)) << bytes;
    }
  }
  // Past the point where the counters are added up, at every offset against the blocks.
  for (size_t length = 4070; length < 4120; ++length) {
    std::string bytes(length, ' ');
    for (char& c : bytes) c = alphabet[random() % 3];
    ASSERT_EQ(XmlNodeBound(bytes), CountByBytes(bytes)) << length;
    ASSERT_EQ(XmlNodeBoundByWords(bytes), CountByBytes(bytes)) << length;
  }
}

}  // namespace
}  // namespace halcyra
