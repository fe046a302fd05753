#pragma once
// The modal settings window of a device on the platform's controls: the header, one tab per
// settings page and the information tab, OK and Cancel, and the menu of additional functions.
// Pages write into the device only when saved; Cancel puts back the last backup the device holds.
#include <memory>
#include <string>
#include <vector>

#include "driver/device/settings_window.h"
#include "driver/ui/win/help_popup_win.h"
#include "driver/ui/win/information_page_win.h"
#include "driver/ui/win/settings_page_win.h"

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui::win {

// The window's control and command identifiers, as tests and the help find them.
enum ECommonSettingsControl : int {
  kBtnAdditional = 1201,
  kPcPages,
  kImgLogo,
  kLbModelName,
  kLbDiverVersion,
  kMiReset = 2001,
  kMiDeviceTest,
  kMiSettingsList,
  kMiOpenCurrentLog,
  kMiOpenLogFolder,
  kMiHelp,
  kMiFirstAction = 2100,
};

class TWinCommonSettings : public TWinDialog {
 public:
  TWinCommonSettings(TBaseDevice& ADeviceManager, const TSettingsPageClasses& PageClasses);
  ~TWinCommonSettings() override;

  // True when it closed with OK.
  bool Execute(HWND Owner);

  const std::vector<std::unique_ptr<TWinSettingsPage>>& Pages() const { return FPages; }
  void SetCapDeviceTest(bool Value) { FCapDeviceTest = Value; }
  void SetCapSetDefault(bool Value) { FCapSetDefault = Value; }
  void SetCapShowHelp(bool Value) { FCapShowHelp = Value; }
  void SetCapOpenDebugLog(bool Value) { FCapOpenDebugLog = Value; }
  void NotifyPages(const std::string& Msg, const std::string& Data);

  // While a page works on the device (a catalog download dispatching the window's messages),
  // the window cannot be closed and its buttons wait.
  void SetBusy(bool Busy);
  bool Busy() const { return FBusy; }

  SIZE PreferredClientSize() const override;

  // Menu commands, as the menu items run them.
  void ResetToDefaults();
  void RunDeviceTest();
  void ShowSettingsList();
  void OpenCurrentDebugLog();
  void OpenDebugLogFolder();
  void ShowHelp();
  void OpenWebSite();
  // The file name of today's debug log.
  std::string CurrentDebugLogFile() const;
  static bool HelpFileExists();
  // The text of the last context-help pop-up.
  const std::wstring& LastHelpPopup() const { return FHelpPopup->Text(); }

 protected:
  void OnInit() override;
  void Layout() override;
  bool OnCommand(int Id, int Code, HWND Control) override;
  bool OnControlNotify(const NMHDR& Header, LRESULT& Result) override;
  bool OnMessage(UINT Message, WPARAM WParam, LPARAM LParam, INT_PTR& Result) override;

 private:
  void CreateHeader();
  void CreatePages();
  void CreateFooter();
  void ShowSelectedPage();
  void ReadPages();
  bool SavePages();
  void Accept();
  void Cancel();
  void ShowMenu();
  void RunAdditionalAction(size_t Index);
  void ShowHelpPopup(HWND Control, POINT MousePos);
  void PaintHeader();
  void DrawLogo(const DRAWITEMSTRUCT& Item);
  bool DebugLogEnabled() const;
  std::vector<TWinDialog*> TabPages() const;

  TBaseDevice* FDeviceManager;
  TSettingsPageClasses FPageClasses;
  std::vector<std::unique_ptr<TWinSettingsPage>> FPages;
  TWinInformationPage FInformation;
  std::unique_ptr<THints> FHints;
  std::unique_ptr<THelpPopup> FHelpPopup;
  std::vector<std::string> FActionIds;
  std::string FCI_www;
  HBRUSH FHeaderBrush = nullptr;
  bool FHelpEnabled = false;
  bool FCapDeviceTest = true;
  bool FCapSetDefault = true;
  bool FCapShowHelp = false;
  bool FCapOpenDebugLog = true;
  bool FBusy = false;
};

}  // namespace halcyra::ui::win
