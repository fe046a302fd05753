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
#include "driver/ui/base_settings.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/doc_view.h"
#include "driver/ui/markdown_renderer.h"
#include "driver/ui/settings_list.h"
#include "platform/automation/dispatch.h"

namespace {

using namespace halcyra;

class SampleDevice : public TBaseDevice {
 public:
  void FillDeviceInfo() override {
    MutableDeviceInfo().TypeName = "ServiceTerminal";
    MutableDeviceInfo().ModelName = "Платёжный шлюз Halcyra";
    MutableDeviceInfo().Description = "Драйвер приёма платежей за услуги через платёжный шлюз Halcyra";
    MutableDeviceInfo().IsSettingsDlgExist = true;
  }
  void RegisterSettings() override {
    TBaseDevice::RegisterSettings();
    AddSetting("AccessPointCode", dtString, automation::Variant(""), false, "Код точки доступа", "Код точки доступа (AP)");
    AddSetting("LineLen", dtNumber, automation::Variant(int32_t{40}), false, "Ширина строки чека",
               "Число символов в строке чека");
  }
};

// A page like a driver's: labels and edits.
class SamplePage : public ui::TfrmBaseSettings {
 public:
  SamplePage(QWidget* owner, TBaseDevice& device) : TfrmBaseSettings(owner, device) {
    setWindowTitle(QStringLiteral("Параметры"));
    auto* form = new QFormLayout(this);
    auto* code = new QLineEdit(QStringLiteral("10023"), this);
    code->setToolTip(QStringLiteral("Код точки доступа (AP)"));
    form->addRow(QStringLiteral("Код точки доступа:"), code);
    form->addRow(QStringLiteral("Ширина строки чека:"), new QLineEdit(QStringLiteral("40"), this));
    resize(288, 317);
  }
};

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

  auto device = automation::CreateObject<SampleDevice>();
  device->SetSettingValue("DebugLogEnabled", automation::Variant(true));
  {
    ui::TfrmCommonSettings window(*device, {ui::PageClass<SamplePage>()});
    window.SetCapDeviceTest(true);
    window.show();
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "common-settings");

    window.ShowHelpPopup(window.findChild<QLineEdit*>());
    QApplication::processEvents();
    if (auto* popup = window.findChild<QLabel*>("helpPopup")) {
      ok &= Save(WithPopup(&window, popup), folder, "context-help");
      popup->close();
    }

    QTest::mouseClick(window.btnAdditional(), Qt::LeftButton);
    QApplication::processEvents();
    ok &= Save(WithPopup(&window, window.mAdditionaly()), folder, "additional-menu");
    window.mAdditionaly()->close();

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
  return ok ? 0 : 1;
}
