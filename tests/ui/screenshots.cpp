// Writes a PNG of every settings window into the folder given (./run screenshots).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "driver/device/base_device.h"
#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/driver.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "driver/ui/base_settings.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/doc_view.h"
#include "driver/ui/main_settings.h"
#include "driver/ui/markdown_renderer.h"
#include "driver/ui/settings_list.h"
#include "platform/automation/dispatch.h"

namespace {

using namespace halcyra;

// The gateway driver as a point has it set up.
automation::ComPtr<TDriver> MakeDriver() {
  auto driver = automation::CreateObject<TDriver>();
  using automation::Variant;
  driver->SetSettingValue("AccessPointCode", Variant("7701"));
  driver->SetSettingValue("SubDealerCode", Variant("5501"));
  driver->SetSettingValue("OperatorCode", Variant("42"));
  driver->SetSettingValue("SecretKeyPassphrase", Variant(Scramble(ToAnsi("пароль точки").bytes(), true)));
  driver->SetSettingValue("SecretKeySerial", Variant("310001"));
  driver->SetSettingValue("OpenKeySerial", Variant("910001"));
  driver->SetSettingValue("DebugLogEnabled", Variant(true));
  return driver;
}

bool Save(const QPixmap& pixmap, const QString& folder, const char* name) {
  const QString file = folder + "/" + name + ".png";
  if (!pixmap.save(file)) {
    std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
    return false;
  }
  std::printf("%s\n", file.toLocal8Bit().constData());
  return true;
}

// The window with its pop-up drawn where it opens.
QPixmap WithPopup(QWidget* window, QWidget* popup) {
  QPixmap base = window->grab();
  const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
  const QRect needed = QRect(QPoint(0, 0), base.size()).united(QRect(at, popup->size()));
  QPixmap canvas(needed.size());
  canvas.fill(QColor(240, 240, 240));
  QPainter painter(&canvas);
  painter.drawPixmap(0, 0, base);
  painter.drawPixmap(at, popup->grab());
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(folder);
  bool ok = true;

  // The driver's files go to a folder of their own, not the machine's data folder.
  const QString data = QDir::temp().filePath(QStringLiteral("halcyra-screenshots"));
  QDir(data).removeRecursively();
  setenv("HALCYRA_DATA_ROOT", data.toLocal8Bit().constData(), 0);
  auto device = MakeDriver();
  {
    ui::TfrmCommonSettings window(*device, {ui::PageClass<ui::TfrmMainSettings>()});
    window.SetCapDeviceTest(true);
    window.show();
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "common-settings");

    window.ShowHelpPopup(window.findChild<QLineEdit*>());
    QApplication::processEvents();
    if (ui::THelpPopup* popup = window.HelpPopup()) {
      ok &= Save(WithPopup(&window, popup), folder, "context-help");
      popup->close();
    }

    QTest::mouseClick(window.btnAdditional(), Qt::LeftButton);
    QApplication::processEvents();
    ok &= Save(WithPopup(&window, window.mAdditionaly()), folder, "additional-menu");
    window.mAdditionaly()->close();

    // Mid-download: the bar shows and the page waits.
    auto& page = dynamic_cast<ui::TfrmMainSettings&>(*window.Pages().at(0));
    page.pbProress()->show();
    page.SetBusy(true);
    page.Progress().SetMax(48 * 1024);
    page.Progress().SetPosition(page.Progress().Min());
    page.Progress().StepBy(19 * 1024);
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "initialisation-progress");
    page.SetBusy(false);
    page.pbProress()->hide();

    page.chkUseEToken()->click();
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "usb-token");
    page.chkUseEToken()->click();

    window.pcPages()->setCurrentIndex(window.pcPages()->count() - 1);
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "information");
    window.reject();
  }
  {
    ui::TfrmSettingsList list(*device);
    list.show();
    list.lvSettings()->setCurrentCell(3, 0);
    QApplication::processEvents();
    ok &= Save(list.grab(), folder, "settings-list");
    list.lvSettings()->setCurrentCell(1, 0);
    list.BeginEdit();
    QApplication::processEvents();
    ok &= Save(list.grab(), folder, "settings-list-editing");
    list.reject();
  }
  try {
    ui::TMarkdownRenderer renderer("help");
    ui::TfrmDocView view(renderer.Prepare().string(), "Справка");
    view.show();
    QApplication::processEvents();
    ok &= Save(view.grab(), folder, "manual");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "manual: %s\n", error.what());
    ok = false;
  }
  QDir(data).removeRecursively();
  return ok ? 0 : 1;
}
