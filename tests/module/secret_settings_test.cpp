// Masking of secret setting values in call traces.
#include <gtest/gtest.h>

#include "driver/host/secret_settings.h"
#include "driver/host/value_text.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

using namespace automation;

// A settings table of `columns` (ID, value, type, default) laid out as "GetSettings" does.
Variant Table(const std::vector<std::vector<Variant>>& columns) {
  // Both dimensions count from 0: four fields by one column for each setting. A cell that is given
  // no value stays EMPTY, which the shorter columns in the later tests rely on.
  SafeArray table({ArrayBound{4, 0}, ArrayBound{static_cast<uint32_t>(columns.size()), 0}});
  for (size_t c = 0; c < columns.size(); ++c) {
    for (size_t f = 0; f < columns[c].size(); ++f) {
      // The field index comes first, so {1, c} is the value of setting c and {3, c} its default.
      table.At({static_cast<int32_t>(f), static_cast<int32_t>(c)}) = columns[c][f];
    }
  }
  return Variant(std::move(table));
}

TEST(SecretSettingsTest, MasksValueAndDefaultOfSecretColumnsWhereverTheTableSits) {
  const std::vector<std::string> secrets = {"SecretKeyPassphrase"};
  const Variant table = Table({{Variant("Code"), Variant("AP"), Variant("String"), Variant("")},
                               {Variant("SECRETKEYPASSPHRASE"), Variant("0A1B"), Variant("String"), Variant("77")},
                               {Variant("Empty"), Variant(""), Variant("String"), Variant("")}});
  struct Case {
    Variant value;
    std::string expected;
  };
  const std::string masked =
      "(('Code'; 'AP'; 'String'; '')('SECRETKEYPASSPHRASE'; '******'; 'String'; '******')"
      "('Empty'; ''; 'String'; ''))";
  const Case cases[] = {
      {table, "[" + masked + "]"},
      {Variant::Array({table}), "[([" + masked + "])]"},
      {Variant::Array({Variant("x"), Variant::Array({table})}), "[('x'; [([" + masked + "])])]"},
      {Variant("SecretKeyPassphrase"), "'SecretKeyPassphrase'"},
      {Variant::Array({Variant("SecretKeyPassphrase"), Variant("0A1B")}), "[('SecretKeyPassphrase'; '0A1B')]"},
  };
  for (const Case& c : cases) EXPECT_EQ(VariantToLogText(MaskSecretSettings(c.value, secrets)), c.expected);
}

TEST(SecretSettingsTest, EmptySecretValuesStayVisibleAndTheOriginalIsUntouched) {
  // An empty string and an EMPTY default are different cells, and neither may turn into asterisks:
  // a trace should still show that the secret is not set.
  Variant table = Table({{Variant("SecretKeyPassphrase"), Variant(""), Variant("String"), Variant()}});
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(table, {"SecretKeyPassphrase"})),
            "[(('SecretKeyPassphrase'; ''; 'String'; EMPTY))]");

  Variant secret = Table({{Variant("SecretKeyPassphrase"), Variant("0A1B")}});
  // Masking has to see through the reference, yet work on a copy: afterwards the cell behind it
  // must still read 0A1B.
  const Variant reference = Variant::ByRef(secret);
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(reference, {"SecretKeyPassphrase"})),
            "[(('SecretKeyPassphrase'; '******'; EMPTY; EMPTY))]");
  EXPECT_EQ(secret.AsArray().At({1, 0}).ToText(), "0A1B");
}

// A table of `rows` fields from `firstRow` on, each column's cells in field order.
Variant TableAt(int32_t firstRow, uint32_t rows, int32_t firstColumn,
                const std::vector<std::vector<Variant>>& columns) {
  SafeArray table({ArrayBound{rows, firstRow}, ArrayBound{static_cast<uint32_t>(columns.size()), firstColumn}});
  for (size_t c = 0; c < columns.size(); ++c) {
    for (size_t f = 0; f < columns[c].size(); ++f) {
      table.At({firstRow + static_cast<int32_t>(f), firstColumn + static_cast<int32_t>(c)}) = columns[c][f];
    }
  }
  return Variant(std::move(table));
}

struct ShapeCase {
  const char* name;
  Variant table;
  std::string expected;  // the masked trace
  friend void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }
};

class SecretTableShapes : public ::testing::TestWithParam<ShapeCase> {};

// Fields are found by their index, wherever the bounds put them: the ID at 0, the value at 1 and
// the default at 3 when the table has them.
TEST_P(SecretTableShapes, MasksTheFieldsAtTheirIndices) {
  const std::vector<std::string> secrets = {"SecretKeyPassphrase"};
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(GetParam().table, secrets)), GetParam().expected);
  EXPECT_EQ(HoldsSecretSettings(GetParam().table, secrets), GetParam().expected != VariantToLogText(GetParam().table));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SecretTableShapes,
    ::testing::Values(
        ShapeCase{"TwoRowsAsAHostSends",
                  TableAt(0, 2, 0, {{Variant("AP"), Variant("7701")}, {Variant("SecretKeyPassphrase"), Variant("E6")}}),
                  "[(('AP'; '7701')('SecretKeyPassphrase'; '******'))]"},
        ShapeCase{"ColumnsFromFive",
                  TableAt(0, 2, 5, {{Variant("SecretKeyPassphrase"), Variant("E6")}, {Variant("AP"), Variant("1")}}),
                  "[(('SecretKeyPassphrase'; '******')('AP'; '1'))]"},
        // Rows -1..2: the ID is the second cell of a column, the value the third, no default.
        ShapeCase{"RowsFromMinusOne",
                  TableAt(-1, 4, 0, {{Variant("x"), Variant("SecretKeyPassphrase"), Variant("E6"), Variant("d")}}),
                  "[(('x'; 'SecretKeyPassphrase'; '******'; 'd'))]"},
        // Rows 1..3: no ID row, so no column is a secret one.
        ShapeCase{"RowsFromOne", TableAt(1, 3, 0, {{Variant("SecretKeyPassphrase"), Variant("E6"), Variant("E6")}}),
                  "[(('SecretKeyPassphrase'; 'E6'; 'E6'))]"},
        ShapeCase{"IdOnly", TableAt(0, 1, 0, {{Variant("SecretKeyPassphrase")}}), "[(('SecretKeyPassphrase'))]"},
        ShapeCase{"NumberId", TableAt(0, 2, 0, {{Variant(int32_t{7}), Variant("E6")}}), "[((7; 'E6'))]"}),
    halcyra::test::ByCaseName());

TEST(SecretSettingsTest, NothingIsMaskedWithoutSecretSettings) {
  const Variant table = Table({{Variant("SecretKeyPassphrase"), Variant("0A1B")}});
  // The expected text is the table's own unmasked form, so the check does not depend on how a
  // table is printed.
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(table, {})), VariantToLogText(table));
}

}  // namespace
}  // namespace halcyra::test
