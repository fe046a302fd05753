#pragma once
// A modal window showing one local HTML file in the platform's web browser control, with its
// relative links and images: client area 633 x 425 at 96 DPI, centred on the screen, resizable.
#include <windows.h>

#include <filesystem>
#include <string>

#include "driver/ui/win/win_dialog.h"

namespace halcyra::ui::win {

class TBrowserSite;

class TWinDocView : public TWinDialog {
 public:
  explicit TWinDocView(std::filesystem::path AHtmlFilePath) : FHtmlFilePath(std::move(AHtmlFilePath)) {}
  ~TWinDocView() override;

  // Shows the file modally with `ACaption`; false, showing nothing, where the system has no
  // browser control with its HTML engine, or the control cannot be embedded.
  bool Show(HWND Owner, const std::string& ACaption);

  SIZE PreferredClientSize() const override { return {633, 425}; }

 protected:
  void OnInit() override;
  void Layout() override;
  bool OnCommand(int Id, int Code, HWND Control) override;
  bool OnMessage(UINT Message, WPARAM WParam, LPARAM LParam, INT_PTR& Result) override;

 private:
  static constexpr INT_PTR kNoBrowser = -2;
  void CentreOnScreen();
  void ReleaseBrowser();

  std::filesystem::path FHtmlFilePath;
  TBrowserSite* FSite = nullptr;
};

}  // namespace halcyra::ui::win
