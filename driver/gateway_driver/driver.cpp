#include "driver/gateway_driver/driver.h"

#include <algorithm>
#include <atomic>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/field.h"
#include "driver/device/device_setting_ids.h"
#include "driver/host/result_codes/result_codes.h"
#include "driver/gateway/device.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/host/class_record.h"
#include "platform/automation/safe_array.h"
#include "platform/text/ascii_case.h"
#include "driver/gateway_driver/driver_setting_ids.h"
#include "driver/gateway_driver/missing_settings.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "driver/terminal/in_data.h"
#include "driver/gateway_driver/information_box.h"
#include "driver/gateway_driver/service_groups.h"
#include "driver/gateway_driver/template_in_data.h"

namespace halcyra {

using automation::Variant;

namespace {

// The maker's display name at the start of the model name.
constexpr const char* kMakerName = "Oktal Equipment";

// The class identifier without its braces: the model identifier.
std::string ModelIdText() {
  const std::string text = CLSID_Halcyrav41.ToString();
  return text.substr(1, text.size() - 2);
}

}  // namespace

TDriver::TDriver() = default;
TDriver::~TDriver() = default;

std::string TDriver::GetDriverResultDescription(int32_t ResultCode) {
  if (ResultCode == kResultUnknownError) return GatewayLastResultDescription();
  return TBaseServiceTerminal::GetDriverResultDescription(ResultCode);
}

void TDriver::RegisterSettings() {
  TBaseServiceTerminal::RegisterSettings();
  AddSetting(kSettingAccessPointCode, dtString, Variant(""), false, "Код точки доступа", "Код точки доступа (AP)");
  AddSetting(kSettingSubDealerCode, dtString, Variant(""), false, "Код субдилера", "Код субдилера (SD)");
  AddSetting(kSettingOperatorCode, dtString, Variant(""), false, "Код оператора", "Код оператора (OP)");
  AddSetting(kSettingSecretKeyPassphrase, dtString, Variant(""), false, "Пароль закрытого ключа",
             "Кодовая фраза (пароль) для закрытого ключа");
  MarkSecretSetting(kSettingSecretKeyPassphrase);
  AddSetting(kSettingOpenKeySerial, dtNumber, Variant(int32_t{0}), false, "Номер открытого ключа",
             "Серийный номер открытого ключа сервера");
  AddSetting(kSettingSecretKeySerial, dtNumber, Variant(int32_t{0}), false, "Номер закрытого ключа",
             "Серийный номер закрытого ключа");
  AddSetting(kSettingUseEToken, dtBoolean, Variant(false), false, "Использовать eToken",
             "Использовать для аутентификации USB-ключ eToken");
  AddSetting(kSettingLineLen, dtNumber, Variant(int32_t{42}), false, "Длина строки чека",
             "Максимальная длина строки чека в символах");
  AddSetting(kSettingUpdateProviders, dtBoolean, Variant(false), false, "Обновлять список операторов",
             "Обновлять список операторов при каждом включении устройства");
  AddSetting(kSettingTestMode, dtBoolean, Variant(false), false, "Тестовый режим",
             "Тестовый режим. Предназаначен для отладки и тестирования работы драйвера");
}

void TDriver::RegisterMethods() {
  TBaseServiceTerminal::RegisterMethods();
  AddSpecificMethod("GetTemplates", &TDriver::GetTemplatesMethod);
  AddSpecificMethod("AddTemplate", &TDriver::AddTemplateMethod);
  AddSpecificMethod("DeleteTemplate", &TDriver::DeleteTemplateMethod);
}

void TDriver::FillDeviceInfo() {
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
  const SecretBytes scrambled = GetSettingSecret(kSettingSecretKeyPassphrase);
  Settings.SecretKeyPassphrase = Unscramble(scrambled.view(), true);
  Settings.OpenKeySerial = GetSettingValueInt(kSettingOpenKeySerial);
  Settings.SecretKeySerial = GetSettingValueInt(kSettingSecretKeySerial);
  Settings.UseEToken = GetSettingValueBool(kSettingUseEToken);
  Settings.LineLen = GetSettingValueInt(kSettingLineLen);
  Settings.UpdateProviders = GetSettingValueBool(kSettingUpdateProviders);
}

int32_t TDriver::DoEnable(std::string& ResultDescription) {
  std::string inherited;
  TBaseServiceTerminal::DoEnable(inherited);  // its result is not used
  TGatewaySettings settings;
  ReadGatewaySettings(settings);
  ResultDescription.clear();  // the text of 1001 comes through GetDriverResultDescription
  return EnableGateway(settings);
}

std::vector<std::string> TDriver::SettingNames(const std::vector<std::string>& Ids) const {
  std::vector<std::string> names;
  for (const std::string& id : Ids) {
    const auto setting =
        std::ranges::find_if(Settings(), [&](const TSettingStruct& s) { return SameTextAscii(s.ID, id); });
    names.push_back(setting != Settings().end() && !setting->Name.empty() ? setting->Name : id);
  }
  return names;
}

int32_t TDriver::DoDisable(std::string&) {
  DisableGateway();
  return kResultOk;
}

int32_t TDriver::CheckHealth(std::string& ResultDescription) {
  const bool wasEnabled = Enabled();
  Disable();
  int32_t code;
  try {
    code = TBaseDevice::Enable(ResultDescription);
  } catch (...) {
    if (!wasEnabled) Disable();
    throw;
  }
  if (!wasEnabled) Disable();
  return code;
}

namespace {

std::atomic<const TSettingsPageClass*> gSettingsPageClass{nullptr};

}  // namespace

void TDriver::SetSettingsPageClass(const TSettingsPageClass* PageClass) { gSettingsPageClass = PageClass; }

const TSettingsPageClass* TDriver::SettingsPageClass() { return gSettingsPageClass; }

bool TDriver::ShowSettings() {
  // The gateway settings page comes with the settings UI; without it the window has no page.
  TSettingsPageClasses pages;
  if (const TSettingsPageClass* page = SettingsPageClass()) pages.push_back(page);
  return ShowSettingsWindow(pages, false);
}

void TDriver::CreateDevice() {
  TBaseServiceTerminal::CreateDevice();
  FDevice = std::make_unique<TDevice>();
}

void TDriver::FreeDevice() {
  TBaseServiceTerminal::FreeDevice();
  DisableGateway();
  FDevice.reset();
}

bool TDriver::DeviceTest(std::string& ResultDescription) {
  ResultDescription.clear();
  const TPointInfo& point = FDevice ? FDevice->PointInfo() : TPointInfo{};
  const std::string text = "Тест пройден успешно\r\n\r\nНаименование точки: " + point.PointName + "\r\n" +
                           "Адрес точки: " + point.PointAddress + "\r\n" + "Наименование дилера: " + point.DealerName +
                           "\r\n" + "Адрес дилера: " + point.DealerAddress + "\r\n" +
                           "Телефон дилера: " + point.DealerPhone + "\r\n" + "ИНН дилера: " + point.DealerInn + "\r\n" +
                           "Контракт дилера: " + point.DealerContract + "\r\n" + "Имя пользователя: " + point.UserName;
  ShowInformationBox(text);
  return true;
}

// ---- service-terminal operations ----

int32_t TDriver::GetServiceCodes(int32_t, Variant& Codes, std::string& ResultDescription) {
  ResultDescription.clear();
  const TServiceProviders& providers = FDevice->ServiceProviders();
  const auto n = static_cast<uint32_t>(providers.Count());
  automation::SafeArray codes({{2, 0}, {n, 0}});
  for (uint32_t i = 0; i < n; ++i) {
    const auto k = static_cast<int32_t>(i);
    codes.At({0, k}) = Variant(providers[i].FId);
    codes.At({1, k}) = Variant(providers[i].FName);
  }
  Codes = Variant(std::move(codes));
  return kResultOk;
}

int32_t TDriver::GetServiceParams(const std::string& ServiceCode, int32_t, Variant& Params,
                                  std::string& ResultDescription) {
  Params = Variant();
  ResultDescription.clear();
  const TServiceProvider* provider = FDevice->ServiceProviders().GetProvider(ServiceCode);
  if (!provider) return kResultServiceNotFound;
  const auto m = static_cast<uint32_t>(provider->FFields.size());
  automation::SafeArray params({{11, 0}, {m, 0}});
  for (uint32_t i = 0; i < m; ++i) {
    const TField& field = provider->FFields[i];
    const auto k = static_cast<int32_t>(i);
    params.At({0, k}) = Variant(field.FId);
    params.At({1, k}) = Variant(std::string());
    params.At({2, k}) = Variant(field.FComment);
    params.At({3, k}) = Variant(field.FMask);
    params.At({5, k}) = Variant(field.FName);
    params.At({6, k}) = Variant(static_cast<int32_t>(field.FFieldType));
    params.At({7, k}) = Variant(field.FMinSize);
    params.At({8, k}) = Variant(field.FMaxSize);
    if (!field.FEnum.empty()) {
      const auto e = static_cast<uint32_t>(field.FEnum.size());
      automation::SafeArray items({{2, 0}, {e, 0}});
      for (uint32_t j = 0; j < e; ++j) {
        items.At({0, static_cast<int32_t>(j)}) = Variant(field.FEnum[j].FName);
        items.At({1, static_cast<int32_t>(j)}) = Variant(field.FEnum[j].FValue);
      }
      params.At({9, k}) = Variant(std::move(items));
    }
    params.At({10, k}) = Variant(field.FRequired);
  }
  Params = Variant(std::move(params));
  return kResultOk;
}

int32_t TDriver::GetServiceGroups(int32_t, Variant& Groups, std::string& ResultDescription) {
  ResultDescription.clear();
  Groups = ServiceGroupsValue(FDevice->ProvidersGroups().FItems);
  return kResultOk;
}

int32_t TDriver::AuthorizeService(const std::string& ServiceCode, double, TMoney Sum, TMoney SumAll,
                                  const Variant& Params, int32_t, Variant& Result, std::string& ResultDescription) {
  Result = Variant();
  ResultDescription.clear();
  const auto params = ParamsFromArray(Params);
  if (!params) return kResultBadInput;
  std::string session;
  if (!GatewayCall([&] { return FDevice->CheckPayment(ServiceCode, Sum, SumAll, *params, session); })) {
    return kResultUnknownError;
  }
  std::string transactId;
  if (!GatewayCall([&] { return FDevice->Payment(ServiceCode, Sum, SumAll, *params, session, transactId); })) {
    // The gateway may have carried the payment out: the host asks its state by this session.
    ExtData() = Variant(session);
    return kResultUnknownError;
  }
  std::string receipt;
  if (!GatewayCall([&] {
        receipt = FDevice->GetReceiptText();
        return true;
      })) {
    receipt.clear();
  }
  Result = Variant::Array({Variant(session), Variant(std::string()), Variant(std::string()), Variant(receipt)});
  return kResultOk;
}

int32_t TDriver::GetAuthorizationStatus(const std::string& ServiceCode, const std::string& Session, const std::string&,
                                        int32_t, int32_t& Status, std::string& StatusText,
                                        std::string& ResultDescription) {
  Status = 0;
  StatusText.clear();
  ResultDescription.clear();
  int32_t gatewayStatus = -1;
  if (!GatewayCall([&] { return FDevice->GetTransactionStatus(ServiceCode, Session, gatewayStatus); })) {
    return kResultUnknownError;
  }
  Status = gatewayStatus == 7 ? 0 : gatewayStatus == 3 ? 1 : 2;
  StatusText = PaymentStateText(gatewayStatus);
  return kResultOk;
}

int32_t TDriver::GetAgentInfo(TAgentInforamtion& Info, std::string& ResultDescription) {
  Info = TAgentInforamtion{};
  ResultDescription.clear();
  if (!GatewayEnabled()) return kResultNotEnabled;
  const TPointInfo& point = FDevice->PointInfo();
  Info.Name = point.DealerName;
  Info.ID = point.DealerID;
  Info.Address = point.DealerAddress;
  Info.Phone = point.DealerPhone;
  Info.INN = point.DealerInn;
  Info.FIO = point.UserName;
  return kResultOk;
}

// ---- template methods ----

int32_t TDriver::GetTemplatesMethod(Variant& InData, Variant& OutData, int32_t, std::string&) {
  const auto phone = ReadGetTemplatesInData(InData);
  if (!phone) return kResultBadInput;
  if (!GatewayEnabled()) return kResultNotEnabled;
  TTemplatesArray templates;
  if (!GatewayCall([&] { return FDevice->GetTemplates(*phone, templates); })) return kResultUnknownError;
  const auto n = static_cast<uint32_t>(templates.size());
  automation::SafeArray list({{4, 0}, {n, 0}});
  for (uint32_t i = 0; i < n; ++i) {
    const TTemplate& item = templates[i];
    const auto k = static_cast<int32_t>(i);
    list.At({0, k}) = Variant(item.Id);
    list.At({1, k}) = Variant(item.Name);
    list.At({2, k}) = Variant(item.ProviderId);
    const auto m = static_cast<uint32_t>(item.Fields.size());
    automation::SafeArray fields({{2, 0}, {m, 0}});
    for (uint32_t j = 0; j < m; ++j) {
      fields.At({0, static_cast<int32_t>(j)}) = Variant(item.Fields[j].Key);
      fields.At({1, static_cast<int32_t>(j)}) = Variant(item.Fields[j].Value);
    }
    list.At({3, k}) = Variant(std::move(fields));
  }
  OutData = Variant::Array({Variant(std::move(list))});
  return kResultOk;
}

int32_t TDriver::AddTemplateMethod(Variant& InData, Variant& OutData, int32_t, std::string&) {
  const auto request = ReadAddTemplateInData(InData);
  if (!request) return kResultBadInput;
  if (!GatewayEnabled()) return kResultNotEnabled;
  std::string templateId;
  if (!GatewayCall([&] {
        return FDevice->AddTemplate(request->Phone, request->ProviderId, request->TemplateName, request->Fields,
                                    templateId);
      })) {
    return kResultUnknownError;
  }
  OutData = Variant::Array({Variant(templateId)});
  return kResultOk;
}

int32_t TDriver::DeleteTemplateMethod(Variant& InData, Variant&, int32_t, std::string&) {
  const auto request = ReadDeleteTemplateInData(InData);
  if (!request) return kResultBadInput;
  if (!GatewayEnabled()) return kResultNotEnabled;
  if (!GatewayCall([&] { return FDevice->DeleteTemplate(request->Phone, request->TemplateId); })) {
    return kResultUnknownError;
  }
  return kResultOk;
}

// ---- gateway client ----

template <class Call>
bool TDriver::GatewayCall(Call&& call) {
  try {
    return call();
  } catch (const FieldFormatError& e) {
    FDevice->SetLastResultDescription(e.what());
    return false;
  } catch (const FieldMaskError& e) {
    FDevice->SetLastResultDescription(e.what());
    return false;
  }
}

bool TDriver::GatewayEnabled() const { return FDevice && FDevice->Enabled(); }

int32_t TDriver::EnableGateway(const TGatewaySettings& Settings) {
  TDevice& device = *FDevice;
  device.SetLogEnabled(Settings.LogEnabled);
  device.SetTestMode(Settings.TestMode);
  device.SetAccessPointCode(Settings.AccessPointCode);
  device.SetSubDealerCode(Settings.SubDealerCode);
  device.SetOperatorCode(Settings.OperatorCode);
  device.SetSecretKeyPassphrase(Settings.SecretKeyPassphrase.Copy());
  device.SetOpenKeySerial(static_cast<uint32_t>(Settings.OpenKeySerial));
  device.SetSecretKeySerial(static_cast<uint32_t>(Settings.SecretKeySerial));
  device.SetUseEToken(Settings.UseEToken);
  device.SetRecLineLength(Settings.LineLen);
  if (const auto missing = MissingSettingIds(Settings); !missing.empty()) {
    device.SetLastResultDescription(MissingSettingsText(SettingNames(missing)));
    return kResultUnknownError;
  }
  if (!GatewayCall([&] { return device.Enable(); })) return kResultUnknownError;
  if (!GatewayCall([&] { return device.LoadProviders(Settings.UpdateProviders, nullptr); })) {
    // The device stays off, so the client must too: a client left on would sell without a catalog
    // check having passed. Its last description still holds the catalog's text.
    DisableGateway();
    return kResultUnknownError;
  }
  return kResultOk;
}

void TDriver::DisableGateway() {
  if (FDevice) FDevice->Disable();
}

std::string TDriver::GatewayLastResultDescription() const {
  return FDevice ? FDevice->LastResultDescription() : std::string();
}

}  // namespace halcyra
