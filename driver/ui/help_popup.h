#pragma once
// The context help pop-up: a tooltip-coloured frame with the help text. A pop-up holds the
// pointer and the keyboard while it is open, so it must give them back on everything a user
// tries: any click (on it or anywhere else), any key, and the window losing the focus. A label
// shown as a pop-up ignores clicks and keys, and so would keep the window locked behind it.
#include <QFrame>
#include <QString>

class QLabel;

namespace halcyra::ui {

class THelpPopup : public QFrame {
 public:
  // Deleted once closed. `Owner`'s window losing the focus closes it too.
  THelpPopup(QWidget* Owner, const QString& Text);

  QString Text() const;
  // Shows it with its top-left corner at `Pos` (global coordinates).
  void Popup(const QPoint& Pos);

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QLabel* FLabel;
};

}  // namespace halcyra::ui
