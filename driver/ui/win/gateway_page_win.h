#pragma once
// The gateway driver's settings page on the platform's controls: the point's gateway codes,
// the key serial numbers and passphrase, key files or a USB token, the import of key files
// and the initialisation of the terminal (the catalog download with a progress bar).
#include <map>
#include <memory>

#include "driver/ui/win/help_popup_win.h"
#include "driver/ui/win/settings_page_win.h"

namespace halcyra {
class TDriver;
}

namespace halcyra::ui::win {

// The page's control identifiers, as tests and the help find them.
enum EGatewayPageControl : int {
  kEdtAccessPointCode = 1101,
  kEdtSubDealerCode,
  kEdtOperatorCode,
  kChkUseEToken,
  kLblSecretKeyPassphrase,
  kEdtSecretKeyPassphrase,
  kEdtSecretKeySerial,
  kEdtOpenKeySerial,
  kBtnImportKeys,
  kBtnUpateConfig,
  kPbProress,
};

class TWinMainSettings : public TWinSettingsPage {
 public:
  explicit TWinMainSettings(TBaseDevice& ADeviceManager);
  ~TWinMainSettings() override;

  std::string Caption() const override { return "Параметры"; }
  SIZE PreferredClientSize() const override;

  void OnCreateFrm() override;
  void OnReadSettings() override;
  void OnSaveSettings(bool& AllowColse) override;
  void OnSaveSettings() override;

  void UpdateETokenControls();
  void btnImportKeysClick();
  void btnUpateConfigClick();

 protected:
  void OnInit() override;
  void Layout() override;
  bool OnCommand(int Id, int Code, HWND Control) override;

 private:
  HWND AddLabeledEdit(int Id, const wchar_t* Caption, const wchar_t* Hint, DWORD Style);
  void KeepDigitsOnly(HWND Edit);
  void SetBusy(bool Busy);
  bool Checked() const;

  TDriver* FDriver = nullptr;
  std::unique_ptr<THints> FHints;
  // The caption beside each edit, by the edit's identifier.
  std::map<int, HWND> FLabels;
  // Measured at creation, so that no caption is cut at any font (96 DPI).
  int FLabelWidth = 0;
  int FButtonWidth = 0;
  bool FBusy = false;
  bool FFiltering = false;
};

}  // namespace halcyra::ui::win
