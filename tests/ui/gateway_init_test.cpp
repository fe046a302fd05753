// "Инициализировать терминал" on the gateway driver against the gateway emulator: the progress
// bar follows the catalog download while the window keeps handling its events, and the trial
// never changes the device's settings.
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "driver/catalog/service_providers.h"
#include "driver/gateway/device.h"
#include "driver/support/file_lock.h"
#include "tests/gateway_emulator/emulator_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/gateway_fixture.h"

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;
namespace emu = emulator::testing;
using automation::Variant;

class GatewayInitTest : public GatewayPageFixture {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    env_.push_back(std::make_unique<ScopedEnvironment>("no_proxy", "127.0.0.1,localhost"));
    env_.push_back(std::make_unique<ScopedEnvironment>("NO_PROXY", "127.0.0.1,localhost"));
    emulator_ = new emu::EmulatorProcess();
    for (const auto& [name, value] : emulator_->ready()["environment"].items()) {
      env_.push_back(std::make_unique<ScopedEnvironment>(name, value.get<std::string>()));
    }
    // The point's keys as a person gets them: one folder with both files.
    fs::create_directories(Keys());
    fs::copy_file(emulator_->dir() + "/secret.key", Keys() / "secret.key");
    fs::copy_file(emulator_->ready()["gateway_public_key"].get<std::string>(), Keys() / "pubkeys.key");
    fs::create_directories(DriverFolder());
    fs::copy_file(VESK_LIBRARY, DriverFolder() / "libvesk.so");
    fs::copy_file(std::string(GATEWAY_RESOURCES) + "/payment.xml", DriverFolder() / "payment.xml");
  }
  static void TearDownTestSuite() {
    delete emulator_;
    env_.clear();
    delete folder_;
  }
  static fs::path Keys() { return folder_->path() / "keys"; }
  static fs::path DriverFolder() { return folder_->path() / "driver"; }

  GatewayInitTest() {
    emulator_->ClearFaults();
    driver->GatewayClient().SetDriverFolder(DriverFolder().string());
    // Settings from an earlier setup that the trial must leave alone.
    driver->SetSettingValue("AccessPointCode", Variant("1111"));
    driver->SetSettingValue("DebugLogEnabled", Variant(true));
    window = MakeWindow();
    window->show();
    page = &PageOf(*window);
    QObject::connect(page->pbProress(), &QProgressBar::valueChanged, [this](int value) {
      if (page->pbProress()->isVisible()) positions.push_back({value, page->pbProress()->maximum()});
    });
  }
  ~GatewayInitTest() override { emulator_->ClearFaults(); }

  // Imports the keys and types the emulator's point into the page.
  void FillInThePoint(const QString& passphrase) {
    chosenFolder = Keys().string();
    QTest::mouseClick(page->btnImportKeys(), Qt::LeftButton);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The import says which key went where; the initialisation's own message comes after.
    ASSERT_EQ(informations.size(), 1u);
    informations.clear();
    Retype(page->edtAccessPointCode(), emu::kAp);
    Retype(page->edtSubDealerCode(), emu::kSd);
    Retype(page->edtOperatorCode(), emu::kOp);
    Retype(page->edtSecretKeyPassphrase(), passphrase);
    Retype(page->edtSecretKeySerial(), QString::number(emu::kPointSerial));
    Retype(page->edtOpenKeySerial(), QString::number(emulator_->ready()["gateway_key_serial"].get<uint32_t>()));
  }

  std::unique_ptr<ui::TfrmCommonSettings> window;
  ui::TfrmMainSettings* page = nullptr;
  std::vector<std::pair<int, int>> positions;  // value and maximum while the bar shows

  static inline TempFolder* folder_ = nullptr;
  static inline std::vector<std::unique_ptr<ScopedEnvironment>> env_;
  static inline emu::EmulatorProcess* emulator_ = nullptr;
};

TEST_F(GatewayInitTest, TheProgressBarFollowsTheDownloadAndTheSettingsStayAsTheyWere) {
  FillInThePoint(QStringLiteral("point pass"));
  const SettingsSnapshot before = Snapshot();
  // Events still reach the window during the download: a queued close request arrives, and is
  // held off while the page works.
  bool handledWhileBusy = false;
  QTimer::singleShot(0, window.get(), [&] {
    handledWhileBusy = page->Busy();
    window->reject();
  });
  QTest::mouseClick(page->btnUpateConfig(), Qt::LeftButton);

  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(handledWhileBusy);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(page->Busy());
  EXPECT_FALSE(page->pbProress()->isVisible());
  EXPECT_TRUE(page->btnUpateConfig()->isEnabled());
  EXPECT_TRUE(window->btnOK()->isEnabled());
  // Both files counted from the minimum up to their length, in steps.
  ASSERT_GE(positions.size(), 4u);
  int filesDone = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const auto [value, maximum] = positions[i];
    EXPECT_LE(value, maximum);
    if (value == maximum && maximum > 0) ++filesDone;
    if (i > 0 && value != 0) {
      EXPECT_GT(value, positions[i - 1].first);
    }
  }
  EXPECT_EQ(filesDone, 2);
  EXPECT_TRUE(fs::exists(TDevice::DataFile(kCatalogFileName)));
  EXPECT_TRUE(fs::exists(TDevice::DataFile(kGroupFileName)));
  // The end is told, with the number of providers the point may sell.
  TServiceProviders providers;
  providers.LoadFromFile(TDevice::DataFile(kCatalogFileName));
  EXPECT_GT(providers.Count(), 0u);
  EXPECT_EQ(informations, std::vector<std::string>{"Список операторов загружен: " + std::to_string(providers.Count())});
  // The trial kept nothing of the page's values, and left the device off.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(driver->Enabled());

  // Cancel puts back nothing new: the device has what it had before the window opened.
  QTest::mouseClick(window->btnCancel(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(driver->GetSettingValueStr("AccessPointCode"), "1111");
}

// What a user sees of the window while a reply is awaited.
struct WaitingWindow {
  bool barShown = false;
  bool barWithoutLength = false;
  bool controlsWait = false;
};

// The gateway keeps its first byte back for two seconds, at switch-on (the point's
// information) or in the catalog download: meanwhile the window handles its events, shows the
// bar without a length and its controls waiting. libcurl looks in on a waiting transfer at
// least once a second, so a timer due half a second after the click fires while the reply is
// still awaited.
TEST_F(GatewayInitTest, TheWindowAnswersWhileTheGatewayKeepsItsReplyBack) {
  struct Case {
    const char* name;
    const char* fault;
    bool gatewayOn;  // the switch-on's own exchange is over when the wait comes
  };
  const Case cases[] = {
      {"point information", "slow@point-info*1=2", false},
      {"catalog download", "slow@catalog*1=2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    informations.clear();
    FillInThePoint(QStringLiteral("point pass"));
    emulator_->Fault(c.fault);
    std::optional<WaitingWindow> seen;
    bool gatewayOn = false;
    QTimer::singleShot(500, window.get(), [&] {
      QProgressBar* bar = page->pbProress();
      seen = WaitingWindow{bar->isVisible(), bar->maximum() == 0,
                           page->Busy() && !page->btnUpateConfig()->isEnabled() &&
                               !page->edtAccessPointCode()->isEnabled() && !window->btnOK()->isEnabled() &&
                               !window->btnCancel()->isEnabled() && !window->btnAdditional()->isEnabled()};
      gatewayOn = driver->GatewayClient().Enabled();
    });
    QTest::mouseClick(page->btnUpateConfig(), Qt::LeftButton);
    ASSERT_TRUE(seen.has_value()) << "no event was handled while the reply was awaited";
    EXPECT_TRUE(seen->barShown);
    EXPECT_TRUE(seen->barWithoutLength);
    EXPECT_TRUE(seen->controlsWait);
    EXPECT_EQ(gatewayOn, c.gatewayOn);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(informations.size(), 1u);
    EXPECT_FALSE(page->pbProress()->isVisible());
    EXPECT_TRUE(page->btnUpateConfig()->isEnabled());
  }
}

// Another program of the machine holds the catalog while the switch-on wants it: the window
// answers meanwhile, and goes on once the lock is free.
TEST_F(GatewayInitTest, TheWindowAnswersWhileAnotherProgramHoldsTheCatalog) {
  FillInThePoint(QStringLiteral("point pass"));
  fs::create_directories(TDevice::DataFolder());
  auto other = std::make_unique<FileLock>(TDevice::DataFile("catalog.lock"), std::chrono::milliseconds(0));
  ASSERT_TRUE(other->locked());
  std::optional<bool> waitedVisibly;
  QTimer::singleShot(200, window.get(), [&] {
    waitedVisibly = page->Busy() && page->pbProress()->isVisible();
    other.reset();
  });
  QTest::mouseClick(page->btnUpateConfig(), Qt::LeftButton);
  ASSERT_TRUE(waitedVisibly.has_value()) << "no event was handled while the lock was awaited";
  EXPECT_TRUE(*waitedVisibly);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(informations.size(), 1u);
}

TEST_F(GatewayInitTest, AFailedInitialisationShowsTheGatewayTextAndKeepsTheSettings) {
  struct Case {
    const char* name;
    const char* fault;  // the emulator's, or none
    QString passphrase;
    const char* text;  // part of the error shown
  };
  const Case cases[] = {
      {"catalog missing on the host", "not-found", QStringLiteral("point pass"), "404"},
      {"catalog without a length", "no-content-length", QStringLiteral("point pass"), "заголовок"},
      {"wrong passphrase", nullptr, QStringLiteral("не тот пароль"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    emulator_->ClearFaults();
    fs::remove(TDevice::DataFile(kCatalogFileName));
    FillInThePoint(c.passphrase);
    if (c.fault != nullptr) emulator_->Fault(c.fault);
    const SettingsSnapshot before = Snapshot();
    QTest::mouseClick(page->btnUpateConfig(), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.text), std::string::npos) << errors[0];
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(errors[0], driver->GetDriverResultDescription(1001));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(driver->Enabled());
    EXPECT_FALSE(page->pbProress()->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(page->btnUpateConfig()->isEnabled());
  }
}

}  // namespace
}  // namespace halcyra::test
