// The export lines a shell evaluates: every value comes back as it was, whatever it holds.
#include <gtest/gtest.h>

#include "tools/gateway-emulator/environment.h"

namespace halcyra::emulator {
namespace {

// A POSIX shell takes everything between single quotes literally except the single quote itself,
// so that one is written by closing the quotes, adding an escaped quote and opening them again:
// it's becomes 'it'\''s'. Empty text still yields a pair of quotes.
TEST(ShellQuotedTest, KeepsEveryCharacterLiteral) {
  struct Case {
    const char* text;
    const char* quoted;
  } const cases[] = {
      {"", "''"},
      {"/tmp/gateway-emulator.Ab12/certificate.pem", "'/tmp/gateway-emulator.Ab12/certificate.pem'"},
      {"it's", "'it'\\''s'"},
      {"$HOME `id` \"x\"", "'$HOME `id` \"x\"'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellQuoted(c.text), c.quoted) << c.text;
}

TEST(ExportLinesTest, TheDriversVariablesThenTheEmulatorsOwn) {
  // The ordered JSON type keeps insertion order; a sorting one would put HALCYRA_CATALOG_HOST
  // first, because T sorts before the underscore.
  const nlohmann::ordered_json ready = {
      {"pid", 4242},
      {"control_url", "http://127.0.0.1:5000/control"},
      {"gateway_key_serial", 900001},
      {"gateway_public_key", "/tmp/s/gateway-public.key"},
      {"state_dir", "/tmp/s"},
      {"environment", {{"HALCYRA_CA_BUNDLE", "/tmp/s/certificate.pem"}, {"HALCYRA_CATALOG_HOST", "127.0.0.1:4433"}}}};
  // The emulator's own variables follow a fixed order, not that of the JSON: the key serial comes
  // last here although it stands third above. Numbers are quoted like text.
  EXPECT_EQ(ExportLines(ready),
            "export HALCYRA_CA_BUNDLE='/tmp/s/certificate.pem'\n"
            "export HALCYRA_CATALOG_HOST='127.0.0.1:4433'\n"
            "export GATEWAY_EMULATOR_PID='4242'\n"
            "export GATEWAY_EMULATOR_CONTROL='http://127.0.0.1:5000/control'\n"
            "export GATEWAY_EMULATOR_STATE_DIR='/tmp/s'\n"
            "export GATEWAY_EMULATOR_PUBLIC_KEY='/tmp/s/gateway-public.key'\n"
            "export GATEWAY_EMULATOR_KEY_SERIAL='900001'\n");
}

}  // namespace
}  // namespace halcyra::emulator
