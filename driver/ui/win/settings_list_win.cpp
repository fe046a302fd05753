// The runtime's headers before the platform's: its names collide with the platform's macros.
#include "driver/device/base_device.h"
#include "driver/host/settings.h"
#include "driver/ui/setting_cells.h"

#include "driver/ui/win/settings_list_win.h"

#include <commctrl.h>

#include <algorithm>

#include "driver/ui/win/help_popup_win.h"
#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {
namespace {

// Geometry at 96 DPI.
constexpr int kMargin = 6;
constexpr int kStatusHeight = 55;
constexpr int kButtonHeight = 25;
constexpr int kButtonWidth = 96;
constexpr int kColumnWidths[] = {190, 90, 90};
// A header's text and its sort gap; the list's sunken edge.
constexpr int kHeaderPadding = 16;
constexpr int kListEdges = 6;
constexpr int kClientWidth = 374;
constexpr int kClientHeight = 379;
constexpr const wchar_t* kColumnNames[] = {L"Наименование", L"Значение", L"По-умолчанию"};

std::wstring ValueText(const automation::Variant& value) { return W(SettingCellText(value)); }

}  // namespace

TWinSettingsList::~TWinSettingsList() = default;

SIZE TWinSettingsList::PreferredClientSize() const {
  return {std::max(kClientWidth, FColumnsWidth + kListEdges + 2 * kMargin), kClientHeight};
}

bool TWinSettingsList::Execute(HWND Owner) { return ShowModal(Owner, L"Список настроек") == IDOK; }

void TWinSettingsList::OnInit() {
  // Clipped by its siblings: it never paints over the in-place editor above it.
  HWND list = AddControl(
      WC_LISTVIEWW, L"",
      WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | LVS_NOSORTHEADER,
      kLvSettings, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  FColumnsWidth = 0;
  for (int column = 0; column < 3; ++column) {
    // At least as wide as its caption in the list's font, so that no header is cut.
    const int caption =
        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(kColumnNames[column])));
    const int width96 = std::max(kColumnWidths[column], MulDiv(caption, 96, static_cast<int>(Dpi())) + kHeaderPadding);
    FColumnsWidth += width96;
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    header.pszText = const_cast<wchar_t*>(kColumnNames[column]);
    header.cx = S(width96);
    header.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&header));
  }
  AddControl(WC_STATICW, L"", SS_LEFT | SS_SUNKEN | SS_NOPREFIX, kStStatus);
  HWND byDefault = AddControl(WC_BUTTONW, L"По-умолчанию", WS_TABSTOP | BS_PUSHBUTTON, kBtnDefault);
  HWND ok = AddControl(WC_BUTTONW, L"ОК", WS_TABSTOP | BS_PUSHBUTTON, IDOK);
  HWND cancel = AddControl(WC_BUTTONW, L"Отмена", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  // The in-place editors wait hidden above the list.
  HWND edit = AddControl(WC_EDITW, L"", ES_AUTOHSCROLL | WS_BORDER, kEdEdit);
  HWND combo = AddControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL, kCbEdit);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"False"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"True"));
  for (HWND editor : {edit, combo}) {
    ShowWindow(editor, SW_HIDE);
    SetWindowPos(editor, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  FEditControl = edit;
  FHints = std::make_unique<THints>(Handle());
  FHints->Add(byDefault, L"Установить все значения по-умолчанию");
  FHints->Add(ok, L"Сохранить и закрыть");
  FHints->Add(cancel, L"Закрыть без сохранения");
  ListView_SetItemCountEx(list, FDeviceManager->SettingsCount(), 0);
  RefreshAll();
}

void TWinSettingsList::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = MulDiv(client.right, 96, static_cast<int>(Dpi()));
  const int height = MulDiv(client.bottom, 96, static_cast<int>(Dpi()));
  const int buttonTop = height - kMargin - kButtonHeight;
  const int statusTop = buttonTop - kMargin - kStatusHeight;
  Place(Item(kLvSettings), kMargin, kMargin, width - 2 * kMargin, statusTop - 2 * kMargin);
  Place(Item(kStStatus), kMargin, statusTop, width - 2 * kMargin, kStatusHeight);
  Place(Item(kBtnDefault), kMargin, buttonTop, kButtonWidth + 10, kButtonHeight);
  Place(Item(IDCANCEL), width - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  Place(Item(IDOK), width - 2 * kMargin - 2 * kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
}

int TWinSettingsList::SelectedRow() const {
  return static_cast<int>(
      SendMessageW(Item(kLvSettings), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED));
}

const wchar_t* TWinSettingsList::CellText(int Row, int Column) {
  const TSettingStruct* setting = FDeviceManager->GetSetting(Row);
  FCellText.clear();
  if (setting != nullptr) {
    if (Column == 0) FCellText = W(setting->Name);
    if (Column == 1) FCellText = ValueText(setting->Value.Plain());
    if (Column == 2) FCellText = ValueText(setting->Default);
  }
  return FCellText.c_str();
}

void TWinSettingsList::RefreshRow(int Row) { ListView_RedrawItems(Item(kLvSettings), Row, Row); }

void TWinSettingsList::RefreshAll() {
  const int count = FDeviceManager->SettingsCount();
  if (count > 0) ListView_RedrawItems(Item(kLvSettings), 0, count - 1);
  InvalidateRect(Item(kLvSettings), nullptr, TRUE);
}

void TWinSettingsList::BeginEdit() {
  if (Editing()) return;
  const int row = SelectedRow();
  const TSettingStruct* setting = row >= 0 ? FDeviceManager->GetSetting(row) : nullptr;
  if (setting == nullptr) return;
  if (setting->ValueType == dtBoolean) {
    FEditControl = Item(kCbEdit);
    SendMessageW(FEditControl, CB_SETCURSEL, SettingCellTrue(setting->Value.Plain()) ? 1 : 0, 0);
  } else {
    FEditControl = Item(kEdEdit);
    SetWindowTextW(FEditControl, ValueText(setting->Value.Plain()).c_str());
    SendMessageW(FEditControl, EM_SETSEL, 0, -1);
  }
  HWND list = Item(kLvSettings);
  RECT cell{};
  cell.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  const int first = ListView_GetColumnWidth(list, 0);
  POINT corner{cell.left + first + 3, cell.top};
  MapWindowPoints(list, Handle(), &corner, 1);
  const int height = cell.bottom - cell.top + S(7);
  // A drop-down list's height includes its list.
  const int extra = FEditControl == Item(kCbEdit) ? S(60) : 0;
  MoveWindow(FEditControl, corner.x, corner.y, ListView_GetColumnWidth(list, 1), height + extra, TRUE);
  FEditRow = row;
  SetWindowPos(FEditControl, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetFocus(FEditControl);
}

void TWinSettingsList::EndEdit(bool Cancel) {
  if (!Editing()) return;
  const int row = FEditRow;
  FEditRow = -1;  // the editor losing the focus below must not end the edit twice
  if (!Cancel) {
    const std::optional<bool> chosen = FEditControl == Item(kCbEdit)
                                           ? std::optional<bool>(SendMessageW(FEditControl, CB_GETCURSEL, 0, 0) == 1)
                                           : std::nullopt;
    if (StoreEditedValue(*FDeviceManager, row, chosen, WindowTextUtf8(Item(kEdEdit)))) RefreshRow(row);
  }
  ShowWindow(FEditControl, SW_HIDE);
  SetFocus(Item(kLvSettings));
}

void TWinSettingsList::RowChanged(int Row) {
  EndEdit(false);
  const TSettingStruct* setting = FDeviceManager->GetSetting(Row);
  SetWindowTextUtf8(Item(kStStatus), setting != nullptr ? setting->Description : std::string());
}

void TWinSettingsList::SetSelectedToDefault() {
  const int row = SelectedRow();
  if (ResetRowToDefault(*FDeviceManager, row)) RefreshRow(row);
}

void TWinSettingsList::SetAllToDefault() {
  EndEdit(true);
  FDeviceManager->SetAllSettingsDefault();
  RefreshAll();
}

void TWinSettingsList::ShowPopupMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kMiEdit, L"Редактировать");
  AppendMenuW(menu, MF_STRING, kMiDefault, L"По-умолчанию");
  POINT where{};
  GetCursorPos(&where);
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD, where.x, where.y, 0, Handle(), nullptr);
  DestroyMenu(menu);
  if (command == kMiEdit) BeginEdit();
  if (command == kMiDefault) SetSelectedToDefault();
}

bool TWinSettingsList::OnCommand(int Id, int Code, HWND) {
  switch (Id) {
    case IDOK:
      // Enter: in an editor it keeps the value, in the list it begins editing.
      if (Editing()) {
        EndEdit(false);
      } else if (GetFocus() == Item(kLvSettings)) {
        BeginEdit();
      } else {
        EndModal(IDOK);
      }
      return true;
    case IDCANCEL:
      if (Editing() && GetFocus() == FEditControl) {
        EndEdit(true);  // Esc in an editor discards the typed value
      } else if (Editing()) {
        EndEdit(false);
      } else {
        EndModal(IDCANCEL);
      }
      return true;
    case kBtnDefault:
      if (Code == BN_CLICKED) SetAllToDefault();
      return true;
    case kEdEdit:
      if (Code == EN_KILLFOCUS) EndEdit(false);  // leaving the editor keeps the value
      return true;
    case kCbEdit:
      if (Code == CBN_KILLFOCUS) EndEdit(false);
      return true;
    default: return false;
  }
}

bool TWinSettingsList::OnControlNotify(const NMHDR& Header, LRESULT& Result) {
  if (Header.idFrom != static_cast<UINT_PTR>(kLvSettings)) return false;
  Result = 0;
  switch (Header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(Header));
      if ((info.item.mask & LVIF_TEXT) != 0) {
        lstrcpynW(info.item.pszText, CellText(info.item.iItem, info.item.iSubItem), info.item.cchTextMax);
      }
      return true;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(Header);
      if ((change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0) RowChanged(change.iItem);
      return true;
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(Header);
      if (key.wVKey == VK_F2) BeginEdit();
      return true;
    }
    case NM_DBLCLK: BeginEdit(); return true;
    case NM_RCLICK: ShowPopupMenu(); return true;
    default: return false;
  }
}

}  // namespace halcyra::ui::win
