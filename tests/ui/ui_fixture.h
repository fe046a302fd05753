/*
 * Lets a test open the settings window on a scripted device and see what the user would have been
 * told. The fixture swaps callbacks in the shared ui::UiServices() for lambdas that append to its
 * own vectors, then gives the device one page class, NotePage. MakeWindow builds a window over
 * that device and its pages. The page copies the "Note" setting between device and line edit, so
 * Note() shows what a save wrote. WhenModal has to be called before the step that opens a modal
 * window, since that step may not return until the window closes.
 */
#pragma once
// A device with settings of every kind, a page that edits two of them, recorded message boxes
// and desktop calls, and helpers that act on the windows as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "driver/ui/base_settings.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/ui_services.h"
#include "tests/device/device_fixture.h"

namespace halcyra::test {

class UiDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;
  // Handed back unchanged by DeviceTest along with deviceTestText, so by default the device test
  // fails with a message.
  bool deviceTestAnswer = false;
  std::string deviceTestText = "Команда не поддерживается устройством";
  std::vector<std::string> actions;
  int32_t actionCode = 0;
  TSettingsPageClasses pages;

  void RegisterSettings() override {
    TestDevice::RegisterSettings();
    AddSetting("Note", dtString, automation::Variant("без примечаний"), false, "Примечание", "Примечание к устройству");
    AddSetting("Count", dtNumber, automation::Variant(int32_t{3}), false, "Количество", "Число попыток");
  }
  void FillDeviceInfo() override {
    TestDevice::FillDeviceInfo();
    MutableDeviceInfo().IsSettingsDlgExist = true;
    MutableDeviceInfo().TypeName = "ServiceTerminal";
    MutableDeviceInfo().ModelName = "Тестовый терминал";
    MutableDeviceInfo().Description = "Драйвер для проверки окон настроек";
  }
  bool ShowSettings() override { return ShowSettingsWindow(pages, false); }
  bool DeviceTest(std::string& description) override {
    description = deviceTestText;
    return deviceTestAnswer;
  }
  int32_t RunAdditionalAction(const std::string& id, std::string& description) override {
    actions.push_back(id);
    // Written for every actionCode, the default 0 included, so a test can tell whether the caller
    // goes by the code or by the text.
    description = "Действие не выполнено";
    return actionCode;
  }
};

// Edits "Note" in a line edit; refuses to save while `refuse` is set.
class NotePage : public ui::TfrmBaseSettings {
 public:
  NotePage(QWidget* owner, TBaseDevice& device) : TfrmBaseSettings(owner, device) {
    setWindowTitle(QStringLiteral("Параметры"));
    auto* layout = new QVBoxLayout(this);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    edtNote->setToolTip(QStringLiteral("Примечание к устройству"));
    layout->addWidget(edtNote);
    layout->addStretch(1);
    resize(288, 317);
  }
  void OnReadSettings() override {
    edtNote->setText(QString::fromStdString(DeviceManager().GetSettingValueStr("Note")));
  }
  // This overload can only veto; the one without arguments does the writing.
  void OnSaveSettings(bool& allow) override { allow = !refuse; }
  void OnSaveSettings() override {
    DeviceManager().SetSettingValue("Note", automation::Variant(edtNote->text().toStdString()));
  }
  void OnNotify(const std::string& msg, const std::string& text) override { notes.push_back(msg + "=" + text); }

  QLineEdit* edtNote;
  // Static because the window gets a page class, not a page, so a test has no instance to set
  // beforehand. The UiFixture constructor clears it, or one test's refusal would carry over into
  // the next.
  inline static bool refuse = false;
  std::vector<std::string> notes;
};

// Types text character by character, Cyrillic included.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    // A line edit inserts the event's text, not its key code, so a single code serves for every
    // letter.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// Runs `action` on the next modal window once it is up (the caller then opens it).
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* outer = nullptr) {
  // A timer owned by the application, gone once it has acted: nothing outlives the test.
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, action, outer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == outer || !modal->isVisible()) return;
    // Stopped before the action runs: an action that enters a nested event loop would otherwise
    // let the timer fire again and act twice.
    poll->stop();
    poll->deleteLater();
    action(modal);
  });
  poll->start();
}

class UiFixture : public DataFolderTest {
 protected:
  UiFixture() {
    NotePage::refuse = false;
    saved_ = ui::UiServices();
    ui::UiServices().ErrorBox = [this](QWidget*, const std::string& text) { errors.push_back(text); };
    ui::UiServices().InformationBox = [this](QWidget*, const std::string& text) { informations.push_back(text); };
    ui::UiServices().OpenDocument = [this](const std::string& file) {
      opened.push_back(file);
      return true;
    };
    ui::UiServices().ChooseFile = [this](QWidget*, const std::string& folder, const std::string& filter) {
      opened.push_back("choose " + folder + " " + filter);
      return chosenFile;
    };
    device->pages = {ui::PageClass<NotePage>()};
  }
  // The lambdas capture this fixture, so leaving them installed would let later calls reach a
  // destroyed object.
  ~UiFixture() override { ui::UiServices() = saved_; }

  std::unique_ptr<ui::TfrmCommonSettings> MakeWindow() {
    auto window = std::make_unique<ui::TfrmCommonSettings>(*device, device->pages);
    window->SetCapDeviceTest(true);
    return window;
  }
  static NotePage* PageOf(ui::TfrmCommonSettings& window) { return dynamic_cast<NotePage*>(window.Pages().at(0)); }
  std::string Note() const { return device->GetSettingValueStr("Note"); }

  // Must stay above device, whose initialiser reads it: members are initialised in declaration
  // order.
  Journal journal = std::make_shared<std::vector<std::string>>();
  automation::ComPtr<UiDevice> device = automation::CreateObject<UiDevice>(journal, TestDeviceConfig{});
  std::vector<std::string> errors, informations, opened;
  std::string chosenFile;

 private:
  ui::TUiServices saved_;
};

}  // namespace halcyra::test
