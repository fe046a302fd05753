#pragma once
// The gateway driver: the service terminal the host actually creates. It registers the gateway
// settings and the template methods, describes itself in the device information and keeps the
// secret-key passphrase scrambled among the settings.
//
// The gateway client is not part of this build yet. Until it is, switching on answers "not
// supported" after the settings have been read, the operations that need the client answer as
// for a client that is off (70), and the service-terminal operations keep the base answer.
// Each place the client joins is marked "gateway client".
#include <cstdint>
#include <string>

#include "driver/catalog/params.h"
#include "driver/terminal/base_service_terminal.h"
#include "driver/terminal/gateway_settings.h"

namespace halcyra {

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

  int32_t GetAgentInfo(TAgentInforamtion& Info, std::string& ResultDescription) override;

  // The settings as switching on hands them to the gateway client.
  void ReadGatewaySettings(TGatewaySettings& Settings) const;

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
};

}  // namespace halcyra
