/*
 * Fills a dialog with a single text browser and loads one local HTML file into it, all in the
 * constructor, so the window is complete before it is shown.
 */
#include "driver/ui/doc_view.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace halcyra::ui {

TfrmDocView::TfrmDocView(const std::string& AHtmlFilePath, const std::string& ACaption, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
  setWindowTitle(QStringLiteral("Документ"));
  resize(633, 425);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FBrowser = new QTextBrowser(this);
  FBrowser->setObjectName(QStringLiteral("wbBrowser"));
  // Links inside the manual stay in the viewer; web addresses go to the desktop's browser.
  FBrowser->setOpenExternalLinks(true);
  layout->addWidget(FBrowser);
  setWindowTitle(QString::fromStdString(ACaption));
  FBrowser->setSource(QUrl::fromLocalFile(QString::fromStdString(AHtmlFilePath)), QTextDocument::HtmlResource);
  // Centring uses the available geometry, which leaves out panels and taskbars. Without a primary
  // screen the position is left to the window system.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace halcyra::ui
