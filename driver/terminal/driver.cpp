#include "driver/terminal/driver.h"

#include <string.h>

#include "driver/device/device_setting_ids.h"
#include "driver/device/result_codes/result_codes.h"
#include "driver/host/class_record.h"
#include "driver/terminal/driver_setting_ids.h"
#include "driver/terminal/simple_crypt.h"
#include "driver/terminal/template_in_data.h"

namespace halcyra {

using automation::Variant;

namespace {

// The maker's display name at the start of the model name.
constexpr const char* kMakerName = "Oktal Equipment";

// The class identifier without its braces: the model identifier.
std::string ModelIdText() {
  const std::string text = CLSID_Halcyrav41.ToString();
  // The second argument of substr is a length, not an end position: a 38-character braced
  // identifier gives the 36 characters between the braces.
  return text.substr(1, text.size() - 2);
}

}  // namespace

TGatewaySettings::~TGatewaySettings() {
  explicit_bzero(SecretKeyPassphrase.data(), SecretKeyPassphrase.size());
}

// Both are defined here because the header only forward-declares TDevice, and destroying the
// unique_ptr needs the complete type.
TDriver::TDriver() = default;
TDriver::~TDriver() = default;

std::string TDriver::GetDriverResultDescription(int32_t ResultCode) {
  // Failed gateway exchanges share this one code, so the cause is known only to the client. It
  // keeps just the last description, so the host should ask before making another call.
  if (ResultCode == kResultUnknownError) return GatewayLastResultDescription();
  return TBaseServiceTerminal::GetDriverResultDescription(ResultCode);
}

void TDriver::RegisterSettings() {
  // The inherited registration has to stay: ReadGatewaySettings also reads
  // kSettingDebugLogEnabled, which is not added below.
  TBaseServiceTerminal::RegisterSettings();
  AddSetting(kSettingAccessPointCode, dtString, Variant(""), false, "Код точки доступа", "Код точки доступа (AP)");
  AddSetting(kSettingSubDealerCode, dtString, Variant(""), false, "Код субдилера", "Код субдилера (SD)");
  AddSetting(kSettingOperatorCode, dtString, Variant(""), false, "Код оператора", "Код оператора (OP)");
  AddSetting(kSettingSecretKeyPassphrase, dtString, Variant(""), false, "Пароль закрытого ключа",
             "Кодовая фраза (пароль) для закрытого ключа");
  // The stored value must be the scrambled hexadecimal form. A plain passphrase put here would not
  // come through Unscramble: one character that is not a hexadecimal digit makes the result empty.
  MarkSecretSetting(kSettingSecretKeyPassphrase);
  AddSetting(kSettingOpenKeySerial, dtNumber, Variant(int32_t{0}), false, "Номер открытого ключа",
             "Серийный номер открытого ключа сервера");
  AddSetting(kSettingSecretKeySerial, dtNumber, Variant(int32_t{0}), false, "Номер закрытого ключа",
             "Серийный номер закрытого ключа");
  AddSetting(kSettingUseEToken, dtBoolean, Variant(false), false, "Использовать eToken",
             "Использовать для аутентификации USB-ключ eToken");
  // The default repeats the initial LineLen of TGatewaySettings; change both together.
  AddSetting(kSettingLineLen, dtNumber, Variant(int32_t{42}), false, "Длина строки чека",
             "Максимальная длина строки чека в символах");
  AddSetting(kSettingUpdateProviders, dtBoolean, Variant(false), false, "Обновлять список операторов",
             "Обновлять список операторов при каждом включении устройства");
  AddSetting(kSettingTestMode, dtBoolean, Variant(false), false, "Тестовый режим",
             "Тестовый режим. Предназаначен для отладки и тестирования работы драйвера");
}

void TDriver::RegisterMethods() {
  TBaseServiceTerminal::RegisterMethods();
  // The host reaches these private handlers by name, so the strings are part of the interface and
  // cannot be renamed freely.
  AddSpecificMethod("GetTemplates", &TDriver::GetTemplatesMethod);
  AddSpecificMethod("AddTemplate", &TDriver::AddTemplateMethod);
  AddSpecificMethod("DeleteTemplate", &TDriver::DeleteTemplateMethod);
}

void TDriver::FillDeviceInfo() {
  // The base fills the record first, so the assignments below win where both set the same field.
  TBaseServiceTerminal::FillDeviceInfo();
  TDeviceInfoStruct& info = MutableDeviceInfo();
  info.ModelID = ModelIdText();
  info.ModelName = std::string(kMakerName) + ": Терминал услуг Halcyra";
  info.ProcessorName = kDriverProgID;
  info.IsSettingsDlgExist = true;
  info.Description = "Драйвер терминала услуг Halcyra";
}

void TDriver::ReadGatewaySettings(TGatewaySettings& Settings) const {
  Settings.LogEnabled = GetSettingValueBool(kSettingDebugLogEnabled);
  Settings.TestMode = GetSettingValueBool(kSettingTestMode);
  Settings.AccessPointCode = GetSettingValueStr(kSettingAccessPointCode);
  Settings.SubDealerCode = GetSettingValueStr(kSettingSubDealerCode);
  Settings.OperatorCode = GetSettingValueStr(kSettingOperatorCode);
  // The scrambled form is hexadecimal digits, the same bytes in UTF-8 and in the 8-bit code
  // page; what it unscrambles to is the 8-bit text the settings page scrambled.
  std::string scrambled = GetSettingValueStr(kSettingSecretKeyPassphrase);
  Settings.SecretKeyPassphrase = Unscramble(scrambled, true);
  explicit_bzero(scrambled.data(), scrambled.size());
  Settings.OpenKeySerial = GetSettingValueInt(kSettingOpenKeySerial);
  Settings.SecretKeySerial = GetSettingValueInt(kSettingSecretKeySerial);
  Settings.UseEToken = GetSettingValueBool(kSettingUseEToken);
  Settings.LineLen = GetSettingValueInt(kSettingLineLen);
  Settings.UpdateProviders = GetSettingValueBool(kSettingUpdateProviders);
}

int32_t TDriver::DoEnable(std::string& ResultDescription) {
  std::string inherited;
  // The inherited text goes into a separate string to keep it out of ResultDescription, and the
  // gateway is switched on whatever this call returned.
  TBaseServiceTerminal::DoEnable(inherited);  // its result is not used
  TGatewaySettings settings;
  ReadGatewaySettings(settings);
  ResultDescription.clear();  // the text of 1001 comes through GetDriverResultDescription
  return EnableGateway(settings);
}

int32_t TDriver::DoDisable(std::string&) {
  // Works without a client too, so switching off reports success in either case.
  DisableGateway();
  return kResultOk;
}

int32_t TDriver::CheckHealth(std::string& ResultDescription) {
  // Must be read before Disable changes it. For a device that was off, the sequence is Disable,
  // Enable, Disable; for one that was on, the last Disable is skipped and the new state stays.
  const bool wasEnabled = Enabled();
  Disable();
  int32_t code;
  try {
    // The qualified name bypasses virtual dispatch and runs the TBaseDevice version itself.
    code = TBaseDevice::Enable(ResultDescription);
  } catch (...) {
    // Enable may have raised halfway through, so the device is switched off here too before the
    // exception goes on to the caller.
    if (!wasEnabled) Disable();
    throw;
  }
  if (!wasEnabled) Disable();
  return code;
}

bool TDriver::ShowSettings() {
  // The gateway settings page joins the window's pages with the settings UI.
  return ShowSettingsWindow({}, false);
}

void TDriver::CreateDevice() {
  TBaseServiceTerminal::CreateDevice();
  // gateway client: FDevice := a new TDevice.
}

void TDriver::FreeDevice() {
  TBaseServiceTerminal::FreeDevice();
  DisableGateway();
  // gateway client: free FDevice.
}

int32_t TDriver::GetAgentInfo(TAgentInforamtion& Info, std::string& ResultDescription) {
  Info = TAgentInforamtion{};
  ResultDescription.clear();
  if (!GatewayEnabled()) return kResultNotEnabled;
  // gateway client: the agent record from the point information.
  return kResultNotSupported;
}

// ---- template methods ----

int32_t TDriver::GetTemplatesMethod(Variant& InData, Variant&, int32_t, std::string&) {
  const auto phone = ReadGetTemplatesInData(InData);
  if (!phone) return kResultBadInput;
  if (!GatewayEnabled()) return kResultNotEnabled;
  // gateway client: GetTemplates (phone) → OutData.
  return kResultNotSupported;
}

int32_t TDriver::AddTemplateMethod(Variant& InData, Variant&, int32_t, std::string&) {
  const auto request = ReadAddTemplateInData(InData);
  if (!request) return kResultBadInput;
  if (!GatewayEnabled()) return kResultNotEnabled;
  // gateway client: AddTemplate → OutData := [template id].
  return kResultNotSupported;
}

int32_t TDriver::DeleteTemplateMethod(Variant& InData, Variant&, int32_t, std::string&) {
  const auto request = ReadDeleteTemplateInData(InData);
  if (!request) return kResultBadInput;
  if (!GatewayEnabled()) return kResultNotEnabled;
  // gateway client: DeleteTemplate.
  return kResultNotSupported;
}

// ---- gateway client ----

bool TDriver::GatewayEnabled() const { return false; }

int32_t TDriver::EnableGateway(const TGatewaySettings&) {
  // gateway client: copy the settings in, Enable, then LoadProviders (UpdateProviders);
  // a failure of either is 1001.
  return kResultNotSupported;
}

void TDriver::DisableGateway() {}

std::string TDriver::GatewayLastResultDescription() const { return {}; }

}  // namespace halcyra
