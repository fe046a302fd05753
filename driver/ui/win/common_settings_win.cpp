// The runtime's headers before the platform's: its names collide with the platform's macros.
#include "driver/device/base_device.h"
#include "driver/host/driver_error.h"
#include "driver/host/result_codes/result_codes.h"

#include "driver/ui/win/common_settings_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "driver/ui/settings_help_texts.h"
#include "driver/ui/settings_sequences.h"
#include "driver/ui/win/manual_viewer_win.h"
#include "driver/ui/win/settings_list_win.h"
#include "driver/ui/win/ui_services_win.h"
#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {
namespace {

constexpr COLORREF kHeaderColour = RGB(255, 198, 0);
constexpr COLORREF kLogoColour = RGB(40, 40, 40);
constexpr int kPagesHelp = 10000;
// Geometry at 96 DPI.
constexpr int kHeaderHeight = 49;
constexpr int kFooterHeight = 53;
constexpr int kContentMargin = 6;
constexpr int kSheetBorder = 4;
constexpr int kTabRowHeight = 24;
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 400;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 25;
constexpr int kLogoWidth = 112;
constexpr int kLogoHeight = 33;

}  // namespace

TWinCommonSettings::TWinCommonSettings(TBaseDevice& ADeviceManager, const TSettingsPageClasses& PageClasses)
    : FDeviceManager(&ADeviceManager), FPageClasses(PageClasses), FHeaderBrush(CreateSolidBrush(kHeaderColour)) {
  for (const TSettingsPageClass* pageClass : FPageClasses) {
    const auto* factory = dynamic_cast<const TWinSettingsPageFactory*>(pageClass);
    if (factory == nullptr) throw DriverError("Неизвестная страница настроек");
    FPages.push_back(factory->Create(*FDeviceManager));
    FPages.back()->SetOwnerFrm(this);
  }
  FHelpEnabled = HelpFileExists();
  FCapShowHelp = FHelpEnabled;
  // Without a page of its own the device has nothing to reset.
  if (FPages.empty()) FCapSetDefault = false;
}

TWinCommonSettings::~TWinCommonSettings() {
  if (FHeaderBrush != nullptr) DeleteObject(FHeaderBrush);
}

bool TWinCommonSettings::Execute(HWND Owner) {
  const INT_PTR result = ShowModal(Owner, L"Настройки");
  // No window could be made (no desktop): the host learns so instead of a silent Cancel.
  if (result == -1) throw DriverError("Окно настроек недоступно");
  return result == IDOK;
}

SIZE TWinCommonSettings::PreferredClientSize() const {
  SIZE size{kMinWidth, kMinHeight};
  const int borders = 2 * (kContentMargin + kSheetBorder);
  for (const TWinDialog* page : TabPages()) {
    const SIZE pageSize = page->PreferredClientSize();
    size.cx = std::max<LONG>(size.cx, pageSize.cx + borders);
    size.cy = std::max<LONG>(size.cy, pageSize.cy + kHeaderHeight + kFooterHeight + kTabRowHeight + borders);
  }
  return size;
}

std::vector<TWinDialog*> TWinCommonSettings::TabPages() const {
  std::vector<TWinDialog*> pages;
  for (const auto& page : FPages) pages.push_back(page.get());
  pages.push_back(const_cast<TWinInformationPage*>(&FInformation));
  return pages;
}

void TWinCommonSettings::OnInit() {
  FHints = std::make_unique<THints>(Handle());
  FHelpPopup = std::make_unique<THelpPopup>(Handle());
  CreateHeader();
  CreatePages();
  CreateFooter();
  FInformation.Fill(FDeviceManager->DeviceInfo());
  FCI_www = FDeviceManager->DeviceInfo().CI_www;
  ReadPages();
  TabCtrl_SetCurSel(Item(kPcPages), 0);
  ShowSelectedPage();
  const int32_t actions = FDeviceManager->AddActionsCount();
  for (int32_t index = 0; index < actions; ++index) {
    const TAdditionalAction* action = FDeviceManager->GetAddAction(index);
    FActionIds.push_back(action != nullptr ? action->ID : std::string());
  }
  SetForegroundWindow(Handle());
}

void TWinCommonSettings::CreateHeader() {
  AddControl(WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgLogo);
  const TDeviceInfoStruct& info = FDeviceManager->DeviceInfo();
  HWND model = AddControl(WC_STATICW, W(info.ModelName), SS_RIGHT | SS_NOPREFIX, kLbModelName);
  MakeBold(model);
  AddControl(WC_STATICW, W(VersionText(info)), SS_RIGHT | SS_NOPREFIX, kLbDiverVersion);
}

void TWinCommonSettings::CreatePages() {
  HWND tabs =
      AddControl(WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, kPcPages, WS_EX_CONTROLPARENT);
  SetWindowContextHelpId(tabs, kPagesHelp);
  FHints->Add(tabs, L"Настройка параметров и подробная информация о драйвере");
  int index = 0;
  const auto addTab = [&](TWinDialog& page, const std::string& caption) {
    std::wstring text = W(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
    page.CreateAsChild(tabs);
  };
  for (const auto& page : FPages) addTab(*page, page->Caption());
  addTab(FInformation, "Информация");
}

void TWinCommonSettings::CreateFooter() {
  HWND additional = AddControl(WC_BUTTONW, L"Дополнительно", WS_TABSTOP | BS_PUSHBUTTON, kBtnAdditional);
  HWND ok = AddControl(WC_BUTTONW, L"ОК", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
  HWND cancel = AddControl(WC_BUTTONW, L"Отмена", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  FHints->Add(additional, L"Дополнительные функции");
  FHints->Add(ok, L"Сохранить и закрыть");
  FHints->Add(cancel, L"Закрыть без сохранения");
  SetWindowContextHelpId(additional, 1000);
  SetWindowContextHelpId(ok, 1001);
  SetWindowContextHelpId(cancel, 1002);
}

void TWinCommonSettings::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = MulDiv(client.right, 96, static_cast<int>(Dpi()));
  const int height = MulDiv(client.bottom, 96, static_cast<int>(Dpi()));
  Place(Item(kImgLogo), 8, (kHeaderHeight - kLogoHeight) / 2, kLogoWidth, kLogoHeight);
  const int textLeft = 8 + kLogoWidth + 12;
  Place(Item(kLbModelName), textLeft, 4, width - textLeft - 8, 24);
  Place(Item(kLbDiverVersion), textLeft, 28, width - textLeft - 8, 17);
  const int contentHeight = height - kHeaderHeight - kFooterHeight - kContentMargin;
  Place(Item(kPcPages), kContentMargin, kHeaderHeight + kContentMargin, width - 2 * kContentMargin, contentHeight);
  RECT display{};
  GetClientRect(Item(kPcPages), &display);
  TabCtrl_AdjustRect(Item(kPcPages), FALSE, &display);
  for (TWinDialog* page : TabPages()) {
    MoveWindow(page->Handle(), display.left, display.top, display.right - display.left, display.bottom - display.top,
               TRUE);
  }
  const int buttonTop = height - kFooterHeight + (kFooterHeight - kButtonHeight) / 2;
  Place(Item(kBtnAdditional), 8, buttonTop, std::max(kButtonWidth, TextWidth96(Item(kBtnAdditional)) + 20),
        kButtonHeight);
  Place(Item(IDCANCEL), width - 8 - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  Place(Item(IDOK), width - 16 - 2 * kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TWinCommonSettings::ShowSelectedPage() {
  const int selected = TabCtrl_GetCurSel(Item(kPcPages));
  const std::vector<TWinDialog*> pages = TabPages();
  for (size_t index = 0; index < pages.size(); ++index) {
    ShowWindow(pages[index]->Handle(), static_cast<int>(index) == selected ? SW_SHOW : SW_HIDE);
  }
}

void TWinCommonSettings::NotifyPages(const std::string& Msg, const std::string& Data) {
  for (const auto& page : FPages) page->OnNotify(Msg, Data);
}

void TWinCommonSettings::ReadPages() {
  for (const auto& page : FPages) page->OnReadSettings();
}

bool TWinCommonSettings::SavePages() { return ui::SavePages(FPages); }

void TWinCommonSettings::SetBusy(bool Busy) {
  FBusy = Busy;
  for (int id : {static_cast<int>(kBtnAdditional), IDOK, IDCANCEL}) EnableWindow(Item(id), !Busy);
  // The close button of the title bar waits as well.
  EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | (Busy ? MF_GRAYED : MF_ENABLED));
}

void TWinCommonSettings::Accept() {
  if (FBusy) return;
  if (!SavePages()) return;  // a page refused: the window stays open
  EndModal(IDOK);
}

void TWinCommonSettings::Cancel() {
  if (FBusy) return;
  FDeviceManager->RestoreSettings();
  EndModal(IDCANCEL);
}

bool TWinCommonSettings::OnCommand(int Id, int Code, HWND) {
  if (Id >= kMiFirstAction && static_cast<size_t>(Id - kMiFirstAction) < FActionIds.size()) {
    RunAdditionalAction(static_cast<size_t>(Id - kMiFirstAction));
    return true;
  }
  switch (Id) {
    case IDOK: Accept(); return true;
    case IDCANCEL: Cancel(); return true;
    case kBtnAdditional: ShowMenu(); return true;
    case kImgLogo:
      if (Code == STN_CLICKED) OpenWebSite();
      return true;
    case kMiReset: ResetToDefaults(); return true;
    case kMiDeviceTest: RunDeviceTest(); return true;
    case kMiSettingsList: ShowSettingsList(); return true;
    case kMiOpenCurrentLog: OpenCurrentDebugLog(); return true;
    case kMiOpenLogFolder: OpenDebugLogFolder(); return true;
    case kMiHelp: ShowHelp(); return true;
    default: return false;
  }
}

bool TWinCommonSettings::OnControlNotify(const NMHDR& Header, LRESULT& Result) {
  if (Header.idFrom == static_cast<UINT_PTR>(kPcPages) && Header.code == TCN_SELCHANGE) {
    ShowSelectedPage();
    Result = 0;
    return true;
  }
  return false;
}

bool TWinCommonSettings::DebugLogEnabled() const {
  try {
    return FCapOpenDebugLog && FDeviceManager->GetSettingValueBool("DebugLogEnabled");
  } catch (const std::exception&) {
    return false;  // a value that is no Boolean offers no logs
  }
}

void TWinCommonSettings::ShowMenu() {
  // Made anew each time: the debug logs follow the setting as it is now.
  HMENU menu = CreatePopupMenu();
  if (FCapSetDefault) AppendMenuW(menu, MF_STRING, kMiReset, L"Установить значения по-умолчанию");
  if (FCapDeviceTest) AppendMenuW(menu, MF_STRING, kMiDeviceTest, L"Выполнить тест устройства");
  AppendMenuW(menu, MF_STRING, kMiSettingsList, L"Показать полный список настроек");
  if (DebugLogEnabled()) {
    HMENU logs = CreatePopupMenu();
    AppendMenuW(logs, MF_STRING, kMiOpenCurrentLog, L"Открыть текущий отладочный лог");
    AppendMenuW(logs, MF_STRING, kMiOpenLogFolder, L"Открыть папку с файлами отладочных логов");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(logs), L"Просмотр отладочных логов");
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  if (FCapShowHelp) AppendMenuW(menu, MF_STRING, kMiHelp, L"Справка");
  if (!FActionIds.empty()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t index = 0; index < FActionIds.size(); ++index) {
      const TAdditionalAction* action = FDeviceManager->GetAddAction(static_cast<int32_t>(index));
      if (action == nullptr) continue;
      AppendMenuW(menu, MF_STRING, kMiFirstAction + index, W(action->Caption).c_str());
    }
  }
  RECT button{};
  GetWindowRect(Item(kBtnAdditional), &button);
  const int command = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, button.left, button.bottom, 0,
                                     Handle(), nullptr);
  DestroyMenu(menu);
  if (command != 0) OnCommand(command, 0, nullptr);
}

void TWinCommonSettings::RunAdditionalAction(size_t Index) {
  std::string description;
  if (FDeviceManager->RunAdditionalAction(FActionIds[Index], description) != 0) ErrorBox(Handle(), description);
}

void TWinCommonSettings::ResetToDefaults() {
  FDeviceManager->SetAllSettingsDefault();
  ReadPages();
}

void TWinCommonSettings::RunDeviceTest() {
  std::string text;
  bool success = false;
  {
    TBusyCursor busy;
    success = TestDeviceWithPages(
        *FDeviceManager, [this] { return SavePages(); }, text);
  }
  if (!success) ErrorBox(Handle(), text);
}

void TWinCommonSettings::ShowSettingsList() {
  FDeviceManager->StoreSettings();
  TWinSettingsList list(*FDeviceManager);
  if (list.Execute(Handle())) {
    ReadPages();
  } else {
    FDeviceManager->RestoreSettings();
  }
}

std::string TWinCommonSettings::CurrentDebugLogFile() const {
  std::string folder = FDeviceManager->DeviceFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  SYSTEMTIME today{};
  GetLocalTime(&today);
  char date[16];
  std::snprintf(date, sizeof(date), "%04u.%02u.%02u", today.wYear, today.wMonth, today.wDay);
  return folder + "Debug_" + date + ".log";
}

void TWinCommonSettings::OpenCurrentDebugLog() {
  const std::string file = CurrentDebugLogFile();
  const DWORD attributes = GetFileAttributesW(W(file).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    OpenDocument(file, SW_RESTORE);
  } else {
    InformationBox(Handle(), "Отладочный лог не найден!");
  }
}

void TWinCommonSettings::OpenDebugLogFolder() {
  static constexpr wchar_t kFilter[] = L"Файлы log\0*.log;\0";
  const std::string file =
      ChooseFile(Handle(), FDeviceManager->DeviceFolder(), std::wstring_view(kFilter, std::size(kFilter) - 1));
  if (!file.empty()) OpenDocument(file);
}

void TWinCommonSettings::ShowHelp() { ShowManual(Handle(), "help", "Справка"); }

void TWinCommonSettings::OpenWebSite() {
  TBusyCursor busy;
  if (!FCI_www.empty()) OpenDocument(FCI_www, SW_SHOWMAXIMIZED);
}

bool TWinCommonSettings::HelpFileExists() { return ManualExists("help"); }

void TWinCommonSettings::ShowHelpPopup(HWND Control, POINT MousePos) {
  // Controls without their own help context take their parent's.
  DWORD context = 0;
  for (HWND window = Control; window != nullptr && window != Handle(); window = GetParent(window)) {
    context = GetWindowContextHelpId(window);
    if (context != 0) break;
  }
  if (context == kPagesHelp) {
    // The control F1 was pressed on, or the one the title bar's help button was clicked on.
    HWND target = Control;
    RECT frame{};
    GetWindowRect(target, &frame);
    FHelpPopup->Show(HintOf(target), POINT{frame.left, frame.top});
    return;
  }
  FHelpPopup->Show(W(SettingsHelpText(static_cast<int>(context))), MousePos);
}

void TWinCommonSettings::PaintHeader() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(Handle(), &paint);
  RECT header{};
  GetClientRect(Handle(), &header);
  header.bottom = S(kHeaderHeight);
  FillRect(dc, &header, FHeaderBrush);
  EndPaint(Handle(), &paint);
}

void TWinCommonSettings::DrawLogo(const DRAWITEMSTRUCT& Draw) {
  HDC dc = Draw.hDC;
  FillRect(dc, &Draw.rcItem, FHeaderBrush);
  HBRUSH brush = CreateSolidBrush(kLogoColour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  RoundRect(dc, Draw.rcItem.left, Draw.rcItem.top, Draw.rcItem.right, Draw.rcItem.bottom, S(12), S(12));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  HGDIOBJ oldFont = SelectObject(dc, BoldFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kHeaderColour);
  RECT text = Draw.rcItem;
  DrawTextW(dc, L"HALCYRA", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
}

bool TWinCommonSettings::OnMessage(UINT Message, WPARAM WParam, LPARAM LParam, INT_PTR& Result) {
  switch (Message) {
    case WM_HELP: {
      const auto* help = reinterpret_cast<const HELPINFO*>(LParam);
      if (help->iContextType == HELPINFO_WINDOW) {
        ShowHelpPopup(static_cast<HWND>(help->hItemHandle), help->MousePos);
      }
      Result = TRUE;
      return true;
    }
    case WM_PAINT:
      PaintHeader();
      Result = TRUE;
      return true;
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(LParam);
      if (control != Item(kLbModelName) && control != Item(kLbDiverVersion)) return false;
      SetBkMode(reinterpret_cast<HDC>(WParam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(WParam), RGB(0, 0, 0));
      Result = reinterpret_cast<INT_PTR>(FHeaderBrush);
      return true;
    }
    case WM_DRAWITEM:
      if (WParam != static_cast<WPARAM>(kImgLogo)) return false;
      DrawLogo(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
      Result = TRUE;
      return true;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(WParam) != Item(kImgLogo)) return false;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, TRUE);
      Result = TRUE;
      return true;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_KEYDOWN: FHelpPopup->Hide(); return false;
    default: return false;
  }
}

}  // namespace halcyra::ui::win
