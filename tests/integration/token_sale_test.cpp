// A sale with the point's keys on a hardware token: SoftHSM2 stands in for the token, prepared
// with `vesk token` as an integrator would (the point's key pair generated on it, the gateway's
// public key imported to it). The driver, created by its ProgID, signs its requests on the token
// and verifies the emulator's replies with the gateway key kept there; the data folder holds no
// key file at all.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libvesk/include/vesk.h"
#include "tests/integration/integration_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace test = halcyra::test;
using eqhost::Json;
using integration::Driver;
using integration::kBin;
using integration::ReadFile;
using ::testing::HasSubstr;

const std::string kSoftHsmModule = SOFTHSM2_MODULE_PATH;
const std::string kSoftHsmUtil = SOFTHSM2_UTIL_PATH;
constexpr const char* kTokenLabel = "halcy-sale";
// The driver and vesk both hand the token the PIN in the 8-bit code page, as the token was set up.
constexpr const char* kPin = "ПИН-7412-продажа";
constexpr const char* kWrongPin = "ПИН-7412-продаже";
constexpr uint32_t kPointSerial = 310001;
constexpr const char* kPhone = "+7(916)123-45-67";

// Runs a program to its end: what it wrote, or nullopt when it did not exit with 0.
std::optional<std::string> Output(const std::vector<std::string>& args, const fs::path& output) {
  std::string command;
  for (const std::string& arg : args) command += "'" + arg + "' ";
  command += "> '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return ReadFile(output);
}

std::string Quoted(const std::string& text) { return Json(text).dump(); }

// SetSettings' InData: the emulator's point, the token's key serials, UseEToken on and the PIN
// scrambled into SecretKeyPassphrase as the settings page keeps it.
std::string TokenSettings(const std::string& pin, int32_t gatewaySerial, uint32_t secretSerial = kPointSerial) {
  const std::string scrambled = halcyra::Scramble(halcyra::ToAnsi(pin).bytes(), true);
  Json settings = {{"2d",
                    {{"AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial",
                      "SecretKeySerial", "UseEToken", "DebugLogEnabled"},
                     {"512", "15", "9", scrambled, gatewaySerial, secretSerial, true, true}}}};
  return Json::array({settings}).dump();
}

std::string SaleInData(const std::string& sum) {
  return R"(["101", 0, )" + sum + ", " + sum + R"(, {"2d": [["PHONE"], [")" + kPhone + "\"]]}]";
}

class TokenSaleTest : public ::testing::Test {
 protected:
  static bool SoftHsmInstalled() {
    return !kSoftHsmModule.empty() && !kSoftHsmUtil.empty() && fs::exists(kSoftHsmModule);
  }
  static void SetUpTestSuite() {
    if (!SoftHsmInstalled()) return;
    // The point's keys stay on the token: none is made for the data folder, and the gateway's goes
    // to the token too.
    sale_world::SaleWorldSetup setup = integration::TestWorldSetup();
    setup.gatewayKeyInDataFolder = false;
    setup.dataFiles.clear();
    setup.environment = {{"HALCYRA_HTTP_RECEIVE_TIMEOUT", "5"},
                         {"HALCYRA_HTTP_CONNECT_TIMEOUT", "10"},
                         {"VESK_ETOKEN_MODULE", kSoftHsmModule},
                         {"VESK_TEST_PIN", kPin}};
    world_ = new sale_world::SaleWorld(std::move(setup));
    const fs::path& root = world_->root();
    const fs::path tokens = root / "tokens";
    fs::create_directories(tokens);
    std::ofstream(root / "softhsm2.conf")
        << "directories.tokendir = " << tokens.string() << "\nobjectstore.backend = file\nlog.level = ERROR\n";
    world_->Set("SOFTHSM2_CONF", (root / "softhsm2.conf").string());

    // The token: initialised, the point's pair generated on it, its public half exported for
    // the gateway.
    const fs::path log = root / "prepare.txt";
    auto vesk = [&](std::vector<std::string> args) {
      args.insert(args.begin(), kBin + "/vesk");
      if (!Output(args, log)) throw std::runtime_error("vesk failed: " + ReadFile(log));
    };
    const std::string pin = halcyra::ToAnsi(kPin).bytes();
    if (!Output({kSoftHsmUtil, "--init-token", "--free", "--label", kTokenLabel, "--so-pin", pin, "--pin", pin}, log)) {
      throw std::runtime_error("softhsm2-util failed: " + ReadFile(log));
    }
    // The driver uses the first slot holding a token; with one token folder of our own that is ours.
    const auto slots = Output({kBin + "/vesk", "token", "slots"}, log);
    if (!slots || slots->rfind(std::string("0  SoftHSM v2\\") + kTokenLabel + "\n", 0) != 0) {
      throw std::runtime_error("the test token is not the first: " + ReadFile(log));
    }
    vesk({"token", "genkey", "--serial", std::to_string(kPointSerial), "--name", "Point 512", "--bits", "1024",
          "--pin-env", "VESK_TEST_PIN"});
    vesk({"token", "export", "--serial", std::to_string(kPointSerial), "--to", world_->PointPublicKey().string()});

    world_->StartEmulator();
    emulator_ = new test::EmulatorControl(world_->emulator());
    vesk({"token", "import", world_->ready()["gateway_public_key"].get<std::string>(), "--pin-env", "VESK_TEST_PIN"});
    world_->RegisterDriver(kBin + "/st_halcyrav41.so");
  }
  static void TearDownTestSuite() {
    delete emulator_;
    emulator_ = nullptr;
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    if (!SoftHsmInstalled()) GTEST_SKIP() << "SoftHSM2 is not installed (package softhsm2)";
    ASSERT_NE(emulator_, nullptr) << "the token or the emulator could not be prepared";
    emulator_->Clear();
  }

  static int32_t GatewaySerial() { return world_->GatewaySerial(); }
  static fs::path Root() { return world_->root(); }
  static size_t RequestCount() {
    const std::string log = ReadFile(world_->RequestLog());
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  // A driver object after Init, Open and SetSettings.
  static std::unique_ptr<Driver> NewDriver(const std::string& settings) {
    auto driver = std::make_unique<Driver>(Root() / "home");
    EXPECT_TRUE(driver->Call("Init")["ok"]);
    EXPECT_TRUE(driver->Call("Open", R"("kassa-1")")["ok"]);
    EXPECT_TRUE(driver->Call("SetSettings", settings)["ok"]);
    return driver;
  }

  static inline sale_world::SaleWorld* world_ = nullptr;
  static inline test::EmulatorControl* emulator_ = nullptr;
};

TEST_F(TokenSaleTest, ASaleSignedOnTheToken) {
  const fs::path data = Root() / "data" / "st_halcyra";
  ASSERT_FALSE(fs::exists(data / "secret.key"));
  ASSERT_FALSE(fs::exists(data / "pubkeys.key"));
  auto driver = NewDriver(TokenSettings(kPin, GatewaySerial()));
  const Json enabled = driver->Call("Enable");
  ASSERT_TRUE(enabled["ok"]) << enabled.dump();

  const size_t before = RequestCount();
  const Json sale = driver->Call("AuthorizeService", SaleInData("100"));
  ASSERT_TRUE(sale["ok"]) << sale.dump();
  EXPECT_EQ(RequestCount(), before + 2);  // the check and the payment
  const std::string session = sale["out"][0];
  EXPECT_EQ(session.size(), 10u);
  EXPECT_THAT(sale["out"][3].get<std::string>(), HasSubstr("Номер сессии: " + session));

  const Json status = driver->Call("GetAuthorizationStatus", R"(["101", )" + Quoted(session) + R"(, ""])");
  ASSERT_TRUE(status["ok"]) << status.dump();
  EXPECT_THAT(status["out"].dump(), HasSubstr("Платеж проведен"));

  // The library the driver loaded holds no PIN between signatures: a call that logs in to the
  // token is refused.
  void* library = ::dlopen((kBin + "/libvesk.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "the driver keeps libvesk loaded while switched on";
  auto args = reinterpret_cast<decltype(&Crypt_Ctrl_Args)>(::dlsym(library, "Crypt_Ctrl_Args"));
  ASSERT_NE(args, nullptr);
  CryptKeyHandle listed[4] = {};
  EXPECT_EQ(args(CRYPT_ENGINE_ETOKEN, CRYPT_CTRL_LIST_SECRET_KEYS, reinterpret_cast<intptr_t>(listed), 4, 0),
            CRYPT_ERR_PASSPHRASE);
  ::dlclose(library);

  EXPECT_TRUE(driver->Call("Disable")["ok"]);
  EXPECT_TRUE(driver->Call("Close")["ok"]);
  driver.reset();
  // Neither the PIN nor its scrambled form reached a log or an exchange dump.
  const std::string scrambled = halcyra::Scramble(halcyra::ToAnsi(kPin).bytes(), true);
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Root() / "data")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string content = ReadFile(entry.path());
    EXPECT_EQ(content.find(kPin), std::string::npos) << entry.path();
    EXPECT_EQ(content.find(halcyra::ToAnsi(kPin).bytes()), std::string::npos) << entry.path();
    EXPECT_EQ(content.find(scrambled), std::string::npos) << entry.path();
  }
  EXPECT_GT(files, 0u);
}

// A reply the gateway key on the token does not verify fails the sale; the next one goes through.
TEST_F(TokenSaleTest, RepliesAreVerifiedWithTheGatewayKeyOnTheToken) {
  auto driver = NewDriver(TokenSettings(kPin, GatewaySerial()));
  ASSERT_TRUE(driver->Call("Enable")["ok"]);
  emulator_->Fault("other-key");
  const Json refused = driver->Call("AuthorizeService", SaleInData("10"));
  ASSERT_FALSE(refused["ok"]);
  EXPECT_EQ(refused["out"][0], 1001);
  EXPECT_EQ(refused["out"][1], "Подпись не соответствует содержимому документа");
  emulator_->Clear();
  const Json sale = driver->Call("AuthorizeService", SaleInData("10"));
  EXPECT_TRUE(sale["ok"]) << sale.dump();
}

struct SwitchOnCase {
  const char* what;
  std::string pin = kPin;
  std::string module;  // VESK_ETOKEN_MODULE for the failing switch-on; empty: SoftHSM2
  uint32_t secretSerial = kPointSerial;
  std::string text;  // the host's description of result 1001
};

void PrintTo(const SwitchOnCase& c, std::ostream* os) { *os << c.what; }

class TokenSwitchOnTest : public TokenSaleTest, public ::testing::WithParamInterface<SwitchOnCase> {};

// Switching on fails with the library's text and sends nothing; the same object switched on again
// with the token's own settings sells.
TEST_P(TokenSwitchOnTest, FailsWithItsTextAndTheDeviceStaysUsable) {
  const SwitchOnCase& c = GetParam();
  const fs::path module = c.module.empty() ? fs::path(kSoftHsmModule) : Root() / c.module;
  auto driver = NewDriver(TokenSettings(c.pin, GatewaySerial(), c.secretSerial));
  const size_t before = RequestCount();
  {
    test::ScopedEnvironment moduleVariable("VESK_ETOKEN_MODULE", module.string());
    const Json enabled = driver->Call("Enable");
    ASSERT_FALSE(enabled["ok"]);
    EXPECT_EQ(enabled["out"][0], 1001);
    EXPECT_EQ(enabled["out"][1], c.text);
  }
  EXPECT_EQ(RequestCount(), before);
  const Json off = driver->Call("AuthorizeService", SaleInData("10"));
  EXPECT_EQ(off["out"][1], "Устройство не включено");

  ASSERT_TRUE(driver->Call("SetSettings", TokenSettings(kPin, GatewaySerial()))["ok"]);
  const Json enabled = driver->Call("Enable");
  ASSERT_TRUE(enabled["ok"]) << enabled.dump();
  const Json sale = driver->Call("AuthorizeService", SaleInData("10"));
  EXPECT_TRUE(sale["ok"]) << sale.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TokenSwitchOnTest,
    ::testing::Values(
        SwitchOnCase{.what = "wrong PIN", .pin = kWrongPin, .text = "Неверная кодовая фраза закрытого ключа"},
        SwitchOnCase{.what = "no PIN", .pin = "", .text = "Не заполнены параметры драйвера: Пароль закрытого ключа"},
        SwitchOnCase{.what = "module missing", .module = "no-such-pkcs11.so", .text = "Криптосредство не готово"},
        // A file that is no shared library at all: the SoftHSM2 configuration.
        SwitchOnCase{.what = "not a module", .module = "softhsm2.conf", .text = "Криптосредство не готово"},
        SwitchOnCase{.what = "no such key", .secretSerial = 4242, .text = "Ошибка чтения файла"}),
    [](const ::testing::TestParamInfo<SwitchOnCase>& info) {
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
