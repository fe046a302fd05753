#include "driver/gateway_driver/missing_settings.h"

#include "driver/gateway/gateway_texts.h"
#include "driver/gateway_driver/driver_setting_ids.h"

namespace halcyra {

std::vector<std::string> MissingSettingIds(const TGatewaySettings& Settings) {
  std::vector<std::string> ids;
  if (Settings.AccessPointCode.empty()) ids.emplace_back(kSettingAccessPointCode);
  if (Settings.SubDealerCode.empty()) ids.emplace_back(kSettingSubDealerCode);
  if (Settings.OperatorCode.empty()) ids.emplace_back(kSettingOperatorCode);
  if (Settings.SecretKeyPassphrase.empty()) ids.emplace_back(kSettingSecretKeyPassphrase);
  if (Settings.OpenKeySerial == 0) ids.emplace_back(kSettingOpenKeySerial);
  return ids;
}

std::string MissingSettingsText(const std::vector<std::string>& Names) {
  std::string text = kSettingsIncompleteText;
  const char* separator = ": ";
  for (const std::string& name : Names) {
    text += separator;
    text += name;
    separator = ", ";
  }
  return text;
}

}  // namespace halcyra
