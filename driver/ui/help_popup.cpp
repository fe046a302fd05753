#include "driver/ui/help_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace halcyra::ui {

THelpPopup::THelpPopup(QWidget* Owner, const QString& Text) : QFrame(Owner, Qt::Popup) {
  setObjectName(QStringLiteral("helpPopup"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The click that closes it is spent on that: a click beside it must not press a button too.
  setAttribute(Qt::WA_NoMouseReplay);
  setStyleSheet(
      QStringLiteral("#helpPopup { background-color: rgb(255, 255, 238);"
                     " border: 1px solid rgb(118, 118, 118); }"
                     " #helpPopup QLabel { color: black; background: transparent; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  FLabel = new QLabel(Text, this);
  // Clicks on the text reach the frame, which closes.
  FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(FLabel);
  if (Owner != nullptr) Owner->window()->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) close();
  });
}

QString THelpPopup::Text() const { return FLabel->text(); }

void THelpPopup::Popup(const QPoint& Pos) {
  adjustSize();
  move(Pos);
  show();
}

void THelpPopup::mousePressEvent(QMouseEvent* Event) {
  Event->accept();
  close();
}

void THelpPopup::keyPressEvent(QKeyEvent* Event) {
  Event->accept();
  close();
}

bool THelpPopup::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::WindowDeactivate) close();
  return QFrame::eventFilter(Watched, Event);
}

}  // namespace halcyra::ui
