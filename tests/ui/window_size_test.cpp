// The settings windows of the gateway driver shrunk as far as they go: every caption stays whole.
#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <string>
#include <vector>

#include "driver/ui/settings_list.h"
#include "tests/ui/gateway_fixture.h"

namespace halcyra::test {
namespace {

using WindowSizeTest = GatewayPageFixture;

// Captions of the tab on show that are cut off: buttons, check boxes and one-line labels narrower
// than their text needs.
std::vector<std::string> CutCaptions(QWidget& window) {
  std::vector<std::string> cut;
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->width() < button->sizeHint().width())
      cut.push_back(button->text().toStdString());
  }
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->isVisible() && !label->wordWrap() && label->width() < label->sizeHint().width())
      cut.push_back(label->text().toStdString());
  }
  return cut;
}

TEST_F(WindowSizeTest, AtItsMinimumSizeEveryCaptionIsWhole) {
  auto window = MakeWindow();
  window->show();
  window->resize(1, 1);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), window->minimumSize());
  EXPECT_GE(window->width(), 320);
  EXPECT_GE(window->height(), 400);
  QTabWidget* tabs = window->pcPages();
  EXPECT_GE(tabs->tabBar()->width(), tabs->tabBar()->sizeHint().width());
  for (int tab = 0; tab < tabs->count(); ++tab) {
    SCOPED_TRACE(tabs->tabText(tab).toStdString());
    tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    EXPECT_EQ(CutCaptions(*window), std::vector<std::string>());
  }
}

TEST_F(WindowSizeTest, TheSettingsListAtItsMinimumSizeKeepsItsCaptionsWhole) {
  ui::TfrmSettingsList list(*driver);
  list.show();
  list.resize(1, 1);
  QApplication::processEvents();
  EXPECT_EQ(list.size(), list.minimumSize());
  EXPECT_EQ(CutCaptions(list), std::vector<std::string>());
}

}  // namespace
}  // namespace halcyra::test
