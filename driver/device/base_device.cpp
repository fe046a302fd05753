#include "driver/device/base_device.h"

#include "driver/device/debug_lines.h"
#include "driver/device/developer_info.h"
#include "driver/device/device_setting_ids.h"
#include "driver/device/equipment_manager.h"
#include "driver/device/hidden_window.h"
#include "driver/device/path_text.h"
#include "driver/host/result_codes/result_codes.h"
#include "driver/host/driver_error.h"
#include "driver/host/module_files.h"

namespace halcyra {

using automation::Variant;

namespace {

bool InRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

// Defined here because THiddenWindow is only declared in the header, and unique_ptr needs the
// complete type to destroy it.
TBaseDevice::TBaseDevice() = default;
TBaseDevice::~TBaseDevice() = default;

// ---- creation and teardown ----

void TBaseDevice::Initialize() {
  TBaseObject::Initialize();
  SetDebugLogEnabled(true);
  FEqManager = Variant();
  FDeviceID.clear();
  FModelsFolder.clear();
  // Exists before CreateDevice so that the driver's own objects can use DeviceHandle(). The
  // callback captures `this`, so the window must not outlive the object.
  FDeviceHandle = std::make_unique<THiddenWindow>([this](TMessage& message) { WndProc(message); });
  CreateDevice();
  // Set only once CreateDevice has returned: if it throws, teardown calls neither Disable nor
  // FreeDevice.
  FDeviceCreated = true;
  // Defaults come first because they replace the whole structure; in the other order they would
  // wipe the fields set by the driver's FillDeviceInfo.
  FillDefaultDeviceInfo();
  FillDeviceInfo();
  RegisterMethods();
  RegisterSettings();
  FDeviceState = dsCreated;
}

void TBaseDevice::BeforeDestroy() noexcept {
  // Teardown runs inside the host's Release: nothing may escape it.
  try {
    if (FDeviceCreated) Disable();
  } catch (...) {}
  FDeviceHandle.reset();
  try {
    if (FDeviceCreated) FreeDevice();
  } catch (...) {}
  FEqManager = Variant();
  TBaseObject::BeforeDestroy();
}

void TBaseDevice::BeginDebugLog() {
  WriteDebugLine(DebugLogBlankCaption(), "", true);
  WriteDebugLine(kDebugLogBanner, "", true);
  WriteDebugLog(kDriverVersionCaption, DriverVersionText(ReadFileVersion()));
}

void TBaseDevice::FillDefaultDeviceInfo() {
  const auto version = ReadFileVersion();
  FDeviceInfo = TDeviceInfoStruct{};
  FDeviceInfo.MajorVersion = version[0];
  FDeviceInfo.MinorVersion = version[1];
  FDeviceInfo.BuildVersion = version[3];
  FillDeveloperInfo(FDeviceInfo);
}

// ---- properties ----

TWindowHandle TBaseDevice::DeviceHandle() const { return FDeviceHandle ? FDeviceHandle->Handle() : 0; }

void TBaseDevice::SetEnabled(bool Value) {
  if (Value == Enabled()) return;
  if (Value)
    Enable();
  else
    Disable();
}

// Kept in the settings table and not in a field, so a value sent through "SetSettings" is seen
// here at once.
int32_t TBaseDevice::DefaultTimeOut() const { return GetSettingValueInt(kSettingDefaultTimeOut); }
void TBaseDevice::SetDefaultTimeOut(int32_t Value) { SetSettingValue(kSettingDefaultTimeOut, Variant(Value)); }
bool TBaseDevice::EventLogEnabled() const { return GetSettingValueBool(kSettingEventLogEnabled); }
void TBaseDevice::SetEventLogEnabled(bool Value) { SetSettingValue(kSettingEventLogEnabled, Variant(Value)); }

int32_t TBaseDevice::SettingsCount() const { return static_cast<int32_t>(Settings().size()); }
int32_t TBaseDevice::AddActionsCount() const { return static_cast<int32_t>(FAdditionalActions.size()); }

const TSettingStruct* TBaseDevice::GetSetting(int32_t Index) const {
  return InRange(Index, Settings().size()) ? &Settings()[static_cast<size_t>(Index)] : nullptr;
}

void TBaseDevice::SetSetting(int32_t, const Variant&) {}

// The pointer leads into the vector itself; adding or removing actions can invalidate it.
const TAdditionalAction* TBaseDevice::GetAddAction(int32_t Index) const {
  return InRange(Index, FAdditionalActions.size()) ? &FAdditionalActions[static_cast<size_t>(Index)] : nullptr;
}

// ---- the state machine ----

int32_t TBaseDevice::Enable(std::string& ResultDescription) {
  const int32_t code = DoEnable(ResultDescription);
  if (code == kResultOk)
    FDeviceState = dsEnabled;
  else if (ResultDescription.empty())
    ResultDescription = GetDriverResultDescription(code);
  return code;
}

int32_t TBaseDevice::Enable() {
  std::string discarded;
  return Enable(discarded);
}

int32_t TBaseDevice::Disable(std::string& ResultDescription) {
  const int32_t code = DoDisable(ResultDescription);
  // The state goes back to dsInited, not dsCreated: switching off does not undo "Init". On failure
  // the description stays as DoDisable left it.
  if (code == kResultOk) FDeviceState = dsInited;
  return code;
}

int32_t TBaseDevice::Disable() {
  std::string discarded;
  return Disable(discarded);
}

// A device already on is reported healthy without running any hook. Otherwise the code is that of
// the trial Enable, and the text DoEnable gave goes into a local that is dropped.
int32_t TBaseDevice::CheckHealth(std::string& ResultDescription) {
  if (Enabled()) {
    ResultDescription = GetDriverResultDescription(kResultOk);
    return kResultOk;
  }
  int32_t code;
  std::string description;
  try {
    code = Enable(description);
    // Before switching off: a driver's text for the code may live in state DoDisable clears.
    ResultDescription = GetDriverResultDescription(code);
  } catch (...) {
    // DoEnable may have got part of the way before throwing, so the device is switched off before
    // the exception goes on.
    Disable();
    throw;
  }
  // Runs after a failed Enable too, so DoDisable must cope with a device that never came on.
  Disable();
  return code;
}

// ---- hooks with nothing to do in the base ----

void TBaseDevice::SettingsChanged() {}
void TBaseDevice::FillDeviceInfo() {}
// Success is the default, so a driver without this step still reaches dsEnabled.
int32_t TBaseDevice::DoEnable(std::string&) { return kResultOk; }
int32_t TBaseDevice::DoDisable(std::string&) { return kResultOk; }
bool TBaseDevice::ShowSettings() { return false; }
void TBaseDevice::CreateDevice() {}
void TBaseDevice::FreeDevice() {}
int32_t TBaseDevice::DoInit(std::string&) { return kResultOk; }
int32_t TBaseDevice::DoOpen(std::string&) { return kResultOk; }
void TBaseDevice::AfterClose() {}
void TBaseDevice::DoClose() {}
void TBaseDevice::WndProc(TMessage&) {}
int32_t TBaseDevice::RunAdditionalAction(const std::string&, std::string&) { return kResultOk; }

bool TBaseDevice::DeviceTest(std::string& ResultDescription) {
  ResultDescription = ResultCodeText(kResultNotSupported, "");
  return false;
}

// ---- host callbacks ----

std::string TBaseDevice::GetAppProperty(const std::string& PropName) {
  return TEquipmentManager(FEqManager, FDeviceID).GetAppProperty(PropName);
}

bool TBaseDevice::DataEvent(const std::string& Event, const std::string& Data, const Variant& ExtData) {
  const bool result = TEquipmentManager(FEqManager, FDeviceID).DataEvent(Event, Data, ExtData);
  // Logged after the host has answered; if the call throws, no line is written.
  WriteDebugLog(kDataEventCaption, DataEventText(Event, Data, ExtData));
  return result;
}

bool TBaseDevice::DataEvent(const std::string& Event, const std::string& Data) {
  return DataEvent(Event, Data, Variant());
}

bool TBaseDevice::ErrorEvent(const std::string& ErrorName, const std::string& Description, const Variant& ExtData) {
  return TEquipmentManager(FEqManager, FDeviceID).ErrorEvent(ErrorName, Description, ExtData);
}

bool TBaseDevice::TaskState(int32_t aPercent, const std::string& aDescription) {
  const bool result = TEquipmentManager(FEqManager, FDeviceID).TaskState(aPercent, aDescription);
  WriteLog(kTaskStateLogName, TaskStateText(aPercent, aDescription, result), 1);
  return result;
}

std::string TBaseDevice::InputDataDlg(const std::string& Caption, const std::string& DefaultData,
                                      const std::string& Description, const std::string& Mask, bool Password,
                                      int32_t TimeOut) {
  return TEquipmentManager(FEqManager, FDeviceID)
      .InputDataDlg(Caption, DefaultData, Description, Mask, Password, TimeOut);
}

int32_t TBaseDevice::ShowMessageDlg(const std::string& MsgText, int32_t MsgType, int32_t MsgButtons,
                                    int32_t MsgTimeout) {
  return TEquipmentManager(FEqManager, FDeviceID).MessageDlg(MsgText, MsgType, MsgButtons, MsgTimeout);
}

bool TBaseDevice::WriteLog(const std::string& Name, const std::string& Text, int32_t EventType) {
  if (DebugLogEnabled()) WriteDebugLog(Name, Text);
  // Without a manager this returns false and does not raise, so logging works before "Init" and
  // after "Close". IsObject is tested first because ToObject applies only to an object.
  if (!EventLogEnabled() || !FEqManager.IsObject() || !FEqManager.ToObject()) return false;
  return TEquipmentManager(FEqManager, FDeviceID).WriteLog(Name, Text, EventType);
}

// ---- folders ----

std::string TBaseDevice::GetDeviceFolder() {
  const std::string devices = GetAppProperty("DevicesFolder");
  // Without an ID the result would be the common folder of all devices, so it is empty instead.
  // Folder "Devices" and ID "7" give "Devices", separator, "7", separator.
  if (devices.empty() || FDeviceID.empty()) return {};
  return WithTrailingSeparator(devices) + FDeviceID + kPathSeparator;
}

// "Init" stores FModelsFolder with its trailing separator, so the model ID can be joined directly.
std::string TBaseDevice::GetModelFolder() const { return WithTrailingSeparator(FModelsFolder + FDeviceInfo.ModelID); }

std::string TBaseDevice::GetLanguage() { return GetAppProperty("Language"); }

// ---- saved settings ----

void TBaseDevice::StoreSettings() {
  FBufSettings.clear();
  for (const TSettingStruct& setting : Settings()) FBufSettings.push_back({setting.ID, setting.Value});
}

void TBaseDevice::StoreSettings(const std::vector<std::string>& IDs) {
  FBufSettings.clear();
  for (const std::string& id : IDs) {
    const TSettingStruct* setting = FindSetting(id);
    FBufSettings.push_back({id, setting ? setting->Value : TSettingValue()});
  }
}

void TBaseDevice::RestoreSettings() {
  for (const TShortSettingStruct& saved : FBufSettings) SetSettingValue(saved.ID, saved.Value);
  // The buffer is emptied after use, so another restore without a new store changes nothing.
  FBufSettings.clear();
}

// ---- the settings window ----

bool TBaseDevice::ShowSettingsWindow(const TSettingsPageClasses& PageClasses, bool NoDeviceTest) {
  StoreFocus();
  bool confirmed = false;
  try {
    const TSettingsWindowFactory factory = CurrentSettingsWindowFactory();
    // The factory takes "offer the test" where the caller passes "no test", hence the negation.
    std::unique_ptr<ISettingsWindow> window = factory ? factory(*this, PageClasses, !NoDeviceTest) : nullptr;
    if (!window) throw DriverError("Окно настроек недоступно");
    confirmed = window->ShowModal();
    // Called after a cancel as well, so an override must not take it as proof that values changed.
    SettingsChanged();
  } catch (...) {
    RestoreFocus();
    throw;
  }
  // The window was destroyed at the end of the try block, so focus goes back only after it is
  // gone. Each StoreFocus is matched by one RestoreFocus on both paths.
  RestoreFocus();
  return confirmed;
}

}  // namespace halcyra
