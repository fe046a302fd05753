#pragma once
// The developer's name and contacts shown in the device information and the settings window.
#include "driver/host/device_info.h"

namespace halcyra {

// Sets DeveloperName and the four contact fields.
void FillDeveloperInfo(TDeviceInfoStruct& Info);

}  // namespace halcyra
