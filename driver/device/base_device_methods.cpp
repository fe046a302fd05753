// The device base's host methods and its settings table.
#include <algorithm>
#include <utility>

#include "driver/device/base_device.h"
#include "driver/device/device_setting_ids.h"
#include "driver/device/path_text.h"
#include "driver/device/settings_ui_source.h"
#include "driver/host/result_codes/result_codes.h"
#include "driver/host/array_items.h"
#include "platform/text/ascii_case.h"
#include "driver/host/driver_error.h"
#include "driver/host/settings_table.h"
#include "platform/automation/errors.h"

namespace halcyra {

using automation::ArrayBound;
using automation::SafeArray;
using automation::Variant;

namespace {

// The order is shared with the host: ApplySettings reads the ID at 0 and the value at 1.
constexpr uint32_t kSettingFields = 7;  // ID, Value, type name, Default, ReadOnly, Name, Description

// "Init" and "Open" answer in their second argument when the host passed one.
void SetDescriptionArgument(SafeArray& params, int32_t code, const std::string& description) {
  // Index 1 exists only from two arguments up; with one, the host gets just the boolean result.
  if (params.Count(1) > 1) params[1] = Variant(ResultCodeText(code, description));
}

Variant SettingsArray(const std::vector<TSettingStruct>& settings) {
  SafeArray table({ArrayBound{kSettingFields, 0}, ArrayBound{static_cast<uint32_t>(settings.size()), 0}});
  for (size_t i = 0; i < settings.size(); ++i) {
    const TSettingStruct& s = settings[i];
    const auto column = static_cast<int32_t>(i);
    // The value goes straight into its cell: a secret's one plain copy is the host's.
    table.At({kSettingValueField, column}) = s.Value.Plain();
    const std::pair<int32_t, Variant> fields[] = {{kSettingIDField, s.ID},
                                                  {2, DataTypeName(s.ValueType)},
                                                  {kSettingDefaultField, s.Default},
                                                  {4, s.ReadOnly},
                                                  {5, s.Name},
                                                  {6, s.Description}};
    for (const auto& [field, value] : fields) table.At({field, column}) = value;
  }
  return Variant(std::move(table));
}

bool HasSetting(const std::vector<TSettingStruct>& settings, const std::string& id) {
  // Letter case is ignored for ASCII, so "timeout" finds "TimeOut".
  return std::ranges::any_of(settings, [&](const TSettingStruct& s) { return SameTextAscii(s.ID, id); });
}

// Element 0 of the host's array: the settings laid out as "GetSettings" returns them.
const SafeArray& SettingsTableOf(const SafeArray& inData) {
  const int32_t first[] = {0};
  // Each test makes the next one possible: the element must exist before it is read, and be an
  // array before its dimensions are counted. The number of fields is not checked here; a missing
  // one surfaces in ApplySettings.
  if (!inData.Contains(first) || !inData.At(first).IsArray() || inData.At(first).AsArray().DimCount() != 2) {
    throw DriverError(ResultCodeText(kResultBadInput, ""));
  }
  return inData.At(first).AsArray();
}

}  // namespace

// DefaultTimeOut() and EventLogEnabled() look their entries up by these IDs, so an override that
// adds settings should call this one too.
void TBaseDevice::RegisterSettings() {
  AddSetting(kSettingDefaultTimeOut, dtNumber, Variant(int32_t{120}), false, "Таймаут по умолчанию",
             "Таймаут по умолчанию. Используется в случае, если при вызове метода параметр Timeout равен 0");
  AddSetting(kSettingEventLogEnabled, dtBoolean, Variant(false), false, "Журнал событий",
             "Если равно True, ведется журнал критических событий и ошибок");
  AddSetting(kSettingDebugLogEnabled, dtBoolean, Variant(false), false, "Отладочный лог",
             "Если равно True, ведется отладочный лог");
}

void TBaseDevice::RegisterMethods() {
  AddPrivateMethod("Init", &TBaseDevice::InitMethod);
  AddPrivateMethod("Open", &TBaseDevice::OpenMethod);
  AddPrivateMethod("Close", &TBaseDevice::CloseMethod);
  AddPublicMethod("ShowSettingsDlg", &TBaseDevice::ShowSettingsDlgMethod);
  AddPublicMethod("GetDeviceInfo", &TBaseDevice::GetDeviceInfoMethod);
  AddPublicMethod("Enable", &TBaseDevice::EnableMethod);
  AddPublicMethod("Disable", &TBaseDevice::DisableMethod);
  AddPublicMethod("GetSettings", &TBaseDevice::GetSettingsMethod);
  AddPublicMethod("SetSettings", &TBaseDevice::SetSettingsMethod);
  AddPublicMethod("CheckHealth", &TBaseDevice::CheckHealthMethod);
}

// ---- private methods ----

Variant TBaseDevice::InitMethod(SafeArray& Params) {
  Variant manager;
  UnpackArray(Params, {&manager});
  // Dropped before the new argument is judged, so a failed "Init" with a bad argument does not
  // leave the previous manager in use.
  FEqManager = Variant();
  int32_t code = kResultBadInput;
  std::string description;
  // A null object reference is no manager: every later call would go nowhere.
  if (manager.IsObject() && manager.ToObject()) {
    // Assigned before DoInit so that the hook can already call the host.
    FEqManager = manager;
    code = DoInit(description);
  }
  // Written before the code is tested, so the host receives a description for success and failure
  // alike.
  SetDescriptionArgument(Params, code, description);
  if (code != kResultOk) return Variant(false);
  FDeviceState = dsInited;
  // GetModelFolder appends the model ID straight to this, so the separator has to be added here.
  FModelsFolder = WithTrailingSeparator(GetAppProperty("ModelsFolder"));
  FLanguage = GetAppProperty("Language");
  return Variant(true);
}

Variant TBaseDevice::OpenMethod(SafeArray& Params) {
  Variant deviceID;
  UnpackArray(Params, {&deviceID});
  FDeviceID.clear();
  int32_t code = kResultBadInput;
  std::string description;
  if (deviceID.IsText()) {
    // Must precede the next two calls: GetDeviceFolder builds the path from FDeviceID, and host
    // calls made in DoOpen pass it on.
    FDeviceID = deviceID.ToText();
    FDeviceFolder = GetDeviceFolder();
    code = DoOpen(description);
  }
  SetDescriptionArgument(Params, code, description);
  return Variant(code == kResultOk);
}

Variant TBaseDevice::CloseMethod(SafeArray&) {
  // DoClose still has the manager and the device ID; AfterClose runs when both are gone and cannot
  // call the host.
  DoClose();
  FDeviceID.clear();
  FEqManager = Variant();
  AfterClose();
  return Variant(true);
}

// ---- public methods ----

int32_t TBaseDevice::ShowSettingsDlgMethod(Variant&, Variant&, int32_t, std::string&) {
  if (!FDeviceInfo.IsSettingsDlgExist) return kResultNotSupported;
  // Before the driver names its pages: they come with the windows.
  LoadSettingsUi();
  return ShowSettings() ? kResultOk : kResultCancelledByUser;
}

int32_t TBaseDevice::GetDeviceInfoMethod(Variant&, Variant& OutData, int32_t, std::string&) {
  const TDeviceInfoStruct& i = FDeviceInfo;
  // A device with a window has none where the windows are not installed.
  const bool settingsWindow = i.IsSettingsDlgExist && SettingsUiPresent();
  OutData = Variant::Array({i.TypeName, i.ModelID, i.ModelName, i.MajorVersion, i.MinorVersion, i.BuildVersion,
                            i.ProcessorName, i.ProcessorType, settingsWindow, i.Description, i.DeveloperName,
                            i.CI_email, i.CI_www, i.CI_Phones, i.CI_address});
  return kResultOk;
}

int32_t TBaseDevice::EnableMethod(Variant&, Variant&, int32_t, std::string& ResultDescription) {
  // Goes through the virtual Enable, which also keeps the state and fills in a missing
  // description; the host's timeout is not used.
  return Enable(ResultDescription);
}

int32_t TBaseDevice::DisableMethod(Variant&, Variant&, int32_t, std::string& ResultDescription) {
  return Disable(ResultDescription);
}

int32_t TBaseDevice::GetSettingsMethod(Variant&, Variant& OutData, int32_t, std::string&) {
  std::vector<Variant> outData;
  outData.push_back(SettingsArray(Settings()));
  OutData = Variant::Array(std::move(outData));
  return kResultOk;
}

int32_t TBaseDevice::SetSettingsMethod(Variant& InData, Variant&, int32_t, std::string&) {
  if (!InData.IsArray()) return kResultBadInput;
  try {
    ApplySettings(SettingsTableOf(InData.AsArray()));
  } catch (const automation::AutomationError&) {
    // A field that is missing or does not read as text: the host's table is malformed.
    throw DriverError(ResultCodeText(kResultBadInput, ""));
  }
  // Reached only when the whole table was applied. Rows are stored as they are read, so an error
  // in a later row leaves the earlier values set without this call.
  SettingsChanged();
  return kResultOk;
}

void TBaseDevice::ApplySettings(const SafeArray& Table) {
  ForEachSettingColumn(Table, [&](int32_t column) {
    const std::string id = SettingColumnID(Table, column);
    if (!HasSetting(Settings(), id)) return;
    // The value as the host sent it, references followed: nothing may point into host storage,
    // and a secret's text is read where it lies.
    SetSettingValue(id, SettingField(Table, kSettingValueField, column));
  });
}

int32_t TBaseDevice::CheckHealthMethod(Variant&, Variant&, int32_t, std::string& ResultDescription) {
  return CheckHealth(ResultDescription);
}

}  // namespace halcyra
