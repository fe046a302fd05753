#pragma once
// The gateway driver: the service terminal the host actually creates. It owns one gateway
// client, registers the gateway settings and the template methods, describes itself in the
// device information, keeps the secret-key passphrase scrambled among the settings and repacks
// the client's results into the host's arrays.
#include <cstdint>
#include <memory>
#include <string>

#include "driver/catalog/params.h"
#include "driver/device/settings_window.h"
#include "driver/terminal/base_service_terminal.h"
#include "driver/gateway_driver/catalog_progress.h"
#include "driver/gateway_driver/gateway_settings.h"
#include "driver/gateway_driver/key_import.h"

namespace halcyra {

class TDevice;

class TDriver : public TBaseServiceTerminal {
 public:
  TDriver();
  ~TDriver() override;

  // For 1001 the gateway client's last description; the table text otherwise.
  std::string GetDriverResultDescription(int32_t ResultCode) override;
  void RegisterSettings() override;
  void RegisterMethods() override;
  void FillDeviceInfo() override;
  int32_t DoEnable(std::string& ResultDescription) override;
  int32_t DoDisable(std::string& ResultDescription) override;
  // A fresh switch-on; a device that was off is off again afterwards, whatever the outcome.
  int32_t CheckHealth(std::string& ResultDescription) override;
  bool ShowSettings() override;
  void CreateDevice() override;
  void FreeDevice() override;

  bool DeviceTest(std::string& ResultDescription) override;

  int32_t GetServiceCodes(int32_t TimeOut, automation::Variant& Codes, std::string& ResultDescription) override;
  int32_t GetServiceParams(const std::string& ServiceCode, int32_t TimeOut, automation::Variant& Params,
                           std::string& ResultDescription) override;
  int32_t GetServiceGroups(int32_t TimeOut, automation::Variant& Groups, std::string& ResultDescription) override;
  // A payment whose check passed but whose payment exchange failed may still have been carried
  // out: the failure leaves the session as the error's extra data for GetAuthorizationStatus.
  int32_t AuthorizeService(const std::string& ServiceCode, double Amount, TMoney Sum, TMoney SumAll,
                           const automation::Variant& Params, int32_t TimeOut, automation::Variant& Result,
                           std::string& ResultDescription) override;
  int32_t GetAuthorizationStatus(const std::string& ServiceCode, const std::string& Session,
                                 const std::string& Reference, int32_t TimeOut, int32_t& Status,
                                 std::string& StatusText, std::string& ResultDescription) override;
  int32_t GetAgentInfo(TAgentInforamtion& Info, std::string& ResultDescription) override;

  // The settings as switching on hands them to the gateway client.
  void ReadGatewaySettings(TGatewaySettings& Settings) const;
  // The settings table's names of the settings, or their IDs where a name is missing.
  std::vector<std::string> SettingNames(const std::vector<std::string>& Ids) const;

  // The settings page's terminal initialisation: the catalog downloaded anew and loaded, with
  // the page's progress display; `Providers` the count of providers loaded. 0, or 1001 with the
  // gateway client's description of the failure; a failure the client raises reaches the caller.
  int32_t UpdateCatalog(IDownloadProgress* Progress, size_t& Providers);
  // The key files of `SourceFolder` into the data folder, opened first by the signing library
  // this driver loads.
  TKeyImportResult ImportKeys(const std::string& SourceFolder, TKeyCheckSettings Check);

  TDevice& GatewayClient() { return *FDevice; }

  // The settings page of this driver, installed by the settings UI; none before.
  static void SetSettingsPageClass(const TSettingsPageClass* PageClass);
  static const TSettingsPageClass* SettingsPageClass();

 private:
  using Variant = automation::Variant;

  int32_t GetTemplatesMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t AddTemplateMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);
  int32_t DeleteTemplateMethod(Variant& InData, Variant& OutData, int32_t TimeOut, std::string& ResultDescription);

  // ---- gateway client ----
  bool GatewayEnabled() const;
  int32_t EnableGateway(const TGatewaySettings& Settings);
  void DisableGateway();
  std::string GatewayLastResultDescription() const;
  // Runs one client call; a formatting failure raised by the client becomes its description.
  template <class Call>
  bool GatewayCall(Call&& call);

  std::unique_ptr<TDevice> FDevice;
};

}  // namespace halcyra
