#pragma once
// A modal window showing one local HTML file, with its relative links and images.
#include <QDialog>
#include <string>

class QTextBrowser;

namespace halcyra::ui {

class TfrmDocView : public QDialog {
 public:
  TfrmDocView(const std::string& AHtmlFilePath, const std::string& ACaption, QWidget* Parent = nullptr);

  QTextBrowser* wbBrowser() const { return FBrowser; }

 private:
  QTextBrowser* FBrowser;
};

}  // namespace halcyra::ui
