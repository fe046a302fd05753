#pragma once
// Every setting of a device in a report-style list view with its value and default; values are
// edited in place (a drop-down list for Booleans, an edit otherwise) and go straight into the
// device's setting records. The caller backs the settings up before and keeps or restores them
// after, by the window's OK or Cancel.
#include <memory>
#include <string>

#include "driver/ui/win/help_popup_win.h"
#include "driver/ui/win/win_dialog.h"

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui::win {

enum ESettingsListControl : int {
  kLvSettings = 1301,
  kStStatus,
  kBtnDefault,
  kEdEdit,
  kCbEdit,
  kMiEdit = 2201,
  kMiDefault,
};

class TWinSettingsList : public TWinDialog {
 public:
  explicit TWinSettingsList(TBaseDevice& ADeviceManager) : FDeviceManager(&ADeviceManager) {}
  ~TWinSettingsList() override;

  // True when it closed with OK.
  bool Execute(HWND Owner);
  // The described 374 x 379, wider where the columns' captions need it.
  SIZE PreferredClientSize() const override;

  void BeginEdit();
  void EndEdit(bool Cancel);
  bool Editing() const { return FEditRow >= 0; }

 protected:
  void OnInit() override;
  void Layout() override;
  bool OnCommand(int Id, int Code, HWND Control) override;
  bool OnControlNotify(const NMHDR& Header, LRESULT& Result) override;

 private:
  int SelectedRow() const;
  void RefreshRow(int Row);
  void RefreshAll();
  void RowChanged(int Row);
  void SetSelectedToDefault();
  void SetAllToDefault();
  void ShowPopupMenu();
  const wchar_t* CellText(int Row, int Column);

  TBaseDevice* FDeviceManager;
  std::unique_ptr<THints> FHints;
  HWND FEditControl = nullptr;
  int FEditRow = -1;
  // The columns' widths at 96 DPI, as made.
  int FColumnsWidth = 0;
  // The text a list view cell asked for last; it reads it after the notification returns.
  std::wstring FCellText;
};

}  // namespace halcyra::ui::win
