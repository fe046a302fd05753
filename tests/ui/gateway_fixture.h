/*
 * Swaps the error box, information box and folder chooser for recorders, then lets a test open the
 * settings window on a driver of its own and type into it. The hooks sit in the table behind
 * ui::UiServices(), so the constructor installs them before a window exists and the destructor
 * puts the saved table back. A test sets chosenFolder, clicks, and then reads the recorded texts
 * and the driver's settings, with Snapshot for a before-and-after comparison.
 */
#pragma once
// The gateway driver itself behind its settings window, with the message boxes and the folder
// browser recorded instead of shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "driver/gateway_driver/driver.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/main_settings.h"
#include "driver/ui/ui_services.h"
#include "platform/automation/dispatch_object.h"
#include "tests/host/host_fixture.h"

namespace halcyra::test {

using SettingsSnapshot = std::vector<std::pair<std::string, std::string>>;

class GatewayPageFixture : public DataFolderTest {
 protected:
  GatewayPageFixture() {
    saved_ = ui::UiServices();
    ui::UiServices().ErrorBox = [this](QWidget*, const std::string& text) { errors.push_back(text); };
    ui::UiServices().InformationBox = [this](QWidget*, const std::string& text) { informations.push_back(text); };
    ui::UiServices().ChooseFolder = [this](QWidget*, const std::string& title) {
      folderTitles.push_back(title);
      return chosenFolder;
    };
  }
  // The hooks capture this fixture, so one left in place would write into a destroyed object on
  // the next call.
  ~GatewayPageFixture() override { ui::UiServices() = saved_; }

  std::unique_ptr<ui::TfrmCommonSettings> MakeWindow() {
    auto window =
        std::make_unique<ui::TfrmCommonSettings>(*driver, TSettingsPageClasses{ui::PageClass<ui::TfrmMainSettings>()});
    window->SetCapDeviceTest(true);
    return window;
  }
  static ui::TfrmMainSettings& PageOf(ui::TfrmCommonSettings& window) {
    return dynamic_cast<ui::TfrmMainSettings&>(*window.Pages().at(0));
  }
  // Every setting's value as text, in table order.
  SettingsSnapshot Snapshot() const {
    SettingsSnapshot values;
    for (const auto& setting : driver->Settings())
      values.emplace_back(setting.ID, driver->GetSettingValueStr(setting.ID));
    return values;
  }
  static void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text) {
      // The character travels as the event's text, because keyClick takes a plain char, too narrow
      // for Cyrillic.
      QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }

  automation::ComPtr<TDriver> driver = automation::CreateObject<TDriver>();
  std::vector<std::string> errors, informations, folderTitles;
  // Left empty, it stands for a cancelled chooser.
  std::string chosenFolder;

 private:
  ui::TUiServices saved_;
};

}  // namespace halcyra::test
