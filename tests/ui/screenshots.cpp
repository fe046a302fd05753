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

#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "driver/device/base_device.h"
#include "driver/gateway/device.h"
#include "driver/ui/ui_services.h"
#include "platform/text/ansi_text.h"
#include "tests/gateway_emulator/emulator_fixture.h"
#include "driver/gateway_driver/driver.h"
#include "driver/gateway_driver/information_box.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "driver/ui/base_settings.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/doc_view.h"
#include "driver/ui/main_settings.h"
#include "driver/manual/markdown_renderer.h"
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
  // The one value that is converted to the ANSI encoding and scrambled before it is set.
  // ShootInitialisation later types the emulator's own passphrase and key serial over the samples
  // given here.
  driver->SetSettingValue("SecretKeyPassphrase", Variant(Scramble(ToAnsi("пароль точки").bytes(), true)));
  driver->SetSettingValue("SecretKeySerial", Variant("310001"));
  driver->SetSettingValue("OpenKeySerial", Variant("910001"));
  driver->SetSettingValue("DebugLogEnabled", Variant(true));
  return driver;
}

// Reports a failure instead of throwing. Callers fold the result into their flag with &=, so one
// picture that cannot be written does not stop the others but still makes the program exit with 1.
// The folder must exist already; main creates it.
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
  // A pop-up is a window of its own and is missing from the grab of its parent, so both are placed
  // by their screen positions and this is the pop-up's offset from the window's corner.
  const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
  // The canvas grows to hold both: a 400 by 300 window with a 200 by 100 pop-up at (350, 280)
  // needs 550 by 380.
  const QRect needed = QRect(QPoint(0, 0), base.size()).united(QRect(at, popup->size()));
  QPixmap canvas(needed.size());
  canvas.fill(QColor(240, 240, 240));
  QPainter painter(&canvas);
  painter.drawPixmap(0, 0, base);
  painter.drawPixmap(at, popup->grab());
  return canvas;
}

// The gateway emulator on loopback as the point's gateway, and the driver's files beside it.
class LocalGateway {
 public:
  // Before the driver is made: its HTTP client takes the gateway's addresses and trust from the
  // environment when it is created.
  LocalGateway() {
    // The emulator has reported ready with the names and values a client needs; they overwrite
    // whatever the process inherited.
    for (const auto& [name, value] : emulator_.ready()["environment"].items()) {
      setenv(name.c_str(), value.get<std::string>().c_str(), 1);
    }
    // Keeps a proxy configured on the machine from taking the requests meant for the loopback
    // gateway.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
  // The driver's module files and the point's keys where the driver looks for them.
  void Prepare(TDriver& driver, const QString& data) {
    namespace fs = std::filesystem;
    const fs::path driverFolder = fs::path(data.toStdString()) / "driver";
    // copy_file does not create folders, so each target folder is made before the copies into it.
    // Overwriting is allowed because the copy would otherwise throw on a file that is already
    // there.
    fs::create_directories(driverFolder);
    fs::copy_file(VESK_LIBRARY, driverFolder / "libvesk.so", fs::copy_options::overwrite_existing);
    fs::copy_file(std::string(GATEWAY_RESOURCES) + "/payment.xml", driverFolder / "payment.xml",
                  fs::copy_options::overwrite_existing);
    // The path carries no trailing slash of its own, so it is added here.
    driver.GatewayClient().SetDriverFolder(driverFolder.string() + "/");
    fs::create_directories(TDevice::DataFolder());
    fs::copy_file(emulator_.dir() + "/secret.key", TDevice::DataFile("secret.key"),
                  fs::copy_options::overwrite_existing);
    // The emulator names the path of its public key file itself; the copy gets the fixed name
    // under which ShootKeyImport picks it up again.
    fs::copy_file(emulator_.ready()["gateway_public_key"].get<std::string>(), TDevice::DataFile("pubkeys.key"),
                  fs::copy_options::overwrite_existing);
  }
  // The point's passphrase and the gateway key's serial, as the page takes them.
  static QString Passphrase() { return QStringLiteral("point pass"); }
  QString GatewayKeySerial() const { return QString::number(emulator_.ready()["gateway_key_serial"].get<uint32_t>()); }
  void Fault(const std::string& fault) { emulator_.Fault(fault); }

 private:
  emulator::testing::EmulatorProcess emulator_;
};

// "Инициализировать терминал" against a gateway that keeps the catalog back for a while: the
// window while it waits, then the message at the end.
bool ShootInitialisation(ui::TfrmCommonSettings& window, TDriver& driver, LocalGateway& gateway, const QString& data,
                         const QString& folder) {
  bool ok = true;
  gateway.Prepare(driver, data);
  // The cast is to a reference, so a first page of another type throws std::bad_cast here and does
  // not go on as a null pointer.
  auto& page = dynamic_cast<ui::TfrmMainSettings&>(*window.Pages().at(0));
  page.edtSecretKeyPassphrase()->setText(LocalGateway::Passphrase());
  page.edtOpenKeySerial()->setText(gateway.GatewayKeySerial());
  // Set before the click below, so that the initialisation it starts already meets the delay.
  gateway.Fault("slow@catalog*1=3");
  bool waited = false;
  // Armed before the click, which blocks until the initialisation ends. The shot can be taken in
  // time only if the window handles events during the wait; otherwise waited stays false and the
  // function reports failure.
  QTimer::singleShot(1500, &window, [&] {
    waited = true;
    ok &= Save(window.grab(), folder, "initialisation-waiting");
  });
  // UiServices returns a reference to one shared object, so a copy is kept and the whole set is
  // put back afterwards.
  const ui::TUiServices saved = ui::UiServices();
  std::vector<std::string> failures;
  // Errors are collected and printed later; a real message box would wait for a user who is not
  // there.
  ui::UiServices().ErrorBox = [&](QWidget*, const std::string& text) { failures.push_back(text); };
  ui::UiServices().InformationBox = [&](QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Информация"), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    // Shown without exec, so nobody has to answer it. The events are run once to let it lay itself
    // out and paint before the grab, and it goes away with the end of this handler.
    box.show();
    QApplication::processEvents();
    ok &= Save(box.grab(), folder, "initialisation-done");
  };
  QTest::mouseClick(page.btnUpateConfig(), Qt::LeftButton);
  // The handlers hold references to locals of this function, so they must be gone before it
  // returns.
  ui::UiServices() = saved;
  for (const std::string& failure : failures) std::fprintf(stderr, "initialisation: %s\n", failure.c_str());
  if (!waited) std::fprintf(stderr, "initialisation: the window handled no event while the gateway waited\n");
  return ok && waited && failures.empty();
}

// "Импортировать ключи" from a folder holding the point's key files: the message saying which key
// went where.
bool ShootKeyImport(ui::TfrmCommonSettings& window, const QString& data, const QString& folder) {
  namespace fs = std::filesystem;
  // The files come from the driver's data folder, where LocalGateway::Prepare put them, so this
  // step works only after ShootInitialisation. They are copied to a separate folder to give the
  // import a source other than its target.
  const fs::path keys = fs::path(data.toStdString()) / "keys";
  fs::create_directories(keys);
  for (const char* name : {"secret.key", "pubkeys.key"}) {
    fs::copy_file(TDevice::DataFile(name), keys / name, fs::copy_options::overwrite_existing);
  }
  auto& page = dynamic_cast<ui::TfrmMainSettings&>(*window.Pages().at(0));
  bool ok = true, shown = false;
  const ui::TUiServices saved = ui::UiServices();
  // Stands in for the folder dialog and answers at once with the prepared folder.
  ui::UiServices().ChooseFolder = [&](QWidget*, const std::string&) { return keys.string(); };
  ui::UiServices().ErrorBox = [&](QWidget*, const std::string& text) {
    std::fprintf(stderr, "key import: %s\n", text.c_str());
  };
  ui::UiServices().InformationBox = [&](QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Информация"), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.show();
    QApplication::processEvents();
    ok &= Save(box.grab(), folder, "key-import");
    shown = true;
  };
  QTest::mouseClick(page.btnImportKeys(), Qt::LeftButton);
  ui::UiServices() = saved;
  // The error handler only prints, so an import that ends in an error leaves shown false and fails
  // here too.
  if (!shown) std::fprintf(stderr, "key import: no message\n");
  return ok && shown;
}

// "Дополнительно" → "Выполнить тест устройства" against the gateway: the box with the point's
// information.
bool ShootDeviceTest(ui::TfrmCommonSettings& window, const QString& folder) {
  bool ok = true, shown = false;
  // The device test shows its result through this hook and not through UiServices, so two sets of
  // handlers are replaced. Installing returns the previous hook, which is needed to restore it.
  const TInformationBoxShower previous = InstallInformationBoxShower([&](const std::string& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Информация"), QString::fromStdString(text),
                    QMessageBox::Close, &window);
    box.show();
    QApplication::processEvents();
    ok &= Save(box.grab(), folder, "device-test");
    shown = true;
  });
  const ui::TUiServices saved = ui::UiServices();
  ui::UiServices().ErrorBox = [&](QWidget*, const std::string& text) {
    std::fprintf(stderr, "device test: %s\n", text.c_str());
  };
  // The box has to appear before this returns, because both sets of handlers, which refer to
  // locals, are taken down right after.
  window.miDeviceTest()->trigger();
  ui::UiServices() = saved;
  InstallInformationBoxShower(previous);
  if (!shown) std::fprintf(stderr, "device test: no box\n");
  return ok && shown;
}

}  // namespace

// One window is carried through a series of states, so each step undoes what it changed before the
// next picture. The exit status is 0 only if every recorded step succeeded.
int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform when it is built. The final 0 keeps a
  // platform the caller has already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(folder);
  bool ok = true;

  // The driver's files go to a folder of their own, not the machine's data folder.
  const QString data = QDir::temp().filePath(QStringLiteral("halcyra-screenshots"));
  // Clears what an interrupted earlier run may have left, so the pictures do not depend on it.
  QDir(data).removeRecursively();
  setenv("HALCYRA_DATA_ROOT", data.toLocal8Bit().constData(), 0);
  LocalGateway gateway;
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
    // The download is staged by hand: 19456 of 49152 bytes puts the bar at about 40 percent.
    page.pbProress()->show();
    page.SetBusy(true);
    page.Progress().SetMax(48 * 1024);
    page.Progress().SetPosition(page.Progress().Min());
    page.Progress().StepBy(19 * 1024);
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "initialisation-progress");
    // Busy state and bar are reset here, since the same page is clicked for real further down.
    page.SetBusy(false);
    page.pbProress()->hide();

    // A click, unlike setting the state, also runs what is attached to clicking. The second click
    // below returns the box to its first state before the initialisation.
    page.chkUseEToken()->click();
    QApplication::processEvents();
    ok &= Save(window.grab(), folder, "usb-token");
    page.chkUseEToken()->click();

    // The order is fixed: the initialisation places the key files and types the passphrase and
    // serial, and the import then copies those files.
    ok &= ShootInitialisation(window, *device, gateway, data, folder);
    ok &= ShootKeyImport(window, data, folder);
    ok &= ShootDeviceTest(window, folder);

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
    // The editor opens on the current row, so the row is chosen first.
    list.BeginEdit();
    QApplication::processEvents();
    ok &= Save(list.grab(), folder, "settings-list-editing");
    list.reject();
  }
  // An error from the manual is caught so that it costs only this picture and the exit status, and
  // the clean-up below still runs.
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
