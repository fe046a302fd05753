// The settings window as a host reaches it: the built driver module created by its ProgID,
// "ShowSettingsDlg" through eqhost's session, the user's OK or Cancel, and the settings eqhost
// keeps afterwards. A host without a display gets an error instead of losing its process.
#include <gtest/gtest.h>
#include <stdio.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/automation/activation.h"
#include "platform/automation/errors.h"
#include "tests/support/temp_folder.h"
#include "tools/eqhost/equipment_manager.h"
#include "tools/eqhost/script.h"
#include "tools/eqhost/settings_store.h"

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;
const std::string kBin = BIN_FOLDER;

// Runs `action` on the module's settings window once it is up.
void WhenSettingsWindow(std::function<void(QWidget*)> action) {
  // The call that opens the window does not return until the window is closed, so the action has
  // to be arranged beforehand. This timer then fires from the event loop that runs while the
  // window is up.
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped before the action, because the action sends input that can run events, and a live
    // timer would start it a second time. The timer is in the middle of its own signal here, so it
    // is deleted later and not at once.
    poll->stop();
    poll->deleteLater();
    action(modal);
  });
  poll->start();
}

QPushButton* Button(QWidget* window, const QString& text) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

class ModuleSettingsTest : public ::testing::Test {
 protected:
  // The variables are redirected into the temporary folder before the module is loaded and
  // registered, so registration already sees them and leaves the user's own folders alone.
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    env_.push_back(std::make_unique<ScopedEnvironment>("HALCYRA_DATA_ROOT", (folder_->path() / "data").string()));
    env_.push_back(
        std::make_unique<ScopedEnvironment>("AUTOMATION_CLASS_REGISTRY", (folder_->path() / "classes.reg").string()));
    env_.push_back(std::make_unique<ScopedEnvironment>("EQHOST_HOME", (folder_->path() / "home").string()));
    const automation::ServerModule module(kBin + "/st_halcyrav41.so");
    if (automation::Failed(module.RegisterServer())) throw std::runtime_error("DllRegisterServer failed");
  }
  static void TearDownTestSuite() {
    // The environment guards go first, while the folder their values point into still exists.
    env_.clear();
    delete folder_;
  }

  // Opens the window for the device through a fresh driver object, as eqhost settings does.
  int ShowSettings(const std::string& deviceID) {
    // Driver, manager and session are made anew on each call and only the store is shared, so a
    // value seen by Stored after a second call was not kept alive by the first driver object.
    automation::DispatchPtr driver = automation::CreateObjectByName("oktalEq.Halcyrav41");
    auto manager = automation::CreateObject<eqhost::EquipmentManager>(config_, report_, input_,
                                                                      eqhost::EquipmentManager::DialogMode::Script);
    eqhost::ScriptSession session(driver, manager, store_, lines_, 0);
    return session.ShowSettings(deviceID);
  }
  // Reads through the store and not through a driver. The two markers differ so that a failed
  // comparison tells a device with nothing stored from a stored device that lacks this one
  // setting.
  std::string Stored(const std::string& deviceID, const std::string& id) const {
    const auto values = store_.Load(deviceID);
    if (!values) return "<no file>";
    for (const auto& [name, value] : *values) {
      if (name == id) return value.ToText();
    }
    return "<none>";
  }

  // Needs folder_, which SetUpTestSuite fills before the first fixture object is built. It must
  // stay declared above store_, whose initialiser reads it.
  eqhost::HostConfig config_{(folder_->path() / "home").string(), "ru"};
  eqhost::SettingsStore store_{config_.SettingsFolder()};
  std::ostringstream report_, lines_;
  std::istringstream input_;
  static inline TempFolder* folder_ = nullptr;
  static inline std::vector<std::unique_ptr<ScopedEnvironment>> env_;
};

TEST_F(ModuleSettingsTest, OkKeepsTheSettingsCancelLeavesThem) {
  struct Case {
    const char* button;
    const char* typed;
    int exitCode;
    const char* kept;
  };
  // The order matters: OK stores 7701, then Cancel after typing 9999 must return 1 and still find
  // the 7701 of the first case.
  const Case cases[] = {{"ОК", "7701", 0, "7701"}, {"Отмена", "9999", 1, "7701"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    bool helpOffered = false;
    WhenSettingsWindow([&](QWidget* window) {
      for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == "Справка") helpOffered = action->isVisible();
      }
      auto* edit = window->findChild<QLineEdit*>("edtAccessPointCode");
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      // Typing replaces the selection; without it the new digits would be added to the code
      // already in the field.
      edit->selectAll();
      QTest::keyClicks(edit, c.typed);
      QTest::mouseClick(Button(window, QString::fromUtf8(c.button)), Qt::LeftButton);
    });
    EXPECT_EQ(ShowSettings("kassa-1"), c.exitCode) << lines_.str();
    EXPECT_EQ(Stored("kassa-1", "AccessPointCode"), c.kept);
    EXPECT_TRUE(helpOffered);  // the module carries the manual
  }
}

TEST_F(ModuleSettingsTest, AHostWithoutADisplayGetsAnErrorAndGoesOn) {
  // A process of its own: this one already runs Qt.
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + kBin + "/eqhost settings headless 2>&1";
  // The variables are removed for the child only, and its stderr is merged into the pipe, so the
  // texts checked below are found whichever stream they were written to.
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer{};
  while (size_t got = ::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
  // Called only after the loop has read to the end of the output, so the child is never cut off
  // while it is still writing.
  const int status = ::pclose(pipe);
  // A child killed by a signal fails here or, if the shell in between reports the death, at the
  // next check: a shell turns signal 6 into status 134, not 1.
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("\"call\":\"ShowSettingsDlg\""), std::string::npos) << output;
  EXPECT_NE(output.find("Окно настроек недоступно"), std::string::npos) << output;
}

}  // namespace
}  // namespace halcyra::test
