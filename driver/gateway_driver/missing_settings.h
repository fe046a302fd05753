#pragma once
// The settings switching on cannot do without, found empty before the gateway client is asked.
#include <string>
#include <vector>

#include "driver/gateway_driver/gateway_settings.h"

namespace halcyra {

// The IDs of the required settings that are empty (a serial of 0 counts as empty), in the
// order of the settings table.
std::vector<std::string> MissingSettingIds(const TGatewaySettings& Settings);

// "Не заполнены параметры драйвера: " and the names, separated by ", ".
std::string MissingSettingsText(const std::vector<std::string>& Names);

}  // namespace halcyra
