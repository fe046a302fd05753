#include "driver/ui/qt_window_system.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "driver/device/settings_window.h"
#include "driver/host/driver_error.h"
#include "driver/gateway_driver/driver.h"
#include "driver/gateway_driver/information_box.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/main_settings.h"
#include "driver/ui/ui_services.h"
#include "driver/ui/window_platform.h"

namespace halcyra::ui {

// A null widget becomes handle 0, the value WidgetOf rejects as no window.
TWindowHandle TQtWindowSystem::HandleOf(QWidget* Widget) { return reinterpret_cast<TWindowHandle>(Widget); }

QWidget* TQtWindowSystem::WidgetOf(TWindowHandle Window) {
  if (Window == 0 || QApplication::instance() == nullptr) return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (HandleOf(widget) == Window) return widget;
  }
  return nullptr;
}

TWindowHandle TQtWindowSystem::ForegroundWindow() {
  // A process with no application, or with one that has no widgets, has no foreground window. The
  // same 0 comes back through HandleOf when none of the application's windows is active.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
  return HandleOf(QApplication::activeWindow());
}

void TQtWindowSystem::EnableWindow(TWindowHandle Window, bool Enable) {
  if (QWidget* widget = WidgetOf(Window)) widget->setEnabled(Enable);
}

void TQtWindowSystem::SetForegroundWindow(TWindowHandle Window) {
  if (QWidget* widget = WidgetOf(Window)) {
    widget->raise();
    widget->activateWindow();
  }
}

void TQtWindowSystem::SendMessage(TWindowHandle Window, TMessage& Message) {
  if (QWidget* widget = WidgetOf(Window)) {
    // The only message the device base sends to a host window.
    if (Message.Msg == kSetFocusMessage) widget->setFocus(Qt::ActiveWindowFocusReason);
    return;
  }
  // A handle that matches no top-level widget goes to the base class.
  THeadlessWindowSystem::SendMessage(Window, Message);
}

void EnsureApplication() {
  QCoreApplication* existing = QCoreApplication::instance();
  if (existing != nullptr) {
    if (qobject_cast<QApplication*>(existing) == nullptr) throw DriverError("Окно настроек недоступно");
    return;
  }
  if (!PlatformShowsWindows([](const char* name) { return std::getenv(name); })) {
    throw DriverError("Окно настроек недоступно: нет дисплея");
  }
  // Made once and never destroyed: the host may unload the driver while Qt still runs.
  static int argc = 1;
  static char name[] = "st_halcyrav41";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

namespace {

class TQtSettingsWindow : public ISettingsWindow {
 public:
  TQtSettingsWindow(TBaseDevice& device, const TSettingsPageClasses& pages, bool deviceTest) {
    // Qt needs a QApplication before the first widget is constructed, so the window is made here
    // in the body. If this throws, no window has been created.
    EnsureApplication();
    window_ = std::make_unique<TfrmCommonSettings>(device, pages);
    window_->SetCapDeviceTest(deviceTest);
  }
  bool ShowModal() override { return window_->exec() == QDialog::Accepted; }

 private:
  std::unique_ptr<TfrmCommonSettings> window_;
};

}  // namespace

void InstallSettingsUi() {
  InstallWindowSystem(std::make_shared<TQtWindowSystem>());
  TDriver::SetSettingsPageClass(PageClass<TfrmMainSettings>());
  InstallSettingsWindowFactory([](TBaseDevice& device, const TSettingsPageClasses& pages, bool deviceTest) {
    return std::unique_ptr<ISettingsWindow>(std::make_unique<TQtSettingsWindow>(device, pages, deviceTest));
  });
  // The device test's box, over the settings window that ran the test when there is one.
  InstallInformationBoxShower([](const std::string& text) {
    EnsureApplication();
    QWidget* parent = QApplication::activeModalWidget();
    UiServices().InformationBox(parent != nullptr ? parent : QApplication::activeWindow(), text);
  });
}

}  // namespace halcyra::ui
