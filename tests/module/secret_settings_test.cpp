// Masking of secret setting values in call traces.
#include <gtest/gtest.h>

#include "driver/host/secret_settings.h"
#include "driver/host/value_text.h"

namespace halcyra::test {
namespace {

using namespace automation;

// A settings table of `columns` (ID, value, type, default) laid out as "GetSettings" does.
Variant Table(const std::vector<std::vector<Variant>>& columns) {
  SafeArray table({ArrayBound{4, 0}, ArrayBound{static_cast<uint32_t>(columns.size()), 0}});
  for (size_t c = 0; c < columns.size(); ++c) {
    for (size_t f = 0; f < columns[c].size(); ++f) {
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
  Variant table = Table({{Variant("SecretKeyPassphrase"), Variant(""), Variant("String"), Variant()}});
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(table, {"SecretKeyPassphrase"})),
            "[(('SecretKeyPassphrase'; ''; 'String'; EMPTY))]");

  Variant secret = Table({{Variant("SecretKeyPassphrase"), Variant("0A1B")}});
  const Variant reference = Variant::ByRef(secret);
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(reference, {"SecretKeyPassphrase"})),
            "[(('SecretKeyPassphrase'; '******'; EMPTY; EMPTY))]");
  EXPECT_EQ(secret.AsArray().At({1, 0}).ToText(), "0A1B");
}

TEST(SecretSettingsTest, NothingIsMaskedWithoutSecretSettings) {
  const Variant table = Table({{Variant("SecretKeyPassphrase"), Variant("0A1B")}});
  EXPECT_EQ(VariantToLogText(MaskSecretSettings(table, {})), VariantToLogText(table));
}

}  // namespace
}  // namespace halcyra::test
