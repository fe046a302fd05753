// The device test of the settings window as a host reaches it: the built driver module created
// by its ProgID loads its settings module for "ShowSettingsDlg", the cashier runs
// "Дополнительно → Выполнить тест устройства" against the gateway emulator, and a passing test
// shows the point's information in a box of the module's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/integration/integration_fixture.h"

namespace halcyra::test {
namespace {

using ::testing::HasSubstr;

// Calls `action` once a modal widget that `wanted` accepts is up; the returned timer stops it.
QTimer* WhenModal(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, wanted, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || !wanted(modal)) return;
    poll->stop();
    action(modal);
  });
  poll->start();
  return poll;
}

TEST(ModuleDeviceTestBoxTest, APassingDeviceTestShowsThePointInformation) {
  integration::SalePoint point;
  integration::Driver driver(point.root() / "home");
  driver.Prepare(point.GatewaySerial(), "kassa-1", false);

  std::string boxText;
  QTimer* box = nullptr;
  QTimer* window =
      WhenModal([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) == nullptr; },
                [&](QWidget* settings) {
                  box = WhenModal([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                                  [&](QWidget* shown) {
                                    boxText = qobject_cast<QMessageBox*>(shown)->text().toStdString();
                                    qobject_cast<QMessageBox*>(shown)->done(QMessageBox::Close);
                                  });
                  QAction* test = nullptr;
                  for (QAction* action : settings->findChildren<QAction*>()) {
                    if (action->text() == "Выполнить тест устройства") test = action;
                  }
                  ASSERT_NE(test, nullptr);
                  test->trigger();  // the box, when one is shown, is modal: it is closed above before this returns
                  box->stop();
                  for (QPushButton* button : settings->findChildren<QPushButton*>()) {
                    if (button->text() == "Отмена") QTest::mouseClick(button, Qt::LeftButton);
                  }
                });
  driver.Call("ShowSettingsDlg");
  window->stop();
  EXPECT_THAT(boxText, HasSubstr("Тест пройден успешно"));
  EXPECT_THAT(boxText, HasSubstr("Наименование точки: Магазин «Продукты у дома»"));
  EXPECT_THAT(boxText, HasSubstr("Имя пользователя: Иванова Мария Петровна"));
}

}  // namespace
}  // namespace halcyra::test
