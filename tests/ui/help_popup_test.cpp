// The context help pop-up driven through the window system, as a user's clicks and keys arrive:
// a pop-up sees every click and key while it is open, so these go to the windows, not to widgets.
#define QTEST_QPA_MOUSE_HANDLING
#include <QPushButton>
#include <QWindow>
#include <functional>

#include "tests/ui/ui_fixture.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

// A point of `widget` in its window's coordinates.
QPoint InWindow(QWidget* widget, QPoint pos) { return widget->window()->mapFromGlobal(widget->mapToGlobal(pos)); }

struct DismissCase {
  const char* name;
  std::function<void(ui::TfrmCommonSettings& window, ui::THelpPopup& popup, QWidget& other)> dismiss;
};

void PrintTo(const DismissCase& c, std::ostream* os) { *os << c.name; }

class HelpPopupTest : public UiFixture {
 protected:
  void SetUp() override {
    window = MakeWindow();
    window->show();
    other.setWindowTitle(QStringLiteral("host"));
    other.show();
    QApplication::setActiveWindow(window.get());
  }
  // F1 on the focused edit of the page, as a user presses it.
  ui::THelpPopup* PressF1() {
    PageOf(*window)->edtNote->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_F1);
    return window->HelpPopup();
  }

  std::unique_ptr<ui::TfrmCommonSettings> window;
  QWidget other;
};

class HelpPopupDismissTest : public HelpPopupTest, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(HelpPopupDismissTest, ClosesAndTheWindowAnswersAgain) {
  ui::THelpPopup* popup = PressF1();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->Text(), "Примечание к устройству");
  EXPECT_EQ(QApplication::activePopupWidget(), popup);

  GetParam().dismiss(*window, *popup, other);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->HelpPopup(), nullptr);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The click that closed the pop-up pressed nothing; the next one does.
  EXPECT_TRUE(window->isVisible());
  QApplication::setActiveWindow(window.get());
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    InWindow(window->btnCancel(), window->btnCancel()->rect().center()));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Dismiss, HelpPopupDismissTest,
    ::testing::Values(
        DismissCase{"Esc", [](auto& w, auto&, auto&) { QTest::keyClick(w.windowHandle(), Qt::Key_Escape); }},
        DismissCase{"AnyKey", [](auto& w, auto&, auto&) { QTest::keyClick(w.windowHandle(), Qt::Key_A); }},
        DismissCase{"ClickOnIt",
                    [](auto&, auto& popup, auto&) {
                      QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, Qt::NoModifier, popup.rect().center());
                    }},
        DismissCase{"ClickOnAButtonOfTheWindow",
                    [](auto& w, auto&, auto&) {
                      QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                        InWindow(w.btnOK(), w.btnOK()->rect().center()));
                    }},
        DismissCase{"ClickBesideIt",
                    [](auto& w, auto&, auto&) {
                      QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(w.width() - 3, 3));
                    }},
        DismissCase{"AnotherWindowActivated",
                    [](auto&, auto&, auto& other) { QApplication::setActiveWindow(&other); }}),
    halcyra::test::ByCaseName());

TEST_F(HelpPopupTest, ASecondF1ReplacesTheFirstPopup) {
  ui::THelpPopup* first = PressF1();
  ASSERT_NE(first, nullptr);
  QPointer<ui::THelpPopup> firstAlive = first;
  // The pop-up holds the keyboard: this F1 closes it, the next one opens a new one.
  QTest::keyClick(window->windowHandle(), Qt::Key_F1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(firstAlive.isNull());
  ui::THelpPopup* second = PressF1();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isVisible());
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
}

}  // namespace
}  // namespace halcyra::test
