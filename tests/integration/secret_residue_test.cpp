// The point's passphrase after a sale: a probe process hands the driver the scrambled setting,
// sells, and searches its own memory. The clear passphrase (in the 8-bit form libvesk takes, or
// in UTF-8) must lie only in pages kept out of core dumps while the driver holds it, and nowhere
// once the driver has let it go. The scrambled setting undoes to the clear one by anyone with the
// driver, so it is held to the same rule while the settings keep it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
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
using integration::Emulator;
using integration::kBin;
using integration::ReadFile;
using integration::Spawn;
using integration::WaitFor;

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
    const fs::path& root = folder_.path();
    Set("HALCYRA_DATA_ROOT", (root / "data").string());
    Set("AUTOMATION_CLASS_REGISTRY", (root / "classes.reg").string());
    Set("HALCYRA_HTTP_RECEIVE_TIMEOUT", "5");
    Set("no_proxy", "127.0.0.1,localhost");
    Set("NO_PROXY", "127.0.0.1,localhost");
    const fs::path data = root / "data" / "st_halcyra";
    fs::create_directories(data);
    {
      // Only vesk sees the passphrase in the environment.
      test::ScopedEnvironment passphrase("VESK_TEST_PASSPHRASE", kPassphrase);
      ASSERT_EQ(WaitFor(Spawn({kBin + "/vesk", "genkey", "--serial", "1001", "--user-id", "Point", "--bits", "512",
                               "--secret-out", (data / "secret.key").string(), "--public-out",
                               (root / "point-public.key").string(), "--new-passphrase-env", "VESK_TEST_PASSPHRASE"})),
                0);
    }
    emulator_ = std::make_unique<Emulator>(root);
    for (const auto& [name, value] : emulator_->ready()["environment"].items()) Set(name, value.get<std::string>());
    fs::copy_file(emulator_->ready()["gateway_public_key"].get<std::string>(), data / "pubkeys.key");
    const automation::ServerModule module(kBin + "/st_halcyrav41.so");
    ASSERT_FALSE(automation::Failed(module.RegisterServer()));
  }

  void Set(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<test::ScopedEnvironment>(name, value));
  }

  // Runs the probe; its findings by phase, for each needle in the order given.
  std::map<std::string, std::vector<Finding>> RunProbe(const std::vector<std::string>& needles) {
    std::string joined;
    for (const std::string& needle : needles) joined += (joined.empty() ? "" : ",") + MaskedHex(needle);
    const fs::path report = folder_.path() / "probe.jsonl";
    test::ScopedEnvironment home("SECRET_PROBE_HOME", (folder_.path() / "home").string());
    test::ScopedEnvironment scrambled("SECRET_PROBE_SCRAMBLED", MaskedHex(Scrambled()));
    test::ScopedEnvironment serial("SECRET_PROBE_GATEWAY_SERIAL",
                                   std::to_string(emulator_->ready()["gateway_key_serial"].get<int32_t>()));
    test::ScopedEnvironment masked("SECRET_PROBE_NEEDLES", joined);
    test::ScopedEnvironment out("SECRET_PROBE_REPORT", report.string());
    const int status = WaitFor(Spawn({SECRET_PROBE}));
    const std::string text = ReadFile(report);
    EXPECT_EQ(status, 0) << text;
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

  test::TempFolder folder_;
  std::vector<std::unique_ptr<test::ScopedEnvironment>> env_;
  std::unique_ptr<Emulator> emulator_;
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
