// The runtime's headers before the platform's: its names collide with the platform's macros.
#include "driver/gateway_driver/driver.h"
#include "driver/gateway_driver/information_box.h"
#include "driver/ui/win/window_system_win.h"

#include "driver/ui/win/settings_ui_win.h"

#include <windows.h>
#include <commctrl.h>

#include "driver/ui/win/common_settings_win.h"
#include "driver/ui/win/gateway_page_win.h"
#include "driver/ui/win/ui_services_win.h"

namespace halcyra::ui::win {
namespace {

// The controls of comctl32 register their classes once per process.
void EnsureCommonControls() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC =
        ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

// The host's window the settings window is modal to: its active window, when it is ours.
HWND HostWindow() {
  HWND window = GetForegroundWindow();
  DWORD process = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) window = GetActiveWindow();
  return window;
}

class TWinSettingsWindow : public ISettingsWindow {
 public:
  TWinSettingsWindow(TBaseDevice& device, const TSettingsPageClasses& pages, bool deviceTest) : FWindow(device, pages) {
    EnsureCommonControls();
    FWindow.SetCapDeviceTest(deviceTest);
  }
  bool ShowModal() override { return FWindow.Execute(HostWindow()); }

 private:
  TWinCommonSettings FWindow;
};

}  // namespace

void InstallSettingsUi() {
  InstallWindowSystem(std::make_shared<TWinWindowSystem>());
  TDriver::SetSettingsPageClass(WinPageClass<TWinMainSettings>());
  InstallSettingsWindowFactory([](TBaseDevice& device, const TSettingsPageClasses& pages, bool deviceTest) {
    return std::unique_ptr<ISettingsWindow>(std::make_unique<TWinSettingsWindow>(device, pages, deviceTest));
  });
  // The device test's box, over the settings window that ran the test.
  InstallInformationBoxShower([](const std::string& text) { InformationBox(HostWindow(), text); });
}

}  // namespace halcyra::ui::win
