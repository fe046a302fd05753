#pragma once
// What the settings windows ask of the desktop: message boxes, opening a file or web address
// with its default application, and the file and folder choosers. One place binds them to Qt;
// tests replace them to see what a window would have shown without a modal box blocking them.
#include <functional>
#include <string>

class QWidget;

namespace halcyra::ui {

struct TUiServices {
  std::function<void(QWidget* Parent, const std::string& Text)> ErrorBox;
  std::function<void(QWidget* Parent, const std::string& Text)> InformationBox;
  // A local file or a web address, opened by the desktop's default application.
  std::function<bool(const std::string& FileOrUrl)> OpenDocument;
  // A file chosen in an open-file dialog; empty when cancelled.
  std::function<std::string(QWidget* Parent, const std::string& Folder, const std::string& Filter)> ChooseFile;
  // A folder chosen in a folder browser; empty when cancelled.
  std::function<std::string(QWidget* Parent, const std::string& Title)> ChooseFolder;
  // Shows a local HTML file modally in the document viewer.
  std::function<void(const std::string& HtmlFile, const std::string& Caption)> ShowDocument;
};

// The services in use; the Qt ones until replaced.
TUiServices& UiServices();
// The Qt ones.
TUiServices QtUiServices();

}  // namespace halcyra::ui
