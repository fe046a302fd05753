#include "driver/ui/ui_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "driver/ui/doc_view.h"

namespace halcyra::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QUrl DocumentUrl(const std::string& fileOrUrl) {
  const QUrl url(Q(fileOrUrl));
  // A one-letter scheme is taken for a drive letter: "C:/manual.pdf" parses with the scheme "c"
  // and is opened as a local file, as is a plain name with no scheme, while "https" has five
  // letters and stays an address.
  if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(Q(fileOrUrl));
}

}  // namespace

TUiServices QtUiServices() {
  TUiServices services;
  services.ErrorBox = [](QWidget* parent, const std::string& text) {
    QMessageBox::critical(parent, QStringLiteral("Ошибка"), Q(text));
  };
  services.InformationBox = [](QWidget* parent, const std::string& text) {
    QMessageBox::information(parent, QStringLiteral("Информация"), Q(text));
  };
  services.OpenDocument = [](const std::string& fileOrUrl) {
    return QDesktopServices::openUrl(DocumentUrl(fileOrUrl));
  };
  services.ChooseFile = [](QWidget* parent, const std::string& folder, const std::string& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), Q(folder), Q(filter)).toStdString();
  };
  services.ChooseFolder = [](QWidget* parent, const std::string& title) {
    // Folders only, and no way to make a new one: the dialog is for picking what exists.
    return QFileDialog::getExistingDirectory(parent, Q(title), QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly)
        .toStdString();
  };
  services.ShowDocument = [](const std::string& htmlFile, const std::string& caption) {
    TfrmDocView view(htmlFile, caption);
    view.exec();
  };
  return services;
}

TUiServices& UiServices() {
  static TUiServices services = QtUiServices();
  return services;
}

}  // namespace halcyra::ui
