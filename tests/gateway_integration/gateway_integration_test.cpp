// The gateway client against the gateway emulator run as a program: switch-on, catalog
// download, check, payment, status and receipt, then the emulator's faults one by one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vesk.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "driver/gateway/device.h"
#include "platform/text/ansi_text.h"
#include "tests/support/running_emulator.h"
#include "tests/support/temp_folder.h"
#include "tools/sale_world/sale_world.h"

namespace halcyra {
namespace {

namespace fs = std::filesystem;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The key-replacement test generates its foreign key under this same serial, so that key differs
// from the point's own in its key material alone.
constexpr uint32_t kPointSerial = 1001;
// Goes to the emulator on its command line and to the client as the open key serial, so both ends
// name the same gateway key. Change it here and both follow.
constexpr uint32_t kGatewaySerial = 910001;
// Held in the source encoding. The tests convert it with ToAnsi before handing it to the device or
// to vesk, while SaleWorld is given it as written.
constexpr const char* kPassphrase = "ключ точки";

// Binary mode keeps every byte, so comparing two results compares the files exactly. A path that
// cannot be opened gives an empty string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One emulator and one folder tree serve a whole suite, while GoogleTest builds a new fixture, and
// with it a new device, for each test. The parameterized suites derive from this class, so each of
// them runs the static set-up and tear-down again and gets a world of its own; the static pointers
// hold the world of the suite that is running.
class GatewayIntegrationTest : public ::testing::Test {
 protected:
  // The sale world without the driver module: the point's key made by vesk, the emulator with
  // its own generated 512-bit key under a fixed serial, and a driver folder of libvesk and the
  // receipt template for the client alone.
  static void SetUpTestSuite() {
    // A negative value is vesk's failure. Without the library no key can be made, so the suite
    // stops here instead of failing later in each test.
    if (Crypt_Initialize() < 0) throw std::runtime_error("libvesk");
    world_ = new sale_world::SaleWorld(
        {.programs = fs::path(test::EmulatorProgram()).parent_path().string(),
         .prefix = "halcyra-gateway-integration",
         .point = {.keySerial = kPointSerial, .passphrase = kPassphrase},
         .emulatorOptions = {"--gateway-key-serial", std::to_string(kGatewaySerial), "--key-bits", "512"}});
    world_->MakePointKey();
    world_->StartEmulator();
    // Built from the world's running emulator, so it comes after StartEmulator and is deleted
    // before the world in the tear-down.
    emulator_ = new test::EmulatorControl(world_->emulator());
    fs::path driver = world_->root() / "driver";
    fs::create_directories(driver);
    // The build's library is copied under the plain name libvesk.so whatever its path was, so the
    // driver folder is complete without the build tree.
    fs::copy_file(VESK_LIBRARY, driver / "libvesk.so");
    fs::copy_file(std::string(GATEWAY_RESOURCES) + "/payment.xml", driver / "payment.xml");
  }
  static void TearDownTestSuite() {
    delete emulator_;
    delete world_;
  }

  // Every test starts with no fault armed, the device enabled and the catalog downloaded. The
  // assertions are fatal, so a device that did not get that far never reaches the test body. A
  // fault that has to hit a later exchange must therefore be armed in the test itself, after this
  // set-up.
  void SetUp() override {
    emulator_->Clear();
    device.SetDriverFolder((world_->root() / "driver").string());
    device.SetSubDealerCode("15");
    device.SetAccessPointCode("512");
    device.SetOperatorCode("9");
    device.SetSecretKeyPassphrase(SecretBytes(ToAnsi(kPassphrase).bytes()));
    device.SetOpenKeySerial(kGatewaySerial);
    ASSERT_TRUE(device.Enable()) << device.LastResultDescription();
    ASSERT_TRUE(device.LoadProviders(true, nullptr)) << device.LastResultDescription();
  }
  // Runs also when a fatal assertion ended the test early, so a fault still armed does not reach
  // the next test on the shared emulator.
  void TearDown() override { emulator_->Clear(); }

  TDevice device;
  const TParamsArray kPhone = {{"PHONE", "+7(916)123-45-67"}};
  static inline sale_world::SaleWorld* world_ = nullptr;
  static inline test::EmulatorControl* emulator_ = nullptr;
};

// Follows one sale through its identifiers: the check gives the session, the payment takes that
// session and gives the transaction, the receipt must show both, and the status is asked for by
// the session.
TEST_F(GatewayIntegrationTest, CheckPaymentStatusReceipt) {
  EXPECT_EQ(device.PointInfo().PointName, "Магазин «Продукты у дома»");
  ASSERT_NE(device.ServiceProviders().GetProvider("101"), nullptr);
  std::string session;
  // Money counts ten-thousandths of a rouble: 1000000 is the 100 Руб. credited and 1020000 the 102
  // Руб. taken from the payer, as the receipt lines below spell out.
  ASSERT_TRUE(device.CheckPayment("101", TMoney{1000000}, TMoney{1020000}, kPhone, session))
      << device.LastResultDescription();
  EXPECT_EQ(session.size(), 10u);
  std::string transaction;
  ASSERT_TRUE(device.Payment("101", TMoney{1000000}, TMoney{1020000}, kPhone, session, transaction))
      << device.LastResultDescription();
  EXPECT_FALSE(transaction.empty());
  std::string receipt = device.GetReceiptText();
  EXPECT_THAT(receipt, HasSubstr("Номер транзакции: " + transaction));
  EXPECT_THAT(receipt, HasSubstr("Получатель: МобиТел"));
  EXPECT_THAT(receipt, HasSubstr("Сумма к зачислению: 100 Руб."));
  EXPECT_THAT(receipt, HasSubstr("Принято от плательщика: 102 Руб."));
  EXPECT_THAT(receipt, HasSubstr("Номер сессии: " + session));
  // Starts at a value the test does not accept, so a status that was never written cannot pass for
  // the expected one.
  int32_t status = -1;
  ASSERT_TRUE(device.GetTransactionStatus("101", session, status)) << device.LastResultDescription();
  EXPECT_EQ(status, 7);
}

// Sales the client may send as the description lets it, carried out by the emulator.
struct DriverSale {
  // Also becomes the last part of the test's name, so it may hold only characters that GoogleTest
  // allows there.
  const char* name;
  TParamsArray params;
  int64_t sum;
  // May be lower than the sum: the last case takes 995000, or 99.50, for a credit of 100.
  int64_t sum_all;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in listings and failure
// messages instead of the object's bytes.
void PrintTo(const DriverSale& sale, std::ostream* out) { *out << sale.name; }

class SaleTheDriverMaySendTest : public GatewayIntegrationTest, public ::testing::WithParamInterface<DriverSale> {};

TEST_P(SaleTheDriverMaySendTest, IsCheckedAndPaid) {
  const DriverSale& sale = GetParam();
  std::string session, transaction;
  ASSERT_TRUE(device.CheckPayment("101", TMoney{sale.sum}, TMoney{sale.sum_all}, sale.params, session))
      << device.LastResultDescription();
  EXPECT_TRUE(device.Payment("101", TMoney{sale.sum}, TMoney{sale.sum_all}, sale.params, session, transaction))
      << device.LastResultDescription();
}

// The empty first argument leaves the instantiation without a prefix, so the tests are listed
// directly under the suite's name.
INSTANTIATE_TEST_SUITE_P(
    , SaleTheDriverMaySendTest,
    ::testing::Values(DriverSale{"NoParameters", {}, 1000000, 1000000},
                      DriverSale{"AnAmountOfZero", {{"PHONE", "+7(916)123-45-67"}}, 0, 0},
                      DriverSale{"AFullAmountBelowTheAmount", {{"PHONE", "+7(916)123-45-67"}}, 1000000, 995000}),
    [](const ::testing::TestParamInfo<DriverSale>& info) { return std::string(info.param.name); });

TEST_F(GatewayIntegrationTest, ATemplateWithoutANameIsKept) {
  std::string id;
  ASSERT_TRUE(device.AddTemplate("9161234567", "101", "", {{"PHONE", "9161234567"}}, id))
      << device.LastResultDescription();
  TTemplatesArray templates;
  ASSERT_TRUE(device.GetTemplates("9161234567", templates)) << device.LastResultDescription();
  ASSERT_FALSE(templates.empty());
  // The emulator is shared by the suite and may hold templates from elsewhere, so the test looks
  // at the last entry and not at the number of entries.
  EXPECT_EQ(templates.back().Id, id);
  EXPECT_EQ(templates.back().Name, "");
}

// The session remembers the amount it was checked with: a check for 100 followed by a payment of
// 200 in the same session is refused with the gateway's own text.
TEST_F(GatewayIntegrationTest, APaymentWithAnotherAmountIsRefused) {
  std::string session, transaction;
  ASSERT_TRUE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session));
  EXPECT_FALSE(device.Payment("101", TMoney{2000000}, TMoney{2000000}, kPhone, session, transaction));
  EXPECT_EQ(device.LastResultDescription(), "Сумма к зачислению не соответствует введенной ранее");
}

// The secret key is kept open between messages; a new key file or passphrase must still be
// what signs the next one.
TEST_F(GatewayIntegrationTest, ANewKeyFileOrPassphraseSignsTheNextMessage) {
  // This is the live key file that the whole suite signs with. Once it has been swapped, the test
  // uses only non-fatal EXPECT checks until the original is back, so a failed check cannot leave
  // the foreign key in place for later tests.
  const std::string key_file = TDevice::DataFile(kSecretKeyFileName);
  const fs::path original = world_->root() / "original-secret.key";
  fs::copy_file(key_file, original, fs::copy_options::overwrite_existing);
  // A key the gateway does not know, put in place the way a file is replaced.
  CryptKeyHandle secret{}, pub{};
  const fs::path other = world_->root() / "other-secret.key";
  ASSERT_GE(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kPointSerial, "Point", &secret, &pub, 512), 0);
  ASSERT_GT(Crypt_ExportSecretKeyToFile(other.c_str(), ToAnsi(kPassphrase).c_str(), &secret), 0);
  Crypt_CloseKey(&secret);
  Crypt_CloseKey(&pub);
  // The copy is made beside the key file so that the rename stays within one file system and
  // replaces the file in a single step. A reader sees either the old key or the new one, never a
  // half-written file.
  auto replace_with = [&](const fs::path& source) {
    const fs::path next = key_file + ".next";
    fs::copy_file(source, next, fs::copy_options::overwrite_existing);
    fs::rename(next, key_file);
  };

  std::string session;
  // This first check makes the client open the original key. Without it the swap below would not
  // show that an already opened key is given up.
  ASSERT_TRUE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session))
      << device.LastResultDescription();
  replace_with(other);
  EXPECT_FALSE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session));
  replace_with(original);
  EXPECT_TRUE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session))
      << device.LastResultDescription();

  // The right key file is back by now, so the wrong passphrase is the only reason left for this
  // check to fail.
  device.SetSecretKeyPassphrase(SecretBytes(ToAnsi("не тот пароль").bytes()));
  EXPECT_FALSE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session));
  EXPECT_NE(device.LastResultDescription(), "");
  device.SetSecretKeyPassphrase(SecretBytes(ToAnsi(kPassphrase).bytes()));
  EXPECT_TRUE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session))
      << device.LastResultDescription();
}

// A reply that does not come ends the exchange at the receive time-out, not when the reply
// finally would (the bounds are loose: the machine may be loaded).
TEST_F(GatewayIntegrationTest, AStalledReplyEndsAtTheReceiveTimeOut) {
  // Starts from the device's current settings so that only the receive time-out differs from what
  // other tests use.
  TransportSettings settings = device.Transport();
  settings.receive_timeout = std::chrono::seconds(2);
  device.SetTransport(settings);
  emulator_->Fault("slow@check*1=12");
  std::string session;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_THAT(device.LastResultDescription(), Eq("Истекло время ожидания ответа сервера (код ошибки=28)"));
  // The lower bound rules out a failure that came early for another reason; the upper one allows
  // four times the time-out.
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_LT(took, std::chrono::seconds(8));
}

struct FaultCase {
  const char* fault;
  std::string text;  // the client's whole text, or a part of it when `part`
  // False when a case leaves it out, so a case of two fields is compared with the whole text.
  bool part = false;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class EmulatorFaultTest : public GatewayIntegrationTest, public ::testing::WithParamInterface<FaultCase> {};

// The fault is armed after the set-up has downloaded the catalog, so it meets the check. A failed
// check must also leave the session empty, or a caller could go on to pay with it.
TEST_P(EmulatorFaultTest, TheCheckFailsWithTheMatchingText) {
  emulator_->Fault(GetParam().fault);
  std::string session;
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(device.CheckPayment("101", TMoney{1000000}, TMoney{1000000}, kPhone, session));
  if (GetParam().part) {
    EXPECT_THAT(device.LastResultDescription(), HasSubstr(GetParam().text));
  } else {
    EXPECT_EQ(device.LastResultDescription(), GetParam().text);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  EXPECT_EQ(session, "");
}

// No name generator is given because the fault strings hold characters such as '=' and Cyrillic
// letters that test names cannot carry; the tests are numbered and PrintTo supplies the readable
// part. Different faults may share a text: a spoilt signature and a foreign key read the same to
// the cashier.
INSTANTIATE_TEST_SUITE_P(
    Faults, EmulatorFaultTest,
    ::testing::Values(
        FaultCase{"http-status=503", "Сервис временно недоступен (код ответа HTTP=503)"},
        FaultCase{"no-begin", "List index out of bounds (0)"}, FaultCase{"no-end", "List index out of bounds (-1)"},
        FaultCase{"bad-signature", "Подпись не соответствует содержимому документа"},
        FaultCase{"other-key", "Подпись не соответствует содержимому документа"},
        FaultCase{"error=21", "Недостаточно средств для проведения платежа"},
        FaultCase{"errmsg=Абонент временно недоступен", "Абонент временно недоступен"},
        FaultCase{"truncate", "Ответ сервера получен не полностью (код ошибки=18)"},
        FaultCase{"garbage", "List index out of bounds (0)"},
        FaultCase{"refuse",
                  "Не удалось подключиться к серверу (соединение отклонено или сервер недоступен) (код ошибки=7)"},
        FaultCase{"untrusted", "Сертификат сервера не заверен доверенным центром сертификации (код ошибки=60)"}));

struct CatalogFaultCase {
  const char* fault;
  // Only the beginning of the message, because the second case's text goes on with the address
  // that was requested.
  std::string text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const CatalogFaultCase& c, std::ostream* os) { *os << c.fault; }

class CatalogFaultTest : public GatewayIntegrationTest, public ::testing::WithParamInterface<CatalogFaultCase> {};

// The set-up has already stored a good catalog. A failed refresh must leave both copies of it
// usable: the file is compared byte for byte, and the provider is looked up in the device's
// memory.
TEST_P(CatalogFaultTest, TheRefreshFailsAndKeepsTheCatalog) {
  std::string before = ReadFile(TDevice::DataFile(kCatalogFileName));
  emulator_->Fault(GetParam().fault);
  EXPECT_FALSE(device.LoadProviders(true, nullptr));
  EXPECT_THAT(device.LastResultDescription(), StartsWith(GetParam().text));
  EXPECT_EQ(ReadFile(TDevice::DataFile(kCatalogFileName)), before);
  EXPECT_NE(device.ServiceProviders().GetProvider("101"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CatalogFaultTest,
    ::testing::Values(CatalogFaultCase{"no-content-length",
                                       "System Error.  Code: 12150.\r\nЗапрошенный заголовок не найден"},
                      CatalogFaultCase{"not-found", "Ошибка загрузки https://"}),
    [](const auto& info) {
      std::string name = info.param.fault;
      // Test names cannot hold hyphens, so "no-content-length" becomes "no_content_length". The
      // cast matters because isalnum is undefined for a negative char.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace halcyra
