// The runtime's headers before the platform's: its names collide with the platform's macros.
#include "driver/gateway_driver/driver.h"
#include "driver/host/driver_error.h"
#include "driver/ui/gateway_settings_values.h"
#include "driver/ui/settings_sequences.h"

#include "driver/ui/win/gateway_page_win.h"

#include <commctrl.h>

#include <algorithm>

#include "driver/ui/win/common_settings_win.h"
#include "driver/ui/win/progress_display_win.h"
#include "driver/ui/win/ui_services_win.h"
#include "driver/ui/win/win_text.h"

namespace halcyra::ui::win {
namespace {

constexpr wchar_t kPassphraseCaption[] = L"Пароль закрытого ключа:";
constexpr wchar_t kPinCaption[] = L"PIN-код eToken:";
// Serial numbers are unsigned 32-bit numbers.
constexpr int kSerialDigits = 10;

// Geometry at 96 DPI.
constexpr int kMargin = 8;
constexpr int kRowHeight = 21;
// With rows 21 high, a step of 28 leaves a gap of 7 between them.
constexpr int kRowStep = 28;
constexpr int kMinEditWidth = 130;
constexpr int kButtonPadding = 20;
constexpr int kButtonHeight = 25;
constexpr int kBarHeight = 16;

}  // namespace

TWinMainSettings::TWinMainSettings(TBaseDevice& ADeviceManager) : TWinSettingsPage(ADeviceManager) {}

TWinMainSettings::~TWinMainSettings() = default;

// The cast gives null for a device that is not a TDriver. The page can still read and save its
// values then, but importing keys and initialising the terminal end in a DriverError.
void TWinMainSettings::OnCreateFrm() {
  TWinSettingsPage::OnCreateFrm();
  FDriver = dynamic_cast<TDriver*>(&DeviceManager());
}

// Creates a caption and its edit and files the caption in FLabels under the edit's identifier,
// which is how Layout pairs them. Only the passphrase caption gets an identifier of its own,
// because UpdateETokenControls finds it through Item to change its text. SS_NOTIFY makes a static
// control take the mouse, which a hint on the caption needs.
HWND TWinMainSettings::AddLabeledEdit(int Id, const wchar_t* Caption, const wchar_t* Hint, DWORD Style) {
  HWND label = AddControl(WC_STATICW, Caption, SS_LEFT | SS_CENTERIMAGE | SS_NOTIFY,
                          Id == kEdtSecretKeyPassphrase ? kLblSecretKeyPassphrase : 0);
  HWND edit = AddControl(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL | Style, Id, WS_EX_CLIENTEDGE);
  FHints->Add(edit, Hint);
  FLabels[Id] = label;
  return edit;
}

void TWinMainSettings::OnInit() {
  // Must exist before the first AddLabeledEdit, which adds the edit's hint to it.
  FHints = std::make_unique<THints>(Handle());
  // Created in the tab order; Layout places them top to bottom.
  AddLabeledEdit(kEdtAccessPointCode, L"Код точки доступа:", L"Код точки доступа (AP)", 0);
  AddLabeledEdit(kEdtSubDealerCode, L"Код субдилера:", L"Код субдилера (SD)", 0);
  AddLabeledEdit(kEdtOperatorCode, L"Код оператора:", L"Код оператора (OP)", 0);
  HWND passphrase = AddLabeledEdit(kEdtSecretKeyPassphrase, kPassphraseCaption,
                                   L"Кодовая фраза (пароль) для закрытого ключа", ES_PASSWORD);
  SendMessageW(passphrase, EM_SETPASSWORDCHAR, L'\u2022', 0);
  HWND openSerial = AddLabeledEdit(kEdtOpenKeySerial, L"Номер открытого ключа:",
                                   L"Серийный номер открытого ключа сервера", ES_NUMBER);
  HWND secretSerial =
      AddLabeledEdit(kEdtSecretKeySerial, L"Номер закрытого ключа:", L"Серийный номер закрытого ключа", ES_NUMBER);
  FHints->Add(FLabels[kEdtSecretKeySerial], L"Серийный номер закрытого ключа");
  // EM_LIMITTEXT bounds what the user enters, not text set by the program, so KeepDigitsOnly cuts
  // to the same length itself. Ten digits are enough for the largest serial, 4294967295.
  for (HWND serial : {openSerial, secretSerial}) SendMessageW(serial, EM_LIMITTEXT, kSerialDigits, 0);
  AddControl(WC_BUTTONW, L"Импортировать ключи", WS_TABSTOP | BS_PUSHBUTTON, kBtnImportKeys);
  AddControl(WC_BUTTONW, L"Инициализировать терминал", WS_TABSTOP | BS_PUSHBUTTON, kBtnUpateConfig);
  HWND bar = AddControl(PROGRESS_CLASSW, L"", WS_TABSTOP, kPbProress);
  // The bar is out of sight outside an initialisation; btnUpateConfigClick hides it again when the
  // work ends.
  ShowWindow(bar, SW_HIDE);
  AddControl(WC_BUTTONW, L"Использовать USB-ключ eToken", WS_TABSTOP | BS_AUTOCHECKBOX, kChkUseEToken);
  // The passphrase label switches to the token's text; the edits keep their place.
  for (const auto& [id, label] : FLabels) FLabelWidth = std::max(FLabelWidth, TextWidth96(label) + 4);
  SetWindowTextW(FLabels[kEdtSecretKeyPassphrase], kPinCaption);
  FLabelWidth = std::max(FLabelWidth, TextWidth96(FLabels[kEdtSecretKeyPassphrase]) + 4);
  SetWindowTextW(FLabels[kEdtSecretKeyPassphrase], kPassphraseCaption);
  for (int id : {kBtnImportKeys, kBtnUpateConfig})
    FButtonWidth = std::max(FButtonWidth, TextWidth96(Item(id)) + kButtonPadding);
}

// Relies on the widths OnInit measured; before that both are 0 and the floor of 288 wins. With
// labels 160 wide and buttons 180 wide, the edit row needs 8 + 160 + 4 + 130 + 8 = 310 and the
// button row 24 + 360 = 384, so the width is 384.
SIZE TWinMainSettings::PreferredClientSize() const {
  const int width =
      std::max({288, kMargin + FLabelWidth + 4 + kMinEditWidth + kMargin, 3 * kMargin + 2 * FButtonWidth});
  return {width, 317};
}

void TWinMainSettings::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  // Client pixels are turned back into 96 DPI units, in which the constants are written: 432
  // pixels at 144 DPI are 288. The lower bound keeps the arithmetic below from working with a tiny
  // or zero client area.
  const int width = std::max(MulDiv(client.right, 96, static_cast<int>(Dpi())), 200);
  const int height = std::max(MulDiv(client.bottom, 96, static_cast<int>(Dpi())), 240);
  const int editLeft = kMargin + FLabelWidth + 4;
  const int editWidth = width - editLeft - kMargin;
  // Top to bottom: the three codes, the token switch, the passphrase and the two serials.
  const int rows[] = {kEdtAccessPointCode,     kEdtSubDealerCode,   kEdtOperatorCode, kChkUseEToken,
                      kEdtSecretKeyPassphrase, kEdtSecretKeySerial, kEdtOpenKeySerial};
  for (int row = 0; row < 7; ++row) {
    const int y = kMargin + row * kRowStep;
    // The check box carries its own caption and spans the row. It has no entry in FLabels, so
    // falling through would make operator[] insert a null one.
    if (rows[row] == kChkUseEToken) {
      Place(Item(kChkUseEToken), kMargin, y, width - 2 * kMargin, kRowHeight);
      continue;
    }
    Place(FLabels[rows[row]], kMargin, y, FLabelWidth, kRowHeight);
    Place(Item(rows[row]), editLeft, y, editWidth, kRowHeight);
  }
  // The rows hang from the top, the buttons and the bar from the bottom, so extra height opens up
  // between them. At the preferred height of 317 the last row ends at 197, the bar takes 262 to
  // 278 and the buttons start at 284.
  const int buttonTop = height - kMargin - kButtonHeight;
  const int buttonWidth = (width - 3 * kMargin) / 2;
  Place(Item(kBtnImportKeys), kMargin, buttonTop, buttonWidth, kButtonHeight);
  Place(Item(kBtnUpateConfig), 2 * kMargin + buttonWidth, buttonTop, buttonWidth, kButtonHeight);
  Place(Item(kPbProress), kMargin, buttonTop - 6 - kBarHeight, width - 2 * kMargin, kBarHeight);
}

bool TWinMainSettings::OnCommand(int Id, int Code, HWND Control) {
  switch (Id) {
    case kChkUseEToken:
      if (Code == BN_CLICKED) UpdateETokenControls();
      return true;
    case kBtnImportKeys:
      if (Code == BN_CLICKED) btnImportKeysClick();
      return true;
    case kBtnUpateConfig:
      if (Code == BN_CLICKED) btnUpateConfigClick();
      return true;
    case kEdtSecretKeySerial:
    case kEdtOpenKeySerial:
      // EN_UPDATE comes before the edit redraws, so characters that are filtered out do not flash
      // up as they would with EN_CHANGE.
      if (Code == EN_UPDATE) KeepDigitsOnly(Control);
      return true;
    default: return false;
  }
}

// ES_NUMBER stops typed letters only; pasted text is filtered here.
void TWinMainSettings::KeepDigitsOnly(HWND Edit) {
  // Setting the text below can raise EN_UPDATE again and lead back here through OnCommand; the
  // flag ends that nested call at once.
  if (FFiltering) return;
  const std::string text = WindowTextUtf8(Edit);
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
  if (digits.size() > static_cast<size_t>(kSerialDigits)) digits.resize(kSerialDigits);
  // Leaving clean text alone keeps the caret where the user is typing. Otherwise a pasted "12a34"
  // becomes "1234" and the caret goes to the end, since setting the text resets it.
  if (digits == text) return;
  FFiltering = true;
  SetWindowTextUtf8(Edit, digits);
  SendMessageW(Edit, EM_SETSEL, digits.size(), digits.size());
  FFiltering = false;
}

bool TWinMainSettings::Checked() const { return SendMessageW(Item(kChkUseEToken), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TWinMainSettings::OnReadSettings() {
  TWinSettingsPage::OnReadSettings();
  TGatewayPageValues values;
  ReadGatewayPageValues(DeviceManager(), values);
  SetWindowTextUtf8(Item(kEdtAccessPointCode), values.AccessPointCode);
  SetWindowTextUtf8(Item(kEdtSubDealerCode), values.SubDealerCode);
  SetWindowTextUtf8(Item(kEdtOperatorCode), values.OperatorCode);
  SetWindowTextUtf8(Item(kEdtSecretKeyPassphrase), values.SecretKeyPassphrase);
  SetWindowTextUtf8(Item(kEdtSecretKeySerial), values.SecretKeySerial);
  SetWindowTextUtf8(Item(kEdtOpenKeySerial), values.OpenKeySerial);
  SendMessageW(Item(kChkUseEToken), BM_SETCHECK, values.UseEToken ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK sends no BN_CLICKED, so the controls that depend on the check box are brought in
  // line here.
  UpdateETokenControls();
}

// Adds nothing to the base class; the edits are read and written to the device by the overload
// without arguments.
void TWinMainSettings::OnSaveSettings(bool& AllowColse) { TWinSettingsPage::OnSaveSettings(AllowColse); }

// The counterpart of OnReadSettings, field by field. A field added there must be added here too,
// or WriteGatewayPageValues is handed one that was not filled from its control.
void TWinMainSettings::OnSaveSettings() {
  TGatewayPageValues values;
  values.AccessPointCode = WindowTextUtf8(Item(kEdtAccessPointCode));
  values.SubDealerCode = WindowTextUtf8(Item(kEdtSubDealerCode));
  values.OperatorCode = WindowTextUtf8(Item(kEdtOperatorCode));
  values.SecretKeyPassphrase = WindowTextUtf8(Item(kEdtSecretKeyPassphrase));
  values.SecretKeySerial = WindowTextUtf8(Item(kEdtSecretKeySerial));
  values.OpenKeySerial = WindowTextUtf8(Item(kEdtOpenKeySerial));
  values.UseEToken = Checked();
  WriteGatewayPageValues(DeviceManager(), values);
}

// Derives the import button and the caption from two states, the check box and FBusy, so it has to
// run after either changes. The same edit holds the passphrase or the PIN; only its caption
// differs.
void TWinMainSettings::UpdateETokenControls() {
  const bool token = Checked();
  EnableWindow(Item(kBtnImportKeys), !token && !FBusy);
  SetWindowTextW(Item(kLblSecretKeyPassphrase), token ? kPinCaption : kPassphraseCaption);
}

// Works with the passphrase and open key serial as they stand in the edits, saved or not. An empty
// folder name ends the command without a message.
void TWinMainSettings::btnImportKeysClick() {
  const std::string folder = ChooseFolder(Handle(), "Выберите каталог с файлами ключей");
  if (folder.empty()) return;
  if (FDriver == nullptr) throw DriverError("Команда не поддерживается устройством");
  TGatewayPageValues values;
  values.SecretKeyPassphrase = WindowTextUtf8(Item(kEdtSecretKeyPassphrase));
  values.OpenKeySerial = WindowTextUtf8(Item(kEdtOpenKeySerial));
  const TKeyImportResult result = FDriver->ImportKeys(folder, KeyCheckSettings(values));
  if (result.Ok) {
    InformationBox(Handle(), KeyImportMessage(result));
  } else {
    ErrorBox(Handle(), KeyImportMessage(result));
  }
}

void TWinMainSettings::SetBusy(bool Busy) {
  // Set before UpdateETokenControls, which reads it. The import button is missing from the list
  // below because it depends on the token as well: with the token ticked it must stay disabled
  // even when the work is over.
  FBusy = Busy;
  for (int id : {kEdtAccessPointCode, kEdtSubDealerCode, kEdtOperatorCode, kChkUseEToken, kEdtSecretKeyPassphrase,
                 kEdtSecretKeySerial, kEdtOpenKeySerial, kBtnUpateConfig}) {
    EnableWindow(Item(id), !Busy);
  }
  UpdateETokenControls();
  if (TWinCommonSettings* owner = OwnerFrm()) owner->SetBusy(Busy);
}

void TWinMainSettings::btnUpateConfigClick() {
  // Window messages are dispatched during the download, so a second call could arrive while the
  // first is still running.
  if (FBusy) return;
  // Checked before the bar and the controls are touched, so that the exception leaves the page as
  // it was.
  if (FDriver == nullptr) throw DriverError("Команда не поддерживается устройством");
  HWND bar = Item(kPbProress);
  TProgressBarDisplay progress(bar, Handle());
  progress.Start();
  SetBusy(true);
  TTerminalInitialisation outcome;
  {
    // The inner block ends the cursor's scope before a message box opens; outcome is declared
    // outside it to outlive it.
    TBusyCursor busy;
    // Enabling and disabling the device are passed as callbacks to this page's own methods, so
    // InitialiseTerminal chooses when they run.
    outcome = InitialiseTerminal(
        *FDriver, progress, [this](std::string& description) { return EnableDevice(description); },
        [this] { DisableDevice(); });
  }
  ShowWindow(bar, SW_HIDE);
  SetBusy(false);
  if (outcome.Ok) {
    InformationBox(Handle(), outcome.Message);
  } else {
    ErrorBox(Handle(), outcome.Message);
  }
}

}  // namespace halcyra::ui::win
