// The point's passphrase after a sale: a probe process hands the driver the scrambled setting,
// sells, and searches its own memory. The clear passphrase (in the 8-bit form libvesk takes, or
// in UTF-8) must lie only in pages kept out of core dumps while the driver holds it, and nowhere
// once the driver has let it go. The scrambled setting undoes to the clear one by anyone with the
// driver, so it is held to the same rule while the settings keep it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/integration_fixture.h"
#include "tests/integration/secret_probe.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace test = halcyra::test;
using eqhost::Json;
using integration::kBin;
using integration::ReadFile;

// Long enough that no other bytes of the process match it by chance.
constexpr const char* kPassphrase = "тайная фраза точки 512";

std::string Scrambled() { return halcyra::Scramble(halcyra::ToAnsi(kPassphrase).bytes(), true); }

std::string MaskedHex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ secret_probe::kProbeMask);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

struct Finding {
  size_t dumped = 0;
  size_t notDumped = 0;
  std::string where;
};

class SecretResidueTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's heap and shadow are terabytes of reserved memory, too much to search";
#endif
    // vesk alone sees the passphrase in its environment when it makes the point's key.
    world_.emplace(integration::TestWorldSetup(kPassphrase, {"--key-bits", "512"}));
    world_->Set("HALCYRA_HTTP_RECEIVE_TIMEOUT", "5");
    world_->Build(kBin + "/st_halcyrav41.so");
  }

  // Runs the probe; its findings by phase, for each needle in the order given.
  std::map<std::string, std::vector<Finding>> RunProbe(const std::vector<std::string>& needles) {
    std::string joined;
    for (const std::string& needle : needles) joined += (joined.empty() ? "" : ",") + MaskedHex(needle);
    const fs::path report = world_->root() / "probe.jsonl";
    test::ScopedEnvironment home("SECRET_PROBE_HOME", (world_->root() / "home").string());
    test::ScopedEnvironment scrambled("SECRET_PROBE_SCRAMBLED", MaskedHex(Scrambled()));
    test::ScopedEnvironment serial("SECRET_PROBE_GATEWAY_SERIAL", std::to_string(world_->GatewaySerial()));
    test::ScopedEnvironment masked("SECRET_PROBE_NEEDLES", joined);
    test::ScopedEnvironment out("SECRET_PROBE_REPORT", report.string());
    const int status = sale_world::RunToEnd({.args = {SECRET_PROBE}, .output = world_->root() / "probe-output.txt"});
    const std::string text = ReadFile(report);
    EXPECT_EQ(status, 0) << text << ReadFile(world_->root() / "probe-output.txt");
    std::map<std::string, std::vector<Finding>> findings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const Json entry = Json::parse(line);
      if (!entry.contains("needle")) continue;
      findings[entry["phase"]].push_back(
          {entry["dumped"].get<size_t>(), entry["notDumped"].get<size_t>(), entry["in"].dump()});
    }
    return findings;
  }

  std::optional<sale_world::SaleWorld> world_;
};

// The moments the probe searches, in order.
constexpr const char* kPhases[] = {"exchanged", "enabled", "disabled", "released"};

// Each form of the passphrase and, at each moment, whether the driver holds it (in pages out of
// dumps: at least once, or never).
struct PassphraseForm {
  const char* name;
  std::string bytes;
  bool held[std::size(kPhases)];
};

TEST_F(SecretResidueTest, PassphraseLiesOnlyInSecretStorageAfterASale) {
  // The clear form is the gateway client's while switched on only; the settings keep the
  // scrambled one until the object goes. Its tail finds a copy freed unwiped too: the heap
  // writes its own pointers over the first bytes of a freed block.
  const std::string scrambled = Scrambled();
  const std::vector<PassphraseForm> forms = {
      {"8-bit", halcyra::ToAnsi(kPassphrase).bytes(), {false, true, false, false}},
      {"UTF-8", kPassphrase, {false, false, false, false}},
      {"scrambled", scrambled, {true, true, true, false}},
      {"scrambled tail", scrambled.substr(scrambled.size() - 24), {true, true, true, false}}};
  std::vector<std::string> needles;
  for (const PassphraseForm& form : forms) needles.push_back(form.bytes);
  const auto findings = RunProbe(needles);
  for (size_t p = 0; p < std::size(kPhases); ++p) {
    const char* phase = kPhases[p];
    ASSERT_EQ(findings.count(phase), 1u) << phase;
    ASSERT_EQ(findings.at(phase).size(), forms.size()) << phase;
    for (size_t i = 0; i < forms.size(); ++i) {
      const Finding& found = findings.at(phase)[i];
      EXPECT_EQ(found.dumped, 0u) << phase << ", " << forms[i].name << " form, in " << found.where;
      // The search does see secret storage: each form is there while the driver holds it.
      EXPECT_EQ(found.notDumped >= 1, forms[i].held[p]) << phase << ", " << forms[i].name << " form";
    }
  }
}

}  // namespace
